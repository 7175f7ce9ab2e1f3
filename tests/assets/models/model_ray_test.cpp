// The ray test of a model's mesh: the 25-unit origin limit, the step-length cut-off and the nearest hit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/animated_model.h"
#include "tests/assets/models/model_fixtures.h"
#include "tests/assets/models/test_device.h"

namespace {

using models_test::TestDevice;

// Two squares one behind the other: z = 0 and z = 2, x and y from -1 to 1.
const char kTwoLayers[] = R"(xof 0303txt 0032
Frame Layers {
  Mesh {
    8;
    -1.0; -1.0; 0.0;, 1.0; -1.0; 0.0;, 1.0; 1.0; 0.0;, -1.0; 1.0; 0.0;,
    -1.0; -1.0; 2.0;, 1.0; -1.0; 2.0;, 1.0; 1.0; 2.0;, -1.0; 1.0; 2.0;;
    2;
    4; 0, 1, 2, 3;,
    4; 4, 5, 6, 7;;
  }
}
)";

TEST(ModelRay, OriginLimitStepCutOffAndNearestHit) {
  if (!TestDevice()) GTEST_SKIP() << "no display";
  AnimatedModel model;
  model.device = TestDevice();
  model.path = models_test::WriteScratchFile("Meshes/layers.x", kTwoLayers);
  ASSERT_EQ(model.Load(), S_OK);
  ModelFrame* frame = FindFrame(&model, "Layers");
  ASSERT_NE(frame, nullptr);
  ID3DXMesh* mesh = frame->meshes->mesh;

  struct Case {
    const char* what;
    D3DXVECTOR3 origin, direction;
    float stepLength;
    int stepCount;
    int before, after;
  };
  const std::vector<Case> cases = {
      {"in reach", {0.5f, 0.5f, -5}, {0, 0, 1}, 1, 10, 0, 1},
      {"the nearest layer decides", {0.5f, 0.5f, -1}, {0, 0, 1}, 0.5f, 2, 0, 1},
      {"a hit exactly at the reach counts", {0.5f, 0.5f, -5}, {0, 0, 1}, 1, 5, 0, 1},
      {"a hit beyond the reach clears the flag", {0.5f, 0.5f, -5}, {0, 0, 1}, 1, 4, 1, 0},
      {"distance in units of the direction", {0.5f, 0.5f, -5}, {0, 0, 2}, 1, 3, 0, 1},
      {"a miss clears the flag", {0.5f, 0.5f, -5}, {0, 0, -1}, 1, 100, 1, 0},
      {"an origin 24.9 away is tested", {0, 0, -24.9f}, {0.02f, 0.02f, 1}, 1, 100, 0, 1},
      {"an origin 25 away is not tested", {0, 0, -25}, {0.02f, 0.02f, 1}, 1, 100, 7, 7},
      {"nor one farther", {0, 30, 0}, {0, -1, 0}, 1, 100, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model.hit = c.before;
    model.IntersectRay(mesh, c.origin, c.direction, c.stepLength, c.stepCount);
    EXPECT_EQ(model.hit, c.after);
  }

  // No mesh (a frame without one): no hit, no crash.
  model.hit = 1;
  model.IntersectRay(nullptr, D3DXVECTOR3(0, 0, -1), D3DXVECTOR3(0, 0, 1), 1, 10);
  EXPECT_EQ(model.hit, 0);
}

TEST(ModelRay, UnusedFrameLookupsFollowTheFirstChildPath) {
  if (!TestDevice()) GTEST_SKIP() << "no display";
  AnimatedModel model;
  model.device = TestDevice();
  model.path = models_test::WriteScratchFile("Meshes/tree.x", models_test::kFrameTree);
  ASSERT_EQ(model.Load(), S_OK);
  // Path: root, Body, Arm (first child), then Arm's siblings Head, Leg.
  EXPECT_EQ(model.FindFrameMatrix("Leg"), &FindFrame(&model, "Leg")->combinedMatrix);
  // "Move" is a sibling of Body, which the path never returns to.
  EXPECT_EQ(model.FindFrameMatrix("Move"), nullptr);
  float radius = 0;
  ASSERT_NE(model.FindFrameBounds("Head", &radius), nullptr);
  EXPECT_FLOAT_EQ(radius, model.selectedRoot->radius);
  EXPECT_EQ(model.FindFrameRadius("Arm"), &model.selectedRoot->radius);
}

}  // namespace
