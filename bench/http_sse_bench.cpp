// Throughput of the event-stream parser over a stream cut into network-sized chunks.
#include <benchmark/benchmark.h>

#include <string>

#include "http/sse_parser.h"

namespace {

// Measures how fast SseParser gets through just over 8 MiB of generated events fed in fixed-size
// pieces, which may cut an event anywhere. Each iteration builds a new parser, so no partial event
// carries over from the pass before.
std::string make_stream(std::size_t bytes)
{
    std::string stream;
    int i = 0;
    while (stream.size() < bytes) {
        stream += "id: " + std::to_string(i) + "\nevent: update\ndata: {\"seq\":" + std::to_string(i) +
            ",\"payload\":\"" + std::string(80, 'x') + "\"}\n\n";
        ++i;
    }
    return stream;
}

void BM_sse_parse(benchmark::State& state)
{
    const std::string stream = make_stream(8 * 1024 * 1024);
    const std::size_t chunk = static_cast<std::size_t>(state.range(0));
    std::size_t events = 0;
    for (auto _ : state) {
        lk::http::SseParser parser;
        // The last piece may be shorter than chunk, because substr stops at the end of the stream.
        for (std::size_t at = 0; at < stream.size(); at += chunk)
            events += parser.parse(std::string_view(stream).substr(at, chunk)).size();
    }
    benchmark::DoNotOptimize(events);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_sse_parse)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
