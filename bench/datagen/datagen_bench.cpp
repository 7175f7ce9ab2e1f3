// Speed of the data generator: every file of the data folder in memory (the goal is well under a minute on two
// cores), and the scenery, pictures and music on their own.
#include <benchmark/benchmark.h>

#include "tools/datagen/generator.h"
#include "tools/datagen/models_internal.h"
#include "tools/datagen/pictures.h"
#include "tools/datagen/sounds.h"

namespace {

void WholeFolder(benchmark::State& state) {
  for (auto _ : state) {
    datagen::FileSet files;
    datagen::GenerateAll(files);
    benchmark::DoNotOptimize(files.Files().size());
  }
}
BENCHMARK(WholeFolder)->Unit(benchmark::kSecond)->Iterations(1);

void Scenery(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(datagen::SceneryModel().size());
}
BENCHMARK(Scenery)->Unit(benchmark::kMillisecond);

void Pictures(benchmark::State& state) {
  for (auto _ : state) {
    datagen::FileSet files;
    datagen::AddInterfacePictures(files);
    datagen::AddScenePictures(files);
    datagen::AddEffectPictures(files);
    datagen::AddModelTextures(files);
    benchmark::DoNotOptimize(files.Files().size());
  }
}
BENCHMARK(Pictures)->Unit(benchmark::kMillisecond)->Iterations(1);

void Music(benchmark::State& state) {
  for (auto _ : state) {
    datagen::FileSet files;
    datagen::AddMusic(files);
    benchmark::DoNotOptimize(files.Files().size());
  }
}
BENCHMARK(Music)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
