// Speed of the .x reader: a generated mesh of about 100 000 vertices in text, binary and compressed form.
#include <benchmark/benchmark.h>

#include "tests/platform/xfile/xfile_fixtures.h"

using namespace xfile_test;

namespace {

// Built on first call and shared by all three benchmarks, so generating the text and converting it
// to binary or compressed form stays outside every timed loop. A side of 317 gives 317 × 317 = 100
// 489 vertices.
const Bytes& Text() {
  static const Bytes text = FromString(GridMeshText(317));  // 100 489 vertices
  return text;
}

// Each iteration parses the whole buffer and fetches the first data object's payload. A failed
// parse marks the benchmark skipped and leaves the loop at once.
void ParseAll(benchmark::State& state, const Bytes& bytes) {
  for (auto _ : state) {
    IDirectXFileEnumObject* e = nullptr;
    if (FAILED(Parse(bytes, &e))) {
      state.SkipWithError("parse failed");
      break;
    }
    IDirectXFileData* mesh = nullptr;
    e->GetNextDataObject(&mesh);
    DWORD size = 0;
    void* data = nullptr;
    mesh->GetData(nullptr, &size, &data);
    benchmark::DoNotOptimize(data);
    mesh->Release();
    e->Release();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  // The 317 × 317 here must match the side passed to GridMeshText in Text, or vertices/s counts
  // the wrong work.
  state.counters["vertices/s"] =
      benchmark::Counter(double(state.iterations()) * 317 * 317, benchmark::Counter::kIsRate);
}

void BM_TextMesh(benchmark::State& state) { ParseAll(state, Text()); }
void BM_BinaryMesh(benchmark::State& state) {
  static const Bytes binary = TextToBinary(Text(), false);
  ParseAll(state, binary);
}
void BM_CompressedTextMesh(benchmark::State& state) {
  static const Bytes packed = Compress(Text());
  ParseAll(state, packed);
}

}  // namespace

BENCHMARK(BM_TextMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressedTextMesh)->Unit(benchmark::kMillisecond);
