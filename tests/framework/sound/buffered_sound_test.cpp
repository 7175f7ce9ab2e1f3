// Buffered sounds: filling with silence or repeats, duplicates sharing data, the free-buffer choice, restoring lost
// buffers.
#include <gtest/gtest.h>

#include <vector>

#include "framework/buffered_sound.h"
#include "framework/sound_buffer_manager.h"
#include "tests/framework/sound/sound_test_support.h"

namespace sound_test {
namespace {

using BufferedSoundTest = SoundTest;

// A buffer whose memory is always lost and never comes back.
class LostBuffer : public IDirectSoundBuffer {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // Reference counting does nothing: the object lives on the test's stack, so Release must never
  // delete it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetCurrentPosition(LPDWORD, LPDWORD) override { return DS_OK; }
  // Status always carries DSBSTATUS_BUFFERLOST, whatever Restore last returned, so the buffer
  // reads as lost on every check.
  HRESULT GetStatus(LPDWORD status) override {
    *status = DSBSTATUS_BUFFERLOST;
    return DS_OK;
  }
  // Lock and Play fail as lost, so no data can be written to or played from this buffer.
  HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_BUFFERLOST; }
  HRESULT Play(DWORD, DWORD, DWORD) override { return DSERR_BUFFERLOST; }
  HRESULT SetCurrentPosition(DWORD) override { return DS_OK; }
  HRESULT SetFormat(LPCWAVEFORMATEX) override { return DS_OK; }
  HRESULT SetVolume(LONG) override { return DS_OK; }
  HRESULT SetPan(LONG) override { return DS_OK; }
  HRESULT Stop() override { return DS_OK; }
  HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DS_OK; }
  // Counts each call so the test can check how many attempts RestoreBuffer made; the test sets the
  // outcome through restoreResult.
  HRESULT Restore() override {
    ++restoreCalls;
    return restoreResult;
  }
  int restoreCalls = 0;
  // The default keeps the buffer lost on every attempt, so RestoreBuffer runs out of attempts.
  HRESULT restoreResult = DSERR_BUFFERLOST;
};

TEST_F(BufferedSoundTest, ShortWaveFillsTheRestWithSilenceOrRepeats) {
  InitializeManager();
  // 300 bytes of data in a 1000-byte buffer.
  std::vector<uint8_t> data(300);
  // Values run from 1 to 200 and are never 0, and they repeat every 200 bytes rather than every
  // 300, so a repeat copied from the wrong offset would not match.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(1 + i % 200);
  struct Case {
    int bits;
    BOOL repeat;
  };
  // Silence depends on sample width, so both widths are checked without repeat, and 16-bit is
  // checked with repeat.
  for (const Case& c : {Case{16, FALSE}, Case{8, FALSE}, Case{16, TRUE}}) {
    WAVEFORMATEX f = Format(1, c.bits, 22050);
    // The sound's buffer is as large as the wave; a second, larger buffer
    // of the same format is filled through the sound.
    BufferedSound* sound = nullptr;
    // The sound's own buffer holds exactly the 300 wave bytes.
    ASSERT_EQ(manager_.CreateFromMemory(&sound, data.data(), 300, &f, 0, DS3DALG_DEFAULT, 1), S_OK);
    IDirectSoundBuffer* large = nullptr;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwBufferBytes = 1000;
    desc.lpwfxFormat = &f;
    ASSERT_EQ(manager_.directSound->CreateSoundBuffer(&desc, &large, nullptr), DS_OK);
    sound->bufferSize = 1000;
    ASSERT_EQ(sound->FillBufferWithSound(large, c.repeat), S_OK);
    const std::vector<uint8_t> bytes = BufferBytes(large, 1000);
    ASSERT_EQ(bytes.size(), 1000u);
    std::vector<uint8_t> expected(data);
    if (c.repeat) {
      // With repeat, the wave is copied whole three times (300 + 2 × 300 = 900), and then its
      // first 100 bytes fill the last 100.
      for (int i = 0; i < 2; ++i) expected.insert(expected.end(), data.begin(), data.end());
      expected.insert(expected.end(), data.begin(), data.begin() + 100);
    } else {
      // Without repeat, the 700 bytes after the wave hold silence: 128 for unsigned 8-bit samples
      // and 0 for signed 16-bit samples.
      expected.resize(1000, c.bits == 8 ? 128 : 0);
    }
    EXPECT_EQ(bytes, expected) << "bits " << c.bits << " repeat " << c.repeat;
    large->Release();
    sound->bufferSize = 300;
    delete sound;
  }
}

TEST_F(BufferedSoundTest, SoundOfThreeBuffersPlaysItsFirstIdleBuffer) {
  InitializeManager();
  const std::vector<uint8_t> data = Pcm16({1000, -1000, 2000, -2000, 3000, -3000, 4000, -4000});
  WriteFile("Three.wav", WaveBytes(Format(1, 16, 44100), data));
  BufferedSound* sound = nullptr;
  ASSERT_EQ(manager_.CreateFromFile(&sound, "three.wav", 0, DS3DALG_DEFAULT, 3), S_OK);
  ASSERT_EQ(sound->bufferCount, 3u);
  // The duplicates share the first buffer's data.
  for (DWORD i = 0; i < 3; ++i) EXPECT_EQ(BufferBytes(sound->GetBuffer(i), 16), data) << i;
  // Index 3 is one past the last of the three buffers.
  EXPECT_EQ(sound->GetBuffer(3), nullptr);
  EXPECT_FALSE(sound->IsSoundPlaying());

  auto playing = [&](DWORD i) {
    DWORD status = 0;
    sound->GetBuffer(i)->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) != 0;
  };
  // Each round, the free buffer is the lowest-index idle one, and looping keeps it busy. Round 0
  // plays buffer 0, round 1 adds buffer 1, and round 2 adds buffer 2, hence `i <= round`.
  for (DWORD round = 0; round < 3; ++round) {
    EXPECT_EQ(sound->GetFreeBuffer(), sound->GetBuffer(round));
    ASSERT_EQ(sound->Play(0, DSBPLAY_LOOPING), S_OK);
    for (DWORD i = 0; i < 3; ++i) EXPECT_EQ(playing(i), i <= round) << "round " << round << " buffer " << i;
  }
  // All three play: the choice falls on one of them.
  IDirectSoundBuffer* chosen = sound->GetFreeBuffer();
  EXPECT_TRUE(chosen == sound->GetBuffer(0) || chosen == sound->GetBuffer(1) || chosen == sound->GetBuffer(2));
  EXPECT_EQ(sound->Play(0, 0), S_OK);
  EXPECT_TRUE(sound->IsSoundPlaying());
  // All three buffers were looping; after Stop, IsSoundPlaying reports false.
  EXPECT_EQ(sound->Stop(), S_OK);
  EXPECT_FALSE(sound->IsSoundPlaying());

  IDirectSound3DBuffer* buffer3D = nullptr;
  // Index 5 is out of range and is refused before the interface is looked up.
  EXPECT_EQ(sound->Get3DBufferInterface(5, &buffer3D), E_INVALIDARG);
  EXPECT_EQ(sound->Get3DBufferInterface(0, &buffer3D), E_NOINTERFACE);  // not made with DSBCAPS_CTRL3D
  delete sound;
}

TEST_F(BufferedSoundTest, CreationChecksItsArgumentsAndTheWave) {
  BufferedSound* sound = nullptr;
  // Before InitializeManager there is no device, so creation fails first with CO_E_NOTINITIALIZED.
  EXPECT_EQ(manager_.CreateFromFile(&sound, "a.wav", 0, DS3DALG_DEFAULT, 1), CO_E_NOTINITIALIZED);
  InitializeManager();
  EXPECT_EQ(manager_.CreateFromFile(&sound, nullptr, 0, DS3DALG_DEFAULT, 1), E_INVALIDARG);
  // A buffer count of zero is refused, just like a null file name.
  EXPECT_EQ(manager_.CreateFromFile(&sound, "a.wav", 0, DS3DALG_DEFAULT, 0), E_INVALIDARG);
  EXPECT_EQ(manager_.CreateFromFile(&sound, "missing.wav", 0, DS3DALG_DEFAULT, 1), E_FAIL);
  WriteFile("empty.wav", WaveBytes(Format(1, 16, 8000), {}));
  // A well-formed wave with an empty data chunk still fails.
  EXPECT_EQ(manager_.CreateFromFile(&sound, "empty.wav", 0, DS3DALG_DEFAULT, 1), E_FAIL);
  // A format the device does not play is refused by the buffer.
  WriteFile("mono24.wav", WaveBytes(Format(1, 24, 8000), std::vector<uint8_t>(30, 1)));
  // A 24-bit mono format fails in the device buffer, and even with two buffers requested no sound
  // is handed back.
  EXPECT_EQ(manager_.CreateFromFile(&sound, "mono24.wav", 0, DS3DALG_DEFAULT, 2), DSERR_BADFORMAT);
  EXPECT_EQ(sound, nullptr);
  // With DSBCAPS_CTRL3D, every buffer has its 3-D interface.
  WriteFile("tone.wav", WaveBytes(Format(1, 16, 8000), Pcm16({5, 6, 7, 8})));
  ASSERT_EQ(manager_.CreateFromFile(&sound, "tone.wav", DSBCAPS_CTRL3D, DS3DALG_DEFAULT, 2), S_OK);
  IDirectSound3DBuffer* buffer3D = nullptr;
  // Index 1 is the duplicate, which also has a 3-D interface when created with DSBCAPS_CTRL3D.
  ASSERT_EQ(sound->Get3DBufferInterface(1, &buffer3D), S_OK);
  ASSERT_NE(buffer3D, nullptr);
  buffer3D->Release();
  delete sound;
}

TEST_F(BufferedSoundTest, LostBufferIsRestoredAtMostTenTimes) {
  LostBuffer lost;
  std::vector<uint8_t> data = {1, 2, 3, 4};
  WAVEFORMATEX f = Format(1, 8, 8000);
  auto* wave = new RiffWaveFile();
  wave->OpenFromMemory(data.data(), 4, &f, kWaveFileRead);
  IDirectSoundBuffer* buffers[1] = {&lost};
  // The sound is built directly around the lost buffer, without the manager, so no device is
  // needed for this part.
  BufferedSound sound(buffers, 4, 1, wave);
  lost.restoreCalls = 0;
  // restored starts TRUE so the test can see RestoreBuffer clear it.
  BOOL restored = TRUE;
  EXPECT_EQ(sound.RestoreBuffer(&lost, &restored), DSERR_BUFFERLOST);
  // Restore keeps returning DSERR_BUFFERLOST, so RestoreBuffer retries exactly kMaxRestoreAttempts
  // times and then returns that error.
  EXPECT_EQ(lost.restoreCalls, kMaxRestoreAttempts);
  EXPECT_FALSE(restored);
  // Another failure ends the attempt at once; success reports the restore.
  lost.restoreCalls = 0;
  // Any other error stops the attempts after a single call and is passed back to the caller.
  lost.restoreResult = DSERR_INVALIDCALL;
  EXPECT_EQ(sound.RestoreBuffer(&lost, &restored), DSERR_INVALIDCALL);
  EXPECT_EQ(lost.restoreCalls, 1);
  lost.restoreResult = DS_OK;
  EXPECT_EQ(sound.RestoreBuffer(&lost, &restored), S_OK);
  EXPECT_TRUE(restored);
  // The layer's own buffers are never lost.
  InitializeManager();
  BufferedSound* real = nullptr;
  ASSERT_EQ(manager_.CreateFromMemory(&real, data.data(), 4, &f, 0, DS3DALG_DEFAULT, 1), S_OK);
  // A buffer that is not lost gives S_FALSE, and restored is set to FALSE.
  EXPECT_EQ(real->RestoreBuffer(real->GetBuffer(0), &restored), S_FALSE);
  EXPECT_FALSE(restored);
  delete real;
}

}  // namespace
}  // namespace sound_test
