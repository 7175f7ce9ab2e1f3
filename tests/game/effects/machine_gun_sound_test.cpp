// The machine gun's shot sound through the sound facade on SDL's dummy driver: the order of its ten voices, the silent
// eleventh shot, and stop and rewind with sound off or paused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/machine_gun.h"
#include "services/ini_settings.h"
#include "services/sound/sound_facade.h"
#include "services/sound/ysound.h"
#include "tests/services/test_support.h"

namespace {

using services_test::Pump;

constexpr int kRate = 22050;
constexpr int kShotFrames = kRate * 3 / 10;  // the shot sample lasts 0.3 s

// The voices in the order the gun tries them.
std::vector<std::string> VoiceKeys() {
  std::vector<std::string> keys = {"shotpulemet", "shotpulemet_d1"};
  for (char c = 1; c <= 8; ++c) keys.push_back(std::string("shotpulemet_d") + c);
  return keys;
}

class GunSound : public ::testing::Test {
 protected:
  void SetUp() override {
    services_test::Bytes hdr, rus;
    services_test::MakeArchive({{"shotpulemet", 0, 1}},
                               {{kRate, 16, services_test::ConstantPcm16(1, kShotFrames, 8000)}}, &hdr, &rus);
    services_test::WriteText("korvash.ini", "[Sound]\r\npath=\r\nchannel=16\r\n");
    services_test::WriteFile("hdr", hdr);
    services_test::WriteFile("rus", rus);
    ASSERT_TRUE(IniSetFile("korvash.ini"));
    SoundInit();
    ASSERT_TRUE(YSound::Instance().IsOpen());
    Pump(1);  // from here on only the test pump advances the mixer: voices play until pumped
    gun.model = new AnimatedModel();
    gun.model->finished = 1;
  }
  void TearDown() override {
    delete gun.model;
    SoundResetForTest();
  }
  // Runs the burst clock until the next shot leaves.
  void Shoot(BYTE sound, BYTE paused = 0) {
    for (int frame = 0; frame < 100; ++frame) {
      gun.fireRequest = 1;
      gun.shotsFired.clear();
      gun.SetFrameTime(0.01f);
      gun.UpdateFiring(sound, paused);
      if (!gun.shotsFired.empty()) return;
    }
    FAIL() << "no shot";
  }
  std::vector<bool> Playing() {
    std::vector<bool> out;
    for (const std::string& key : VoiceKeys()) out.push_back(SoundIsPlaying(key.c_str()));
    return out;
  }

  services_test::ScratchDir dir_;
  MachineGun gun;
};

TEST_F(GunSound, ShotsTakeTheTenVoicesInOrderAndTheEleventhIsSilent) {
  for (int shot = 1; shot <= 12; ++shot) {
    Shoot(1);
    const std::vector<bool> playing = Playing();
    for (int voice = 0; voice < 10; ++voice)
      EXPECT_EQ(playing[voice], voice < shot) << "after shot " << shot << ", voice " << voice;
  }
  EXPECT_EQ(gun.shotIndex, 3);  // the eleventh and twelfth shots still left the gun
  // Once the sample has played out every voice is free again, the first one first.
  Pump(kShotFrames * 2 + 4410);
  for (bool p : Playing()) EXPECT_FALSE(p);
  Shoot(1);
  EXPECT_EQ(Playing(), (std::vector<bool>{true, false, false, false, false, false, false, false, false, false}));
}

// With sound off, or paused, a shot starts no voice and stops and rewinds the
// plain sample; the shot itself still leaves.
TEST_F(GunSound, SoundOffOrPausedStopsAndRewindsThePlainSample) {
  for (BYTE soundOn : {BYTE{1}, BYTE{0}}) {
    const BYTE paused = soundOn;  // sound on but paused, then sound off
    SCOPED_TRACE(soundOn ? "paused" : "sound off");
    Shoot(1);
    Shoot(1);
    ASSERT_TRUE(SoundIsPlaying("shotpulemet"));
    ASSERT_TRUE(SoundIsPlaying("shotpulemet_d1"));
    Pump(kShotFrames * 2 / 3 * 2);  // two thirds of the sample played (44100 device frames a second)
    ASSERT_TRUE(SoundIsPlaying("shotpulemet"));
    Shoot(soundOn, paused);
    EXPECT_EQ(gun.shotsFired.size(), 1u);
    EXPECT_FALSE(SoundIsPlaying("shotpulemet"));
    EXPECT_TRUE(SoundIsPlaying("shotpulemet_d1"));  // the copies are left alone
    for (size_t voice = 2; voice < VoiceKeys().size(); ++voice)
      EXPECT_FALSE(SoundIsPlaying(VoiceKeys()[voice].c_str()));
    // Rewound: played again, the sample lasts its whole length, not the third left.
    SoundPlay("shotpulemet", 0, 0);
    Pump(kShotFrames * 2 / 3 * 2);
    EXPECT_TRUE(SoundIsPlaying("shotpulemet"));
    Pump(kShotFrames * 2);
    EXPECT_FALSE(SoundIsPlaying("shotpulemet"));
    EXPECT_FALSE(SoundIsPlaying("shotpulemet_d1"));
  }
}

}  // namespace
