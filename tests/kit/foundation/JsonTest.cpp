#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/foundation/LenientJsonReader.h"
#include "kit/foundation/StrictJsonReader.h"
#include "kit/foundation/Value.h"

using namespace kit;

namespace {

Value parse(std::string_view json) {
    std::string error;
    auto v = Value::parseJSON(json, &error);
    EXPECT_TRUE(v.has_value()) << json << ": " << error;
    return v.value_or(Value());
}

}  // namespace

TEST(Json, CompactRoundTripKeepsKeyOrderAndKinds) {
    struct Case {
        const char* json;
        const char* written;  // nullptr: the same text
    } cases[] = {
        {R"({"z":1,"a":[true,false,null],"m":"x\ny","d":1.5,"e":{}})", nullptr},
        {R"([[],{},"",0,-1,0.1,1e+300])", nullptr},
        {R"( [ 1 , "公交" ] )", R"([1,"公交"])"},
        {R"("\"\\\/")", R"("\"\\/")"},  // '/' needs no escape
        {"9223372036854775807", nullptr},
        {"-9223372036854775808", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.json).toJSON(), c.written ? c.written : c.json) << c.json;
}

TEST(Json, IntegersKeepSixtyFourBits) {
    Value v = parse("[9007199254740993, -9007199254740993, 18446744073709551615, 2.0]");
    EXPECT_EQ(v[0].type(), Value::Type::Int);
    EXPECT_EQ(v[0].asInt64(), 9007199254740993);
    EXPECT_EQ(v[1].asInt64(), -9007199254740993);
    EXPECT_EQ(v[2].type(), Value::Type::Double);  // above INT64_MAX
    EXPECT_EQ(v[2].asDouble(), 18446744073709551615.0);
    EXPECT_EQ(v[3].type(), Value::Type::Double);
    EXPECT_EQ(v.toJSON(), "[9007199254740993,-9007199254740993,18446744073709551616,2]");
}

TEST(Json, BooleansReadAsNumbersAndWriteBackAsBooleans) {
    Value v = parse(R"({"on":true,"off":false})");
    EXPECT_TRUE(v["on"].isBool());
    EXPECT_EQ(v["on"].asInt64(), 1);
    EXPECT_EQ(v["off"].asDouble(), 0.0);
    EXPECT_EQ(v["on"], Value(1));
    EXPECT_EQ(v.toJSON(), R"({"on":true,"off":false})");
}

TEST(Json, EscapesDecodeIncludingSurrogatePairs) {
    EXPECT_EQ(parse(R"("\u00e9\ud83d\ude00\t\b\f\r\n")").asString(), "é😀\t\b\f\r\n");
}

// Sloppy replies: broken text is repaired instead of losing the whole reply.
TEST(Json, LenientTextBecomesReplacementCharacter) {
    struct Case {
        std::string json, expected;
    } cases[] = {
        {"\"a\xff" "b\"", "a\uFFFDb"},
        {"\"\xe4\xb8\"", "\uFFFD"},                      // cut multi-byte sequence
        {"\"\xed\xa0\x80\"", "\uFFFD\uFFFD\uFFFD"},      // surrogate encoded as UTF-8
        {R"("\ud800")", "\uFFFD"},
        {R"("x\ud800y")", "x\uFFFDy"},
        {R"("\udc00\ud83d\ude00")", "\uFFFD😀"},        // lone low, then a good pair
        {R"("\ud800\u0041")", "\uFFFDA"},                // high followed by no low
        {R"("\ud800\ud800\udc00")", "\uFFFD\U00010000"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.json).asString(), c.expected) << c.json;
}

TEST(Json, LenientReaderParsesTheWholeDocument) {
    Value v = parse("{\"name\":\"\xff\",\"ids\":[1,2.5,-3e2],\"ok\":true,\"none\":null,\"name\":\"last\"}");
    EXPECT_EQ(v.toJSON(), R"({"name":"last","ids":[1,2.5,-300],"ok":true,"none":null})");
}

// A repeated key keeps its first place and its last value, in both readers, whatever
// the size of the object (small objects look for repeats differently from large ones).
TEST(Json, RepeatedKeysKeepFirstPlaceAndLastValueInBothReaders) {
    auto keys = [](int from, int to) {
        std::string out;
        for (int i = from; i < to; ++i) out += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        return out;
    };
    struct Case {
        std::string json, written;
    } cases[] = {
        {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
        {R"({"a":1,"a":2,"a":{"x":1,"x":[]}})", R"({"a":{"x":[]}})"},
        {R"({"":1,"b":2,"":3,"b":4})", R"({"":3,"b":4})"},
        // The same length and last byte, so the same fingerprint, yet different keys.
        {R"({"ab":1,"cb":2})", R"({"ab":1,"cb":2})"},
        {"{" + keys(0, 100) + R"("k5":"last","k99":"end"})", "{" + keys(0, 5) + R"("k5":"last",)" +
                                                                keys(6, 99) + R"("k99":"end"})"},
        {"{" + keys(0, 100) + R"("new":0})", "{" + keys(0, 100) + R"("new":0})"},
    };
    for (const auto& c : cases) {
        auto strict = StrictJsonReader::read(c.json);
        auto lenient = LenientJsonReader::read(c.json);
        ASSERT_TRUE(strict && lenient) << c.json;
        EXPECT_EQ(strict->toJSON(), c.written) << c.json;
        EXPECT_EQ(lenient->toJSON(), c.written) << c.json;
    }
}

// 80,000 keys once stalled the lenient reader for seven seconds: each key was looked
// for among those before it. What is counted is the keys the dictionaries look at
// while reading, which no load of the machine changes: a small multiple of the number
// of keys when reading is linear, about half its square when each key is looked for
// among the others. The lone surrogate sends a document to the lenient reader; without
// it the strict reader reads it, with half its keys repeated. How long it takes is
// ParseBench's to say.
TEST(Json, ReadingManyKeysLooksAtEachKeyABoundedNumberOfTimes) {
    constexpr int kKeys = 20'000;
    for (bool lenient : {true, false}) {
        std::string json = lenient ? R"({"bad":"\ud800")" : R"({"first":0)";
        for (int i = 0; i < kKeys; ++i)
            json += ",\"key" + std::to_string(lenient ? i : i / 2) + "\":" + std::to_string(i);
        json += "}";
        const uint64_t before = Dictionary::keysExamined();
        auto v = Value::parseJSON(json);
        const uint64_t examined = Dictionary::keysExamined() - before;
        ASSERT_TRUE(v) << (lenient ? "lenient" : "strict");
        EXPECT_EQ(v->size(), lenient ? kKeys + 1 : kKeys / 2 + 1);
        // The last of a repeated key's values stays.
        EXPECT_EQ((*v)["key7"].asInt64(), lenient ? 7 : 15);
        EXPECT_LE(examined, uint64_t(4 * kKeys)) << (lenient ? "lenient" : "strict");
    }
}

TEST(Json, SyntaxErrorsFailWithAReason) {
    const char* bad[] = {
        "", "   ", "{", "[1,]", "{\"a\" 1}", "{\"a\":1,}", "tru", "01", "1.", "-", ".5", "\"abc",
        "[1] x", "\"a\tb\"", "{'a':1}", "NaN", "[1,2", "{1:2}", "\"\\x\"", "\"\\u12\"", "1e400",
        // invalid text as well as a syntax error: the lenient reader must still refuse
        "[\"\xff\",]", "{\"\xff\":}", "\"\\ud800",
    };
    for (const char* json : bad) {
        std::string error;
        EXPECT_FALSE(Value::parseJSON(json, &error).has_value()) << json;
        EXPECT_FALSE(error.empty()) << json;
    }
}

TEST(Json, NestingDepthIsBounded) {
    std::string deep(5000, '[');
    EXPECT_FALSE(Value::parseJSON(deep + std::string(5000, ']')).has_value());
    EXPECT_FALSE(Value::parseJSON("[\"\xff\"," + deep + std::string(5000, ']') + "]").has_value());
}

TEST(Json, WriterEscapesAndRepairsText) {
    EXPECT_EQ(Value("a\"b\\c\x01\x1f\n/").toJSON(), R"("a\"b\\c\u0001\u001f\n/")");
    EXPECT_EQ(Value("bad\xff").toJSON(), "\"bad\uFFFD\"");
    EXPECT_EQ(Value::array({std::nan(""), std::numeric_limits<double>::infinity(), 0.1, 1e21, -0.5}).toJSON(),
              "[null,null,0.1,1e+21,-0.5]");
}

TEST(Json, PrettyForm) {
    Value v = Value::dictionary({{"a", 1}, {"b", Value::array({true, Value::dictionary()})}, {"c", Value::array()}});
    EXPECT_EQ(v.toJSON(true), "{\n  \"a\": 1,\n  \"b\": [\n    true,\n    {}\n  ],\n  \"c\": []\n}");
    EXPECT_EQ(parse(v.toJSON(true)), v);
}
