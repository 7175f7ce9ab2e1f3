// A frame that took seconds, timed by the framework's own clocks: the ride moves on by one long frame, not by a
// volley of every shot and throw of the stalled seconds.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "framework/app_framework.h"
#include "framework/frame_timer.h"
#include "game/machine_gun.h"
#include "platform/win32/clock.h"
#include "tests/game/scene/ride.h"
#include "tests/game/scene/scene_fixture.h"

namespace scene_test {
namespace {

// The framework's frame loop around the ride: each frame's time is what the
// framework gives the game.
class RideApp : public AppFramework {
 public:
  explicit RideApp(Ride* ride) : ride_(ride) {}
  HRESULT DrawFrame() override {
    ride_->Frame(frameDelta, aim, true);
    return S_OK;
  }
  D3DXMATRIX aim{};

 private:
  Ride* ride_;
};

class StalledFrame : public LoadedScene {
 protected:
  void SetUp() override {
    LoadedScene::SetUp();
    if (IsSkipped()) return;
    platform::SetClockHook(&clock_);
    ResetFrameTimerForTest();
  }
  void TearDown() override {
    platform::SetClockHook(nullptr);
    ResetFrameTimerForTest();
    activeApp = nullptr;
    LoadedScene::TearDown();
  }
  platform::ClockHook clock_;
};

TEST_F(StalledFrame, AFourSecondStallWithTheButtonHeldFiresNoVolleyAndThrowsNoExtraThrows) {
  Ride ride(device, scene);
  ride.Start(10.0f);
  RideApp app(&ride);
  app.device = device;
  D3DXMatrixIdentity(&app.aim);
  MachineGun* gun = MachineGun::Instance();
  FrameTimer(FrameTimerCommand::Start);

  // The ride at 60 frames a second with the button held until a target on the
  // train is about to throw its first throw; then the machine stops for four
  // seconds, the span of that whole appearance and more.
  int thrower = -1;
  auto aboutToThrow = [this, &thrower]() {
    for (size_t i = 0; i < scene->shootingTargets.size(); ++i) {
      const TargetRecord& t = scene->shootingTargets[i];
      if (t.active && t.model->playing && !t.model->hit && t.nextThrowTick == 24349 && t.model->time > 23600.0f) {
        thrower = static_cast<int>(i);
        return true;
      }
    }
    return false;
  };
  for (int frame = 0; frame < 3600 && !aboutToThrow(); ++frame) {
    clock_.counter += 16666667;
    ASSERT_EQ(app.RenderAndPresent(), S_OK);
  }
  ASSERT_TRUE(aboutToThrow()) << "no target came up to throw within a minute";
  // One long frame moves an appearance on by 2400 ticks at most (1/3 s at one
  // and a half times the speed); every other target's next throw lies further.
  for (const auto* list : {&scene->shootingTargets, &scene->sideTargets})
    for (const TargetRecord& t : *list)
      if (&t != &scene->shootingTargets[thrower] && t.active && t.model->playing)
        ASSERT_GT(static_cast<float>(t.nextThrowTick) - t.model->time, 2400.0f) << "a second target about to throw";
  const float before = ride.time;
  clock_.counter += 4000000000LL;
  ASSERT_EQ(app.RenderAndPresent(), S_OK);

  EXPECT_NEAR(ride.time - before, kLongestFrame, 1e-4f) << "the ride moves on by one long frame";
  EXPECT_LE(gun->shotsFired.size(), 3u);
  EXPECT_GE(gun->shotsFired.size(), 1u) << "the button is still held";
  // The throws of this frame are the two of the target that was about to
  // throw, whose moments lie within one long frame of its appearance, each
  // with its flash and its projectile; the other targets' moments lay
  // seconds ahead, and none of them threw.
  std::map<std::pair<int, int>, int> throws;  // (side flag, target) -> flashes of this frame
  for (const PlacedEffectEntry& flash : scene->targetFlashEffects)
    if (flash.age <= app.frameDelta * 4800.0f) throws[{flash.sideFlag, flash.targetIndex}] += 1;
  EXPECT_EQ(throws, (std::map<std::pair<int, int>, int>{{{0, thrower}, 2}}));
  int thrownNow = 0;
  for (const Projectile& p : scene->projectiles) thrownNow += p.spawnTime == scene->time ? 1 : 0;
  EXPECT_EQ(thrownNow, 2) << "projectiles thrown in the frame";
  EXPECT_TRUE(scene->shootingTargets[thrower].active) << "its appearance goes on";
}

}  // namespace
}  // namespace scene_test
