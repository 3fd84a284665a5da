// Parsing a large get_all_lines reply (about 1 MB): into kit::Value, on into the
// SubBus models, and — in the same run, as the ceiling — simdjson's own parse of the
// same bytes. Compare the rates (bytes_per_second) within one run, never across runs.
// The plain runs read the bytes as any text (copied first into the parser's padded
// buffer); the Padded runs read them as a reply buffer of the HTTP engine holds them,
// with room for the padding after them, in place.
// The heap a parsed reply holds, as a counter beside the padded parse.
// Besides, one object of 80,000 keys (1.3 MB) with a lone surrogate, which sends it to
// the lenient reader: it should take tens of milliseconds, not seconds.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <simdjson.h>

#include <string>

#include "core/SubBus.h"
#include "kit/foundation/DocumentArena.h"
#include "kit/foundation/StrictJsonReader.h"
#include "kit/foundation/Value.h"

namespace {

const char* kNames[] = {"科技园", "华强北", "深大北门", "车公庙", "福田口岸", "香蜜湖", "南头古城", "西丽湖"};

// A reply shaped like the operator's: the envelope around line directions, each with
// the keys the models read, as the server sends them (numbers and texts mixed).
std::string makeReply(size_t targetBytes) {
    std::string out = R"({"success":true,"tm":1417600000,"errcode":0,"msg":"","data":[)";
    for (int i = 0; out.size() < targetBytes; ++i) {
        if (i) out += ',';
        std::string name = std::to_string(i % 400 + 1) + "路";
        out += R"({"id":)" + std::to_string(100000 + i) + R"(,"name":")" + name + R"(","original_name":")" + name +
               R"(","direction":)" + std::to_string(i % 2) + R"(,"start_station":")" + kNames[i % 8] +
               R"(","end_station":")" + kNames[(i + 3) % 8] + R"(","price":"2元","service_time":"06:30-22:30",)" +
               R"("isopen":)" + std::to_string(i % 5 != 0) + R"(,"update_at":1417600000,"company":"公交一分公司"})";
    }
    return out + "]}";
}

// {"bad":"\ud800","key0":0,...} with `count` keys more, about 16 bytes a key.
std::string manyKeys(int count) {
    std::string out = R"({"bad":"\ud800")";
    for (int i = 0; i < count; ++i) out += ",\"key" + std::to_string(i) + "\":" + std::to_string(i);
    return out + "}";
}

const std::string& reply() {
    static const std::string bytes = makeReply(1 << 20);
    return bytes;
}

void BM_SimdjsonCeiling(benchmark::State& state) {
    simdjson::dom::parser parser;
    simdjson::padded_string padded(reply());
    for (auto _ : state) {
        auto doc = parser.parse(padded);
        benchmark::DoNotOptimize(doc.error());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * reply().size()));
}

// The reply as the HTTP engine hands it over: room for the reader's padding after it.
const std::string& paddedReply() {
    static const std::string bytes = [] {
        std::string padded;
        padded.reserve(reply().size() + kit::StrictJsonReader::padding);
        padded = reply();
        return padded;
    }();
    return bytes;
}

void BM_ParseToValue(benchmark::State& state) {
    for (auto _ : state) {
        auto value = kit::Value::parseJSON(std::string_view(reply()));
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * reply().size()));
}

void BM_ParseToValuePadded(benchmark::State& state) {
    for (auto _ : state) {
        auto value = kit::Value::parseJSON(paddedReply());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * reply().size()));
}

// The heap the parsed reply holds while it is kept (glibc's bytes in use, large blocks
// included), in bytes; measured around the parse of each iteration, so the time
// includes glibc's count and means nothing. The blocks kept from earlier documents are
// freed first, so that the reply's own are counted. glibc counts the small blocks its
// per-thread cache keeps as in use, which blurs the figure by hundreds of kilobytes
// either way; run with GLIBC_TUNABLES=glibc.malloc.tcache_count=0 for the exact one.
void BM_ParsedReplyHeap(benchmark::State& state) {
    double held = 0;
    for (auto _ : state) {
        kit::detail::DocumentArena::dropSpareBlocks();
        const struct mallinfo2 before = mallinfo2();
        auto value = kit::Value::parseJSON(paddedReply());
        const struct mallinfo2 after = mallinfo2();
        held = double(after.uordblks + after.hblkhd) - double(before.uordblks + before.hblkhd);
        benchmark::DoNotOptimize(value);
    }
    state.counters["heap_bytes"] = held;
    state.counters["heap_per_reply_byte"] = held / double(reply().size());
}

void BM_ParseToSubBus(benchmark::State& state) {
    for (auto _ : state) {
        auto value = kit::Value::parseJSON(std::string_view(reply()));
        auto lines = SubBus::buildUpWithValue((*value)["data"]);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * reply().size()));
}

void BM_ParseToSubBusPadded(benchmark::State& state) {
    for (auto _ : state) {
        auto value = kit::Value::parseJSON(paddedReply());
        auto lines = SubBus::buildUpWithValue((*value)["data"]);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * reply().size()));
}

void BM_ParseManyKeysLenient(benchmark::State& state) {
    static const std::string bytes = manyKeys(80'000);
    for (auto _ : state) {
        auto value = kit::Value::parseJSON(bytes);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

}  // namespace

BENCHMARK(BM_SimdjsonCeiling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseToValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseToValuePadded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsedReplyHeap)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ParseToSubBus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseToSubBusPadded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseManyKeysLenient)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
