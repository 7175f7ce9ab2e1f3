// The generated game models through the animated-model loader: every file loads, animates and draws, and the
// frames the game looks up by name are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/animated_model.h"
#include "assets/texture_cache.h"
#include "tests/support/game_data_folder.h"

namespace {

class GameModels : public test_support::GameDataFolderTest {
 protected:
  // The cache holds textures of the device: emptied before the device goes.
  void TearDown() override {
    TextureCache::Instance().ReleaseAll();
    GameDataFolderTest::TearDown();
  }
};

TEST_F(GameModels, EveryModelLoadsAnimatesAndDraws) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator("Meshes")) {
    if (entry.path().extension() != ".x") continue;
    ++files;
    const std::string name = entry.path().filename().string();
    AnimatedModel model(name, device);
    ASSERT_EQ(model.Load(), S_OK) << name;
    for (float seconds : {0.0f, 0.5f, 3.0f}) {
      model.AdvanceAnimation(seconds);
      EXPECT_EQ(model.Render(), S_OK) << name;
    }
    model.DestroyDeviceResources();
  }
  EXPECT_GT(files, 0);
}

TEST_F(GameModels, FramesTheGameLooksUpAreThere) {
  struct Case {
    const char* file;
    std::vector<const char*> frames;
    std::vector<const char*> framesWithMeshes;
  };
  const std::vector<Case> cases = {
      {"camera.x", {"camera"}, {}},
      {"pulemet_a.x", {"pulemet"}, {}},
      {"parovoz.x", {"parovoz"}, {"one", "two", "three", "four", "parovoz"}},
      {"stay.x", {"vodopad1", "vodopad", "reka", "most_1", "most_2", "zemlia"}, {}},
      {"limon1.x",
       {"polySurface11", "polySurface8", "polySurface7", "polySurface6", "polySurface5", "polySurface1",
        "nurbsCircle1"},
       {"polySurface23"}},
      {"limon5.x", {"nurbsCircle1"}, {"polySurface23"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    AnimatedModel model(c.file, device);
    ASSERT_EQ(model.Load(), S_OK);
    for (const char* frame : c.frames) EXPECT_NE(FindFrame(&model, frame), nullptr) << frame;
    for (const char* frame : c.framesWithMeshes) {
      ModelFrame* f = FindFrame(&model, frame);
      ASSERT_NE(f, nullptr) << frame;
      ASSERT_NE(f->meshes, nullptr) << frame;
      EXPECT_NE(f->meshes->mesh, nullptr) << frame;
    }
  }
}

TEST_F(GameModels, TheLocomotiveReportsItsProgressThroughScaleKeys) {
  AnimatedModel model("parovoz.x", device);
  ASSERT_EQ(model.Load(), S_OK);
  ModelFrame* progress = model.roots->animationFrames;
  ASSERT_NE(progress, nullptr);
  ASSERT_GT(progress->scaleKeys.size(), 2u);
  model.SetAnimationTime(0);
  const DWORD start = progress->scaleKeyIndex;
  model.SetAnimationTime(float(progress->scaleKeys.back().time) * 0.75f);
  EXPECT_GT(progress->scaleKeyIndex, start);
}

}  // namespace
