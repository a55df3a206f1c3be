// Throughput of the data-file cipher, to compare with
// `openssl speed -evp des-ecb` on the same machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "storage/data_file.h"

namespace corvane {
namespace {

// Shared loop of both benchmarks: the buffer is processed in place on each iteration, so later
// iterations work on the previous output.
void Run(benchmark::State& state, void (*crypt)(uint8_t*, size_t)) {
  // The key is set once, before timing, because the cipher functions take no key argument.
  SetDataKey({0x13, 0x34, 0x57, 0x79, 0x9b, 0xbc, 0xdf, 0xf1});
  std::vector<uint8_t> buffer(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 7);
  for (auto _ : state) {
    crypt(buffer.data(), buffer.size());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  // Each iteration counts the argument's bytes, so the result is reported as bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_EncipherBlocks(benchmark::State& state) { Run(state, EncipherBlocks); }
void BM_DecipherBlocks(benchmark::State& state) { Run(state, DecipherBlocks); }

// Each benchmark runs on 16 KiB and on 1 MiB.
BENCHMARK(BM_EncipherBlocks)->Arg(16 << 10)->Arg(1 << 20);
BENCHMARK(BM_DecipherBlocks)->Arg(16 << 10)->Arg(1 << 20);

}  // namespace
}  // namespace corvane
