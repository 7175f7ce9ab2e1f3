// The manager's results from the device: a substituted 3-D algorithm is passed on, a failed duplicate frees every
// buffer.
#include <gtest/gtest.h>

#include <vector>

#include "framework/sound_buffer_manager.h"
#include "tests/framework/sound/sound_test_support.h"

namespace sound_test {
namespace {

using ManagerResultTest = SoundTest;

// The real device, except that buffer creation reports a substituted 3-D
// algorithm and the duplicate number `failAt` fails.
class SubstitutingDevice : public IDirectSound8 {
 public:
  SubstitutingDevice(IDirectSound8* real, int failAt) : real_(real), failAt_(failAt) {}
  HRESULT QueryInterface(REFIID riid, void** object) override { return real_->QueryInterface(riid, object); }
  ULONG AddRef() override { return 1; }
  ULONG Release() override {
    real_->Release();
    return 0;
  }
  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override {
    const HRESULT hr = real_->CreateSoundBuffer(description, buffer, outer);
    return SUCCEEDED(hr) ? DS_NO_VIRTUALIZATION : hr;
  }
  HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override {
    if (++duplicates == failAt_) return DSERR_ALLOCATED;
    return real_->DuplicateSoundBuffer(original, duplicate);
  }
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override { return real_->SetCooperativeLevel(window, level); }
  int duplicates = 0;

 private:
  IDirectSound8* real_;
  int failAt_;
};

TEST_F(ManagerResultTest, SubstitutedAlgorithmIsReportedAndFailedDuplicatesFreeEverything) {
  InitializeManager();
  WriteFile("beep.wav", WaveBytes(Format(1, 16, 22050), Pcm16({1, 2, 3, 4, 5, 6})));
  IDirectSound8* real = manager_.directSound;

  SubstitutingDevice substituting(real, 0);
  manager_.directSound = &substituting;
  BufferedSound* sound = nullptr;
  EXPECT_EQ(manager_.CreateFromFile(&sound, "beep.wav", DSBCAPS_CTRL3D, DS3DALG_NO_VIRTUALIZATION, 2),
            DS_NO_VIRTUALIZATION);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(substituting.duplicates, 1);
  delete sound;
  // From memory the result is plain success.
  std::vector<uint8_t> data = Pcm16({1, 2, 3, 4});
  WAVEFORMATEX f = Format(1, 16, 22050);
  EXPECT_EQ(manager_.CreateFromMemory(&sound, data.data(), 8, &f, 0, DS3DALG_DEFAULT, 1), S_OK);
  delete sound;

  SubstitutingDevice failing(real, 2);
  manager_.directSound = &failing;
  sound = nullptr;
  EXPECT_EQ(manager_.CreateFromFile(&sound, "beep.wav", 0, DS3DALG_DEFAULT, 4), DSERR_ALLOCATED);
  EXPECT_EQ(sound, nullptr);
  EXPECT_EQ(boxes_.size(), 1u) << "the failed duplicate is reported";
  manager_.directSound = real;
  // Every buffer made before the failure was released: only the manager
  // keeps the device open, and closing it closes the device.
  manager_.directSound->Release();
  manager_.directSound = nullptr;
  EXPECT_FALSE(platform::audio::IsDeviceOpenForTest());
}

}  // namespace
}  // namespace sound_test
