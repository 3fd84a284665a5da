#include <gtest/gtest.h>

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
