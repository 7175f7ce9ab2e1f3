// Mixes 16 looping sample voices (one of them 3-D) and a stereo music ring offline, one device callback at a time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dsound/audio_device.h"
#include "platform/dsound/dsound.h"

namespace {

// Creates a 16-bit PCM buffer of frames × channels × 2 bytes and fills every sample with a sine of
// amplitude 8000, stepping 0.05 radians per sample (about 126 samples per period); a mono buffer
// of 20000 frames is 40000 bytes, or 20000 samples. It returns nullptr if the device refuses the
// buffer.
IDirectSoundBuffer* MakeBuffer(IDirectSound* ds, int channels, int rate, int frames, DWORD flags) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.wBitsPerSample = 16;
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.nBlockAlign = static_cast<WORD>(channels * 2);
  format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = flags;
  desc.dwBufferBytes = static_cast<DWORD>(frames * channels * 2);
  desc.lpwfxFormat = &format;
  IDirectSoundBuffer* buffer = nullptr;
  if (ds->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK) return nullptr;
  void* p1 = nullptr;
  DWORD n1 = 0;
  // With DSBLOCK_ENTIREBUFFER the offset and size are ignored and the whole buffer is mapped, so
  // n1 is the full byte count and n1 / 2 is the number of samples.
  buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
  auto* samples = static_cast<int16_t*>(p1);
  for (DWORD i = 0; i < n1 / 2; ++i) samples[i] = static_cast<int16_t>(8000 * std::sin(i * 0.05));
  buffer->Unlock(p1, n1, nullptr, 0);
  return buffer;
}

void BM_Mix16VoicesAndMusic(benchmark::State& state) {
  // The last argument 0 keeps any SDL_AUDIODRIVER already set, so the dummy driver is chosen only
  // when no driver was asked for.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  IDirectSound* ds = nullptr;
  if (DirectSoundCreate(nullptr, &ds, nullptr) != DS_OK) {
    state.SkipWithError("no audio device");
    return;
  }
  platform::audio::PumpForTest(0, nullptr);
  std::vector<IDirectSoundBuffer*> buffers;
  const int rates[] = {11025, 22050, 44100};
  for (int i = 0; i < 16; ++i) {
    // Only voice 0 is a 3-D voice; the other voices get volume and pan control instead.
    const DWORD flags = i == 0 ? DSBCAPS_CTRL3D : DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
    // The rates cycle through 11025, 22050 and 44100 Hz, and the lengths differ by 997 frames
    // (voice 3 is 11025 Hz with 22991 frames), so the looping voices wrap at different points.
    IDirectSoundBuffer* b = MakeBuffer(ds, 1, rates[i % 3], 20000 + 997 * i, flags);
    // Volume is in hundredths of a decibel, so the voices cycle through 0, -3, -6 and -9 dB; voice
    // 0 is skipped because it has no volume control.
    if (i != 0) b->SetVolume(-300 * (i % 4));
    b->Play(0, 0, DSBPLAY_LOOPING);
    buffers.push_back(b);
  }
  // One second of stereo at 22050 Hz, which is 88200 bytes, stands in as the music ring.
  IDirectSoundBuffer* music = MakeBuffer(ds, 2, 22050, 22050, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN);
  music->SetVolume(-1000);
  music->Play(0, 0, DSBPLAY_LOOPING);
  buffers.push_back(music);

  // Each iteration mixes one callback's worth of frames into interleaved stereo floats, so the
  // output holds two values per frame.
  const int frames = platform::audio::kCallbackFrames;
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  for (auto _ : state) {
    platform::audio::PumpForTest(frames, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  // How many seconds of output one second of CPU time mixes.
  state.counters["output_s_per_cpu_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * frames / platform::audio::kDeviceRate, benchmark::Counter::kIsRate);
  for (IDirectSoundBuffer* b : buffers) b->Release();
  ds->Release();
}
BENCHMARK(BM_Mix16VoicesAndMusic);

}  // namespace
