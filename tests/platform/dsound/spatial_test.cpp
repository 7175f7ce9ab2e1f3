// 3-D buffers: distance gain between the minimum and maximum distance, the side rule, modes and parameter checks.
#include <cmath>

#include "tests/platform/dsound/dsound_fixture.h"

namespace dsound_test {
namespace {

class Spatial : public DirectSoundTest {
 protected:
  // A looping 3-D buffer of constant level 0.5 (or stereo left/right levels).
  void MakeSource(int channels = 1, int left = 16384, int right = 16384) {
    std::vector<int> samples;
    for (int i = 0; i < 32; ++i) {
      samples.push_back(left);
      if (channels == 2) samples.push_back(right);
    }
    buffer_ = MakeWith(channels, 16, 44100, Pcm16(samples), DSBCAPS_CTRL3D);
    ASSERT_NE(buffer_, nullptr);
    ASSERT_EQ(buffer_->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&spatial_)), S_OK);
    ASSERT_NE(spatial_, nullptr);
    ASSERT_EQ(buffer_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  }
  void TearDown() override {
    if (spatial_) spatial_->Release();
    DirectSoundTest::TearDown();
  }
  DS3DBUFFER Parameters() {
    DS3DBUFFER p{};
    p.dwSize = sizeof(p);
    EXPECT_EQ(spatial_->GetAllParameters(&p), DS_OK);
    return p;
  }
  void Place(D3DVECTOR position, float minDistance, float maxDistance, DWORD mode = DS3DMODE_NORMAL) {
    DS3DBUFFER p = Parameters();
    p.vPosition = position;
    p.flMinDistance = minDistance;
    p.flMaxDistance = maxDistance;
    p.dwMode = mode;
    ASSERT_EQ(spatial_->SetAllParameters(&p, DS3D_IMMEDIATE), DS_OK);
  }

  IDirectSoundBuffer* buffer_ = nullptr;
  IDirectSound3DBuffer* spatial_ = nullptr;
};

TEST_F(Spatial, DistanceGainAndTheSideRule) {
  struct Case {
    D3DVECTOR position;
    float left;
    float right;
  };
  // Minimum distance 2, maximum 10. Gain = min / max(min, min(dist, max));
  // with s = x / dist the near side keeps the gain and the far side gets
  // (1 - |s|) + 0.25 |s| of it.
  const Case cases[] = {
      {{0, 0, 1}, 1.0f, 1.0f},           // inside the minimum distance
      {{0, 0, 0}, 1.0f, 1.0f},           // at the listener
      {{0, 0, 4}, 0.5f, 0.5f},           // straight ahead
      {{0, 0, -4}, 0.5f, 0.5f},          // straight behind
      {{0, 0, 10}, 0.2f, 0.2f},          // at the maximum
      {{0, 0, 50}, 0.2f, 0.2f},          // beyond it the gain stays
      {{0, 3, 4}, 0.4f, 0.4f},           // height counts for distance only
      {{3, 0, 4}, 0.4f * 0.55f, 0.4f},   // right of ahead: s = 0.6
      {{-4, 0, 0}, 0.5f, 0.5f * 0.25f},  // hard left: s = -1
      {{1, 0, 0}, 0.25f, 1.0f},          // hard right inside the minimum
  };
  MakeSource();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y << "," << c.position.z);
    Place(c.position, 2.0f, 10.0f);
    std::vector<float> out = Pump(1);
    EXPECT_NEAR(out[0], 0.5f * c.left, 1e-6f);
    EXPECT_NEAR(out[1], 0.5f * c.right, 1e-6f);
  }
}

TEST_F(Spatial, ModesAndDefaults) {
  MakeSource();
  const DS3DBUFFER defaults = Parameters();
  EXPECT_EQ(defaults.dwSize, sizeof(DS3DBUFFER));
  EXPECT_EQ(sizeof(DS3DBUFFER), 64u);
  EXPECT_EQ(defaults.flMinDistance, 1.0f);
  EXPECT_EQ(defaults.flMaxDistance, 1e9f);
  EXPECT_EQ(defaults.dwMode, DWORD{DS3DMODE_NORMAL});
  EXPECT_EQ(defaults.vPosition.x, 0.0f);

  // Head-relative positions are heard like normal ones (the listener is at the origin).
  Place({-4, 0, 0}, 2.0f, 10.0f, DS3DMODE_HEADRELATIVE);
  std::vector<float> out = Pump(1);
  EXPECT_NEAR(out[0], 0.25f, 1e-6f);
  EXPECT_NEAR(out[1], 0.0625f, 1e-6f);
  EXPECT_EQ(Parameters().dwMode, DWORD{DS3DMODE_HEADRELATIVE});

  // Disabled 3-D processing plays the sound as it is.
  Place({-4, 0, 0}, 2.0f, 10.0f, DS3DMODE_DISABLE);
  out = Pump(1);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], 0.5f);
}

TEST_F(Spatial, StereoSourcesAreMixedToMonoFirst) {
  MakeSource(2, 16384, 3277);  // 0.5 and about 0.1
  Place({0, 0, 1}, 1.0f, 100.0f);
  std::vector<float> out = Pump(1);
  const float mono = 0.5f * (16384 + 3277) / 32768.0f;
  EXPECT_NEAR(out[0], mono, 1e-6f);
  EXPECT_NEAR(out[1], mono, 1e-6f);

  Place({2, 0, 0}, 1.0f, 100.0f);  // distance 2, hard right
  out = Pump(1);
  EXPECT_NEAR(out[0], mono * 0.5f * 0.25f, 1e-6f);
  EXPECT_NEAR(out[1], mono * 0.5f, 1e-6f);
}

TEST_F(Spatial, BadParametersAreRefusedAndDeferredOnesNeverApply) {
  MakeSource();
  const DS3DBUFFER good = Parameters();
  struct Case {
    const char* name;
    void (*spoil)(DS3DBUFFER&);
  };
  const Case cases[] = {
      {"size", [](DS3DBUFFER& p) { p.dwSize = 60; }},
      {"zero minimum", [](DS3DBUFFER& p) { p.flMinDistance = 0.0f; }},
      {"negative maximum", [](DS3DBUFFER& p) { p.flMaxDistance = -1.0f; }},
      {"nan minimum", [](DS3DBUFFER& p) { p.flMinDistance = std::nanf(""); }},
      {"infinite position", [](DS3DBUFFER& p) { p.vPosition.x = INFINITY; }},
      {"mode", [](DS3DBUFFER& p) { p.dwMode = 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DS3DBUFFER p = good;
    c.spoil(p);
    EXPECT_EQ(spatial_->SetAllParameters(&p, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  }
  DS3DBUFFER p = good;
  EXPECT_EQ(spatial_->SetAllParameters(&p, 2), DSERR_INVALIDPARAM);
  EXPECT_EQ(spatial_->SetAllParameters(nullptr, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  p.dwSize = 0;
  EXPECT_EQ(spatial_->GetAllParameters(&p), DSERR_INVALIDPARAM);

  // A minimum beyond the maximum is taken: the gain then stays 1.
  Place({0, 0, 30}, 25.0f, 20.0f);
  EXPECT_FLOAT_EQ(Pump(1)[0], 0.5f);

  p = good;
  p.vPosition = {0, 0, 100};
  p.flMinDistance = 1.0f;
  p.flMaxDistance = 50.0f;
  EXPECT_EQ(spatial_->SetAllParameters(&p, DS3D_DEFERRED), DS_OK);
  EXPECT_FLOAT_EQ(Pump(1)[0], 0.5f);
  EXPECT_EQ(Parameters().flMinDistance, 25.0f);
}

TEST_F(Spatial, OnlyThreeDBuffersGiveTheThreeDInterface) {
  IDirectSoundBuffer* flat = Make(1, 16, 44100, 64, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(flat->QueryInterface(IID_IDirectSound3DBuffer, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);

  MakeSource();
  IDirectSoundBuffer* again = nullptr;
  ASSERT_EQ(spatial_->QueryInterface(IID_IDirectSoundBuffer, reinterpret_cast<void**>(&again)), S_OK);
  EXPECT_EQ(again, buffer_);
  again->Release();
}

}  // namespace
}  // namespace dsound_test
