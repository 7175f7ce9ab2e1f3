// YSound's start on a stand-in DirectSound: each failing step records its own error code and leaves nothing open,
// and a primary buffer that refuses stereo is set to mono.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dsound/audio_device.h"
#include "platform/dsound/dsound.h"
#include "services/sound/sound_sources.h"
#include "services/sound/ysound.h"

namespace {

// What the stand-in DirectSound does, and what it saw.
struct Script {
  // Each HRESULT is what its step returns; a failing value makes that step fail.
  HRESULT create = DS_OK;
  HRESULT cooperativeLevel = DS_OK;
  HRESULT primaryBuffer = DS_OK;
  bool refuseStereo = false;
  bool secondaryBuffers = false;      // make sample buffers (whose Lock fails) instead of refusing them
  std::vector<WAVEFORMATEX> formats;  // every SetFormat of the primary buffer
  DWORD playFlags = 0;
  int plays = 0;
  // Raised by each Counted constructor and lowered when an object's last reference is released.
  int live = 0;  // stand-in objects not yet released
};
Script script;

// Every object starts with one reference and deletes itself when its count reaches zero, which
// lowers script.live. QueryInterface never offers any interface.
template <typename Interface>
class Counted : public Interface {
 public:
  Counted() { ++script.live; }
  HRESULT QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      --script.live;
      delete this;
    }
    return left;
  }

 private:
  ULONG references_ = 1;
};

// The same class also serves as a secondary buffer. Because its Lock always fails, it can never be
// filled.
class PrimaryBuffer final : public Counted<IDirectSoundBuffer> {
 public:
  HRESULT GetCurrentPosition(LPDWORD, LPDWORD) override { return DSERR_INVALIDCALL; }
  HRESULT GetStatus(LPDWORD status) override {
    *status = 0;
    return DS_OK;
  }
  HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT Play(DWORD, DWORD, DWORD flags) override {
    ++script.plays;
    script.playFlags = flags;
    return DS_OK;
  }
  HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
  // Records every format the device tries, so a test can see a stereo attempt followed by a mono
  // one.
  HRESULT SetFormat(LPCWAVEFORMATEX format) override {
    script.formats.push_back(*format);
    return script.refuseStereo && format->nChannels == 2 ? DSERR_BADFORMAT : DS_OK;
  }
  HRESULT SetVolume(LONG) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT SetPan(LONG) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT Stop() override { return DS_OK; }
  HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }
};

class DirectSound final : public Counted<IDirectSound> {
 public:
  // Requests without the primary flag are refused with DSERR_UNSUPPORTED unless secondaryBuffers
  // is set. The primary buffer fails with whatever code the script holds.
  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN) override {
    *buffer = nullptr;
    if (!(description->dwFlags & DSBCAPS_PRIMARYBUFFER)) {
      if (!script.secondaryBuffers) return DSERR_UNSUPPORTED;
      *buffer = new PrimaryBuffer();
      return DS_OK;
    }
    if (FAILED(script.primaryBuffer)) return script.primaryBuffer;
    *buffer = new PrimaryBuffer();
    return DS_OK;
  }
  HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER, LPDIRECTSOUNDBUFFER*) override { return DSERR_UNSUPPORTED; }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return script.cooperativeLevel; }
};

// This is the factory installed in SetUp. When create holds a failing code, it returns before any
// object exists.
HRESULT MakeDirectSound(LPDIRECTSOUND* directSound) {
  if (FAILED(script.create)) return script.create;
  *directSound = new DirectSound();
  return DS_OK;
}

class SoundInit : public ::testing::Test {
 protected:
  // Shuts the device down first, since an earlier test may have left the singleton open.
  void SetUp() override {
    YSound::Instance().Shutdown();
    script = Script{};
    platform::audio::SetDirectSoundMakerForTest(&MakeDirectSound);
  }
  // After Shutdown, live must be back at zero. The error code is also reset, so a later test
  // cannot be passed by a code left over from this one.
  void TearDown() override {
    YSound::Instance().Shutdown();
    EXPECT_EQ(script.live, 0) << "everything the device made is released";
    platform::audio::SetDirectSoundMakerForTest(nullptr);
    YSound::Instance().errorCode = kSoundNoError;
  }
};

TEST_F(SoundInit, EachFailingStepRecordsItsOwnCodeAndLeavesNothingOpen) {
  const struct {
    const char* step;
    // This member pointer lets a single loop choose which step fails.
    HRESULT Script::*field;
    int code;
  } kSteps[] = {
      {"the device", &Script::create, kSoundCreateFailed},
      {"the cooperative level", &Script::cooperativeLevel, kSoundCooperativeLevelFailed},
      {"the primary buffer", &Script::primaryBuffer, kSoundPrimaryBufferFailed},
  };
  for (const auto& s : kSteps) {
    SCOPED_TRACE(s.step);
    script = Script{};
    script.*s.field = DSERR_NODRIVER;
    YSound& device = YSound::Instance();
    device.errorCode = kSoundNoError;
    EXPECT_FALSE(device.Init(nullptr, 4));
    EXPECT_EQ(device.errorCode, s.code);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.channelCount, 0);
    EXPECT_EQ(script.live, 0);
  }
}

TEST_F(SoundInit, ThePrimaryBufferPlaysSixteenBitStereoAt22050) {
  YSound& device = YSound::Instance();
  ASSERT_TRUE(device.Init(nullptr, 4));
  ASSERT_EQ(script.formats.size(), 1u);
  const WAVEFORMATEX& f = script.formats[0];
  // The unary plus promotes the narrow integer fields to int before they are compared and printed.
  EXPECT_EQ(+f.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(+f.nChannels, 2);
  EXPECT_EQ(+f.nSamplesPerSec, 22050u);
  EXPECT_EQ(+f.wBitsPerSample, 16);
  // 16-bit stereo makes a frame 2 × 2 = 4 bytes, so 22050 frames per second gives 88200 bytes per
  // second.
  EXPECT_EQ(+f.nBlockAlign, 4);
  EXPECT_EQ(+f.nAvgBytesPerSec, 88200u);
  EXPECT_EQ(script.plays, 1);
  EXPECT_EQ(script.playFlags, static_cast<DWORD>(DSBPLAY_LOOPING));
  EXPECT_EQ(device.channelCount, 4);
}

TEST_F(SoundInit, APrimaryBufferThatRefusesStereoGetsMono) {
  script.refuseStereo = true;
  YSound& device = YSound::Instance();
  ASSERT_TRUE(device.Init(nullptr, 4));
  ASSERT_EQ(script.formats.size(), 2u);
  EXPECT_EQ(+script.formats[0].nChannels, 2);
  const WAVEFORMATEX& mono = script.formats[1];
  EXPECT_EQ(+mono.nChannels, 1);
  EXPECT_EQ(+mono.nSamplesPerSec, 22050u);
  EXPECT_EQ(+mono.wBitsPerSample, 16);
  // A mono 16-bit frame is 2 bytes, giving 44100 bytes per second.
  EXPECT_EQ(+mono.nBlockAlign, 2);
  EXPECT_EQ(+mono.nAvgBytesPerSec, 44100u);
  EXPECT_EQ(script.plays, 1) << "the device still starts";
  EXPECT_TRUE(device.IsOpen());
}

// A source that has no buffer to give.
class EmptySource final : public YSoundSource {
 public:
  // Returns false with a null buffer, so PlaySource has nothing to play.
  bool AcquireBuffer(IDirectSoundBuffer** buffer) override {
    *buffer = nullptr;
    return false;
  }
  int Refill(IDirectSoundBuffer*) override { return 0; }
  unsigned Flags() const override { return 0; }
};

// After the start, each failing operation records its own code.
TEST_F(SoundInit, LaterFailuresRecordTheirOwnCodes) {
  YSound& device = YSound::Instance();
  ASSERT_TRUE(device.Init(nullptr, 2));
  const uint8_t bytes[64] = {};

  // secondaryBuffers is still false, so CreateSoundBuffer refuses and the call fails with
  // kSoundCreateBufferFailed.
  EXPECT_EQ(device.CreateBuffer(64, 1, 16, 22050), nullptr);
  EXPECT_EQ(device.errorCode, kSoundCreateBufferFailed);

  // From here buffers are created but cannot be locked. The device must report kSoundLockFailed
  // and release the buffer it made, which brings live back to its earlier value.
  script.secondaryBuffers = true;
  const int before = script.live;
  EXPECT_EQ(device.CreateStaticFromMemory(bytes, sizeof bytes, 1, 16, 22050, 0), nullptr);
  EXPECT_EQ(device.errorCode, kSoundLockFailed);
  EXPECT_EQ(script.live, before) << "the buffer that could not be locked is released";

  device.errorCode = kSoundNoError;
  EXPECT_EQ(device.PlaySource(nullptr, 1.0f, 0.0f, 0), 0);
  EXPECT_EQ(device.errorCode, kSoundNoSource);

  EmptySource empty;
  EXPECT_EQ(device.PlaySource(&empty, 1.0f, 0.0f, 0), 0);
  EXPECT_EQ(device.errorCode, kSoundNoBufferFromSource);
}

}  // namespace
