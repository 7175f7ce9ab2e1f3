// The one game world, built once per test program from the generated data folder on the in-memory device.
#include "tests/game/world/world_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/data_folder.h"

namespace world_test {

using test_support::MemoryDevice;

MemoryDevice* WorldTest::device = nullptr;
GameWorld* WorldTest::world = nullptr;

namespace {
bool haveData = false;
}  // namespace

void WorldTest::SetUpTestSuite() {
  if (world) return;
  const std::string& dir = test_support::DataFolder();
  if (dir.empty() || chdir(dir.c_str()) != 0) return;
  haveData = true;
  device = new MemoryDevice();
  world = GameWorld::Instance();
  world->CreateDeviceResources(device);
  world->RestoreDeviceResources(device, kWidth, kHeight);
}

void WorldTest::SetUp() {
  if (!haveData) GTEST_SKIP() << test_support::kNoDataMessage;
  device->calls.clear();
}

D3DXMATRIX WorldTest::Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

RECT WorldTest::Client(float width, float height) {
  RECT r{};
  r.right = static_cast<LONG>(width);
  r.bottom = static_cast<LONG>(height);
  return r;
}

void WorldTest::Frame(float time, float elapsed, float width, float height) {
  world->Update(device, Identity(), elapsed, time, width);
  world->UpdateAndRender(device, time, elapsed, Client(width, height), 10.0f, 10.0f, DisplayModeSize{800, 600});
}

void WorldTest::StartGame(float time) {
  world->Reset(time);
  // A game ends only once its glare has run out; no timer is left from a test before.
  world->scene->gameOverFlashes.clear();
  world->scene->hitFlashes.clear();
  world->scene->stopped = false;
  world->overlay = 0;
  world->paused = 0;
  world->fadeList.clear();
}

RecordedFlashes::RecordedFlashes(GameWorld* w) : world(w), worldFlash(w->flash), sceneFlash(w->scene->flash) {
  world->flash = &worldRecorded.flash;
  world->scene->flash = &sceneRecorded.flash;
}

RecordedFlashes::~RecordedFlashes() {
  world->flash = worldFlash;
  world->scene->flash = sceneFlash;
}

}  // namespace world_test
