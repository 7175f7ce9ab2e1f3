// DirectSound 8 and the listener: where the listener stands and faces changes what a 3-D buffer sounds like.
#include <gtest/gtest.h>

#include <vector>

#include "framework/sound_buffer_manager.h"
#include "tests/framework/sound/sound_test_support.h"

namespace sound_test {
namespace {

using ListenerTest = SoundTest;

// Left and right levels of a constant 3-D mono source after one pump.
void Levels(float& left, float& right) {
  const std::vector<float> out = SoundTest::Pump(64);
  left = out[2 * 32];
  right = out[2 * 32 + 1];
}

TEST_F(ListenerTest, ListenerPositionAndOrientationPlaceTheSource) {
  InitializeManager();
  IDirectSound8* ds = manager_.directSound;
  ASSERT_NE(ds, nullptr);
  IDirectSound* legacy = nullptr;
  ASSERT_EQ(ds->QueryInterface(IID_IDirectSound, reinterpret_cast<void**>(&legacy)), S_OK);
  legacy->Release();

  IDirectSound3DListener* listener = nullptr;
  ASSERT_EQ(manager_.Get3DListener(&listener), S_OK);
  ASSERT_NE(listener, nullptr);

  // A full-scale constant source 2 units to the right, heard at min 1.
  std::vector<int> level(4000, 16384);
  std::vector<uint8_t> data = Pcm16(level);
  WAVEFORMATEX f = Format(1, 16, 44100);
  BufferedSound* sound = nullptr;
  ASSERT_EQ(manager_.CreateFromMemory(&sound, data.data(), static_cast<DWORD>(data.size()), &f, DSBCAPS_CTRL3D,
                                      DS3DALG_DEFAULT, 1),
            S_OK);
  IDirectSound3DBuffer* source = nullptr;
  ASSERT_EQ(sound->Get3DBufferInterface(0, &source), S_OK);
  DS3DBUFFER p{};
  p.dwSize = sizeof p;
  ASSERT_EQ(source->GetAllParameters(&p), DS_OK);
  p.vPosition = {2.0f, 0.0f, 0.0f};
  ASSERT_EQ(source->SetAllParameters(&p, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(sound->Play(0, DSBPLAY_LOOPING), S_OK);

  float left = 0, right = 0;
  Levels(left, right);
  EXPECT_NEAR(right, 0.5f * 0.5f, 1e-4);  // distance gain 1/2, near side
  EXPECT_NEAR(left, 0.5f * 0.5f * 0.25f, 1e-4);

  // The listener moves to the source's right: now the source is on its left.
  ASSERT_EQ(listener->SetPosition(4.0f, 0.0f, 0.0f, DS3D_IMMEDIATE), DS_OK);
  Levels(left, right);
  EXPECT_NEAR(left, 0.25f, 1e-4);
  EXPECT_NEAR(right, 0.0625f, 1e-4);

  // Turning round (facing -z) puts it on the right again.
  ASSERT_EQ(listener->SetOrientation(0, 0, -1, 0, 1, 0, DS3D_IMMEDIATE), DS_OK);
  Levels(left, right);
  EXPECT_NEAR(right, 0.25f, 1e-4);
  EXPECT_NEAR(left, 0.0625f, 1e-4);

  // Deferred settings wait for the commit.
  ASSERT_EQ(listener->SetPosition(2.0f, 0.0f, 1.0f, DS3D_DEFERRED), DS_OK);
  ASSERT_EQ(listener->SetRolloffFactor(0.0f, DS3D_DEFERRED), DS_OK);
  Levels(left, right);
  EXPECT_NEAR(right, 0.25f, 1e-4);
  D3DVECTOR where{};
  ASSERT_EQ(listener->GetPosition(&where), DS_OK);
  EXPECT_EQ(where.x, 4.0f);
  ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
  // Now 1 unit straight ahead of the listener, and no rolloff: full level.
  Levels(left, right);
  EXPECT_NEAR(left, 0.5f, 1e-4);
  EXPECT_NEAR(right, 0.5f, 1e-4);

  DS3DLISTENER all{};
  all.dwSize = sizeof all;
  ASSERT_EQ(listener->GetAllParameters(&all), DS_OK);
  EXPECT_EQ(all.vPosition.z, 1.0f);
  EXPECT_EQ(all.vOrientFront.z, -1.0f);
  EXPECT_EQ(all.flRolloffFactor, 0.0f);
  EXPECT_EQ(all.flDopplerFactor, DS3D_DEFAULTDOPPLERFACTOR);
  EXPECT_EQ(listener->SetOrientation(0, 1, 0, 0, 2, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);  // parallel
  EXPECT_EQ(listener->SetRolloffFactor(11.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);

  // The listener is the device's: put it back for the other tests.
  all.vPosition = {0, 0, 0};
  all.vOrientFront = {0, 0, 1};
  all.vOrientTop = {0, 1, 0};
  all.flRolloffFactor = 1.0f;
  ASSERT_EQ(listener->SetAllParameters(&all, DS3D_IMMEDIATE), DS_OK);
  source->Release();
  listener->Release();
  delete sound;
}

TEST_F(ListenerTest, DeferredBufferSettingsApplyWithTheListenersCommit) {
  InitializeManager();
  IDirectSound3DListener* listener = nullptr;
  ASSERT_EQ(manager_.Get3DListener(&listener), S_OK);
  std::vector<uint8_t> data = Pcm16(std::vector<int>(4000, 16384));
  WAVEFORMATEX f = Format(1, 16, 44100);
  BufferedSound* sound = nullptr;
  ASSERT_EQ(manager_.CreateFromMemory(&sound, data.data(), static_cast<DWORD>(data.size()), &f, DSBCAPS_CTRL3D,
                                      DS3DALG_DEFAULT, 1),
            S_OK);
  IDirectSound3DBuffer* source = nullptr;
  ASSERT_EQ(sound->Get3DBufferInterface(0, &source), S_OK);
  ASSERT_EQ(sound->Play(0, DSBPLAY_LOOPING), S_OK);
  DS3DBUFFER p{};
  p.dwSize = sizeof p;
  ASSERT_EQ(source->GetAllParameters(&p), DS_OK);
  p.vPosition = {0.0f, 0.0f, 4.0f};
  ASSERT_EQ(source->SetAllParameters(&p, DS3D_DEFERRED), DS_OK);
  float left = 0, right = 0;
  Levels(left, right);
  EXPECT_NEAR(left, 0.5f, 1e-4) << "at the listener until the commit";
  DS3DBUFFER seen{};
  seen.dwSize = sizeof seen;
  source->GetAllParameters(&seen);
  EXPECT_EQ(seen.vPosition.z, 0.0f);
  ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
  Levels(left, right);
  EXPECT_NEAR(left, 0.125f, 1e-4);  // 4 units ahead: a quarter
  EXPECT_NEAR(right, 0.125f, 1e-4);
  source->GetAllParameters(&seen);
  EXPECT_EQ(seen.vPosition.z, 4.0f);
  source->Release();
  listener->Release();
  delete sound;
}

}  // namespace
}  // namespace sound_test
