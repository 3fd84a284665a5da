#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "kit/foundation/LenientJsonReader.h"
#include "kit/foundation/StrictJsonReader.h"
#include "kit/foundation/Value.h"

// The strict reader keeps a document's containers in memory of the document's own,
// given back when the last of them goes. Parts of a reply are kept long after the
// reply (in models, caches, settings), changed, moved and dropped on other threads;
// these tests do that, and the sanitizer build reports any use after the document's
// memory went, and any document never given back.

using namespace kit;

namespace {

Value strict(const std::string& json) {
    auto v = StrictJsonReader::read(json);
    EXPECT_TRUE(v.has_value()) << json;
    return v.value_or(Value());
}

// Objects of a dozen keys with texts past the short-string length, as replies carry.
std::string lines(int count) {
    std::string out = R"({"success":true,"data":[)";
    for (int i = 0; i < count; ++i) {
        if (i) out += ',';
        out += R"({"id":)" + std::to_string(i) + R"(,"name":")" + std::to_string(i) +
               R"(路","company":"公交一分公司","stops":[1,2,3],"isopen":true})";
    }
    return out + "]}";
}

}  // namespace

TEST(ParsedDocument, PartsOutliveTheDocument) {
    Value line, stops, name;
    Dictionary moved;
    {
        Value reply = strict(lines(50));
        line = reply["data"][7];
        stops = reply["data"][3]["stops"];
        name = reply["data"][9]["company"];
        moved = std::move(Value(reply["data"][11]).mutableDictionary());
    }
    EXPECT_EQ(line.toJSON(), R"({"id":7,"name":"7路","company":"公交一分公司","stops":[1,2,3],"isopen":true})");
    EXPECT_EQ(stops.toJSON(), "[1,2,3]");
    EXPECT_EQ(name.asString(), "公交一分公司");
    // The moved dictionary keeps its entries and still grows.
    moved.set("extra", Value("x"));
    EXPECT_EQ(Value(moved).toJSON(),
              R"({"id":11,"name":"11路","company":"公交一分公司","stops":[1,2,3],"isopen":true,"extra":"x"})");
}

// A part changed in place after the reading (the only holder changes it, so it is not
// copied first) grows into storage of its own, and the rest of the document is untouched.
TEST(ParsedDocument, ChangedPartsGrowAndTheRestStays) {
    Value reply = strict(lines(20));
    Value data = reply["data"];
    reply = Value();  // data and its elements are now held once
    Value& first = data.mutableArray()[0];
    for (int i = 0; i < 40; ++i) first.set("k" + std::to_string(i), Value(i));
    first.remove("company");
    EXPECT_EQ(first.size(), 4u + 40u);
    EXPECT_EQ(first["k39"].asInt64(), 39);
    EXPECT_FALSE(first.find("company"));
    data.append(Value::dictionary({{"id", 99}}));
    EXPECT_EQ(data[0]["k0"].asInt64(), 0);
    EXPECT_EQ(data[1]["company"].asString(), "公交一分公司");
    EXPECT_EQ(data[20]["id"].asInt64(), 99);
    // Copies share until one of them changes.
    Value copy = data[2];
    copy.set("name", Value("改"));
    EXPECT_EQ(data[2]["name"].asString(), "2路");
    EXPECT_EQ(copy["name"].asString(), "改");
}

// Containers dropped while the document is built (a repeated key's earlier value) are
// given back without giving the document back under the rest.
TEST(ParsedDocument, RepeatedKeysDropContainersWhileReading) {
    Value v = strict(R"({"a":{"b":[1,{"c":2}]},"x":[[]],"a":[3],"x":{"y":{}}})");
    EXPECT_EQ(v.toJSON(), R"({"a":[3],"x":{"y":{}}})");
    Value kept = v["x"];
    v = Value();
    EXPECT_EQ(kept.toJSON(), R"({"y":{}})");
}

// Large documents take several blocks of memory, the more so when the start of the
// document is unlike the rest; what is read is what the lenient reader reads.
TEST(ParsedDocument, LargeAndUnevenDocumentsReadWhole) {
    std::string small = lines(3);
    small.pop_back();
    small.pop_back();
    std::string uneven = small + ",";
    for (int i = 0; i < 3000; ++i) {
        if (i) uneven += ',';
        uneven += "{";
        for (int k = 0; k < 30; ++k) uneven += (k ? ",\"" : "\"") + std::to_string(k) + "\":{}";
        uneven += "}";
    }
    uneven += "]}";
    for (const std::string& json : {lines(5000), uneven, std::string("[") + std::string(1000, '[') + std::string(1001, ']')}) {
        Value read = strict(json);
        auto lenient = LenientJsonReader::read(json);
        ASSERT_TRUE(lenient.has_value());
        EXPECT_EQ(read.toJSON(), lenient->toJSON());
        EXPECT_EQ(read.toJSON(), json);
    }
}

// Parts of one document dropped on two threads at once: the document goes once.
TEST(ParsedDocument, PartsDroppedOnSeveralThreads) {
    for (int round = 0; round < 20; ++round) {
        Value reply = strict(lines(200));
        std::vector<Value> halves[2];
        for (size_t i = 0; i < reply["data"].size(); ++i) halves[i % 2].push_back(reply["data"][i]);
        reply = Value();
        std::thread other([part = std::move(halves[0])]() mutable {
            for (Value& v : part) v.set("seen", Value(true));
            part.clear();
        });
        for (Value& v : halves[1]) EXPECT_EQ(v["company"].asString(), "公交一分公司");
        halves[1].clear();
        other.join();
    }
}

namespace {

// Long keys, which a document keeps once and its dictionaries only point at.
const char* kLongKeys = R"([{"service_time":"06:30-22:30","original_name":"1路","stops":[1,2,3]},
                            {"service_time":"07:00-21:00","original_name":"2路","stops":[4,5]}])";

}  // namespace

TEST(ParsedDocument, ObjectsShareTheTextsOfTheirKeys) {
    Value reply = strict(kLongKeys);
    const Dictionary& first = reply[0].asDictionary();
    const Dictionary& second = reply[1].asDictionary();
    EXPECT_EQ(first.begin()->first, "service_time");
    EXPECT_EQ(first.begin()->first.data(), second.begin()->first.data());
    EXPECT_EQ(std::next(first.begin())->first.data(), std::next(second.begin())->first.data());
}

// Dictionaries, arrays and keys taken out of a document by moving (the only holder may
// move them) or copying keep their keys and elements once the document has gone.
TEST(ParsedDocument, WhatMovesOutKeepsItsKeysAndElements) {
    Value first, second, stops;
    DictionaryKey key;
    {
        Value reply = strict(kLongKeys);
        first = reply[0];
        second = reply[1];
        stops = reply[0]["stops"];
        key = reply[1].asDictionary().begin()->first;
    }
    Dictionary moved(std::move(first.mutableDictionary()));
    Dictionary assigned;
    assigned = std::move(second.mutableDictionary());
    Array elements(std::move(stops.mutableArray()));
    first = second = stops = Value();  // the document goes here
    EXPECT_EQ(Value(moved).toJSON(), R"({"service_time":"06:30-22:30","original_name":"1路","stops":[1,2,3]})");
    EXPECT_EQ(Value(assigned).toJSON(), R"({"service_time":"07:00-21:00","original_name":"2路","stops":[4,5]})");
    EXPECT_EQ(Value(elements).toJSON(), "[1,2,3]");
    EXPECT_EQ(key, "service_time");
}

// A document's value kept inside another's goes with it, each document given back once.
TEST(ParsedDocument, DocumentsInsideOtherDocumentsGoWithThem) {
    Value outer = strict(lines(30));
    Value inner = strict(kLongKeys);
    Value data = outer["data"];
    outer = Value();
    data.mutableArray()[0].set("inner", inner);
    inner.mutableArray()[1].set("outer", data[5]);
    EXPECT_EQ(data[0]["inner"][1]["original_name"].asString(), "2路");
    data = Value();
    EXPECT_EQ(inner[1]["outer"]["company"].asString(), "公交一分公司");
    inner = Value();
}

// Memory of documents that have gone is used for the next ones, on any thread, and
// never for two documents at once.
TEST(ParsedDocument, LargeDocumentsInTurnOnSeveralThreads) {
    const std::string json = lines(3000);
    auto readInTurn = [&json] {
        Value kept = strict(json);
        for (int round = 0; round < 6; ++round) {
            Value next = strict(json);
            EXPECT_EQ(kept.toJSON(), json);
            kept = std::move(next);
        }
        EXPECT_EQ(kept.toJSON(), json);
    };
    std::thread other(readInTurn);
    readInTurn();
    other.join();
}
