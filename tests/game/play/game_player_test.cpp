// The player's waits on a stand-in for the game: they end as soon as the program has ended, a wait for a setting
// with the program's output, and a wait for a setting that never comes gives up after its count of new screens.
#include <gtest/gtest.h>

#include "tests/game/play/game_player.h"

#include <fstream>
#include <string>

namespace game_play {
namespace {

class GamePlayerWaitTest : public GamePlayer {
 protected:
  void SetUp() override {
    GamePlayer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The stand-in's screens are no stage of the game: any kept are left in the scratch folder.
    shots_ = root_;
    Launch(KORVASH_STAND_IN, {"ASAN_OPTIONS=detect_leaks=0"});
  }
  // The stand-in ends once it sees the file.
  void Quit() { std::ofstream(folder_ + "/quit") << "now\n"; }
};

bool Never(const Image&) { return false; }

TEST_F(GamePlayerWaitTest, EveryWaitEndsAsSoonAsTheGameHasEnded) {
  Quit();
  Image screen;
  EXPECT_FALSE(WaitFor(Never, &screen));
  EXPECT_FALSE(game_->Running());
  EXPECT_FALSE(WaitForFrames(kSettingScreens));
  const ::testing::AssertionResult found(WaitForSetting("music=0"));
  EXPECT_FALSE(found);
  const std::string said = found.message();
  EXPECT_NE(said.find("has ended with exit code 3"), std::string::npos) << said;
  EXPECT_NE(said.find("stand-in: told to quit"), std::string::npos) << said;
}

TEST_F(GamePlayerWaitTest, AWaitForASettingThatNeverComesEndsAfterItsNewScreens) {
  const ::testing::AssertionResult found(WaitForSetting("music=0"));
  EXPECT_FALSE(found);
  EXPECT_TRUE(game_->Running());
  const std::string said = found.message();
  EXPECT_NE(said.find("drew " + std::to_string(kSettingScreens) + " new screens"), std::string::npos) << said;
}

}  // namespace
}  // namespace game_play
