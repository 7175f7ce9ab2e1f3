// CPU cost of one second of sound output: 16 looping samples on channels and a streaming music source, mixed through
// the test pump with the device's refill passes.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/dsound/audio_device.h"
#include "platform/win32/clock.h"
#include "services/sound/ogg_stream.h"
#include "services/sound/sound_sources.h"
#include "services/sound/sound_streams.h"
#include "services/sound/ysound.h"
#include "services/yfile.h"
#include "tests/services/test_support.h"

namespace {

enum MusicKind { kOggMusic, kWavMusic };

void BM_SoundDevice16ChannelsAndMusic(benchmark::State& state) {
  const auto kind = static_cast<MusicKind>(state.range(0));
  services_test::ScratchDir dir;
  platform::ClockHook clock;
  clock.milliseconds = 1000;
  platform::SetClockHook(&clock);

  // Two seconds of music in the game's own format (stereo, 44 100 Hz), looped.
  if (kind == kOggMusic) {
    services_test::WriteFile("music.ogg", services_test::MakeOggSine(2, 44100, 88200, 330.0f, 0.4f));
  } else {
    services_test::WriteFile("music.wav",
                             services_test::MakeWav(2, 16, 44100, services_test::ConstantPcm16(2, 88200, 3000)));
  }
  services_test::WriteFile("sample.raw", services_test::ConstantPcm16(1, 44100, 2000));

  YSound& device = YSound::Instance();
  if (!device.Init(nullptr, 17)) {
    state.SkipWithError("no audio device");
    platform::SetClockHook(nullptr);
    return;
  }
  std::vector<float> out(static_cast<size_t>(platform::audio::kCallbackFrames) * 2);
  platform::audio::PumpForTest(1, out.data());

  std::vector<YStaticSource*> samples;
  const int rates[] = {11025, 22050, 44100};
  for (int i = 0; i < 16; ++i) {
    YFile file;
    file.Open("sample.raw", 0);
    YStaticSource* source = device.CreateStaticFromFile(file, 2 * (20000 + 997 * static_cast<uint32_t>(i)), 1, 16,
                                                        rates[i % 3], YSoundSource::kLoop);
    device.PlaySource(source, 1.0f, 0.0f, 0);
    samples.push_back(source);
  }
  YStreamSource* music = kind == kOggMusic ? MakeOggStreamSource("music.ogg", YSoundSource::kLoop)
                                           : MakeWavStreamSource("music.wav", YSoundSource::kLoop, 16);
  if (!music || device.PlaySource(music, 0.5f, 0.0f, 0) != 1) state.SkipWithError("music does not play");

  // One iteration is 100 ms of output in device-callback steps, then one
  // refill pass, as the game's loop gives it.
  const int callbacks = 4410 / platform::audio::kCallbackFrames;
  const int rest = 4410 % platform::audio::kCallbackFrames;
  for (auto _ : state) {
    for (int i = 0; i < callbacks; ++i) platform::audio::PumpForTest(platform::audio::kCallbackFrames, out.data());
    platform::audio::PumpForTest(rest, out.data());
    clock.milliseconds += 100;
    device.Update();
    benchmark::DoNotOptimize(out.data());
  }
  // CPU seconds spent per second of output.
  state.counters["cpu_s_per_output_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.1,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

  device.DestroySource(music);
  for (YStaticSource* source : samples) device.DestroySource(source);
  device.Shutdown();
  platform::SetClockHook(nullptr);
}
BENCHMARK(BM_SoundDevice16ChannelsAndMusic)->Arg(kOggMusic)->Arg(kWavMusic)->Unit(benchmark::kMillisecond);

}  // namespace
