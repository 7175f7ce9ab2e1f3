// Malformed model files: bad animation data ends its set while the load succeeds; bad skins and matrices fail the load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/animated_model.h"
#include "platform/d3dx/mesh_api.h"
#include "tests/assets/models/model_fixtures.h"
#include "tests/assets/models/test_device.h"

namespace {

using models_test::TestDevice;

class ModelMalformed : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TestDevice()) GTEST_SKIP() << "no display";
  }
  HRESULT Load(AnimatedModel& model, const std::string& text) {
    model.device = TestDevice();
    model.path = models_test::WriteScratchFile("Meshes/malformed.x", text);
    ::testing::internal::CaptureStderr();
    const HRESULT hr = model.Load();
    ::testing::internal::GetCapturedStderr();
    return hr;
  }
};

// A well-formed animation of "B" that must not be read after a bad one.
const char kGoodAnimation[] = "  Animation { { B } AnimationKey { 2; 1; 0; 3; 1.0, 2.0, 3.0;;; } }\n";

TEST_F(ModelMalformed, BadAnimationDataEndsItsSetAndTheLoadSucceeds) {
  struct Case {
    const char* what;
    std::string animation;
    size_t positionKeysKept;
  };
  const std::vector<Case> cases = {
      {"position keys with two values", "Animation { { A } AnimationKey { 2; 1; 0; 2; 1.0, 2.0;;; } }", 0},
      {"rotation keys with five values", "Animation { { A } AnimationKey { 0; 1; 0; 5; 1.0, 0.0, 0.0, 0.0, 0.0;;; } }",
       0},
      {"matrix keys with four values", "Animation { { A } AnimationKey { 4; 1; 0; 4; 1.0, 0.0, 0.0, 1.0;;; } }", 0},
      {"a second array of one kind",
       "Animation { { A } AnimationKey { 2; 1; 0; 3; 1.0, 1.0, 1.0;;; } AnimationKey { 2; 1; 5; 3; 2.0, 2.0, "
       "2.0;;; } }",
       1},
      {"key type 3", "Animation { { A } AnimationKey { 3; 1; 0; 3; 1.0, 1.0, 1.0;;; } }", 0},
      {"a target no frame bears yet", "Animation { { Late } AnimationKey { 2; 1; 0; 3; 1.0, 1.0, 1.0;;; } }", 0},
      {"a second target", "Animation { { A } { B } AnimationKey { 2; 1; 0; 3; 1.0, 1.0, 1.0;;; } }", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimatedModel model;
    ASSERT_EQ(Load(model, models_test::AnimationFile("  " + c.animation + "\n" + kGoodAnimation)), S_OK);
    ModelRoot* root = model.selectedRoot;
    ModelFrame* set = root->FindNamedFrame("Set");
    ASSERT_NE(set, nullptr);
    // Only the bad animation was read; what it received stays.
    ASSERT_NE(set->firstChild, nullptr);
    EXPECT_EQ(set->firstChild->sibling, nullptr);
    EXPECT_EQ(root->animationFrames, set->firstChild);
    EXPECT_EQ(root->animationFrames->nextAnimation, nullptr);
    EXPECT_EQ(set->firstChild->positionKeys.size(), c.positionKeysKept);
    model.SetAnimationTime(50);
    EXPECT_FLOAT_EQ(root->FindNamedFrame("B")->localMatrix._41, 0.0f);
  }
}

TEST_F(ModelMalformed, KeyCountsBeyondTheDataAreRefused) {
  // A file may redeclare AnimationKey with the standard GUID; a key count
  // beyond the data must not be trusted, whatever lies behind the data.
  struct Case {
    const char* what;
    int words;  // DWORDs of key data the redeclared template holds
    std::string keys;
  };
  const Case cases[] = {
      {"a count far beyond the data", 5, "2; 268435456; 0, 3, 1, 2, 3;;"},
      // Two keys of 5 DWORDs in 9: the second key's time, value count (3, as
      // a position key's) and first two values are there, its last value is not.
      {"a second key one value short", 9, "2; 2; 0, 3, 1, 2, 3, 100, 3, 4, 5;;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string oneKey = "0, 3, 1, 2, 3";  // B: one good key, the data filled up with zeros
    for (int i = 5; i < c.words; ++i) oneKey += ", 0";
    const std::string text = std::string(R"(xof 0303txt 0032
template AnimationKey {
  <10DD46A8-775B-11cf-8F52-0040333594A3>
  DWORD keyType;
  DWORD nKeys;
  array DWORD rest[)") + std::to_string(c.words) +
                             "];\n}\n" +
                             models_test::AnimationFile("  Animation { { A } AnimationKey { " + c.keys +
                                                        " } }\n"
                                                        "  Animation { { B } AnimationKey { 2; 1; " +
                                                        oneKey + ";; } }\n")
                                 .substr(std::string("xof 0303txt 0032\n").size());
    AnimatedModel model;
    ASSERT_EQ(Load(model, text), S_OK);
    ModelFrame* set = model.selectedRoot->FindNamedFrame("Set");
    ASSERT_NE(set->firstChild, nullptr);
    EXPECT_EQ(set->firstChild->sibling, nullptr) << "the set ended at the refused keys";
    EXPECT_TRUE(set->firstChild->positionKeys.empty());
  }
}

TEST_F(ModelMalformed, ShortMatrixAndBadSkinsFailTheLoad) {
  std::string badIndex = models_test::kSkinnedStrip;
  badIndex.replace(badIndex.find("4; 2, 3, 4, 5;"), 14, "4; 2, 3, 4, 6;");
  std::string badHeader = models_test::kSkinnedStrip;
  badHeader.replace(badHeader.find("XSkinMeshHeader { 2; 4; 2; }"), 28, "XSkinMeshHeader { 2; 4; 3; }");
  const std::string shortMatrix = R"(xof 0303txt 0032
template FrameTransformMatrix {
  <F6F23F41-7686-11cf-8F52-0040333594A3>
  array FLOAT m[15];
}
Frame F { FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0;; } }
)";
  struct Case {
    const char* what;
    std::string text;
    HRESULT code;
  } cases[] = {
      {"a skin vertex index out of range", badIndex, D3DXERR_INVALIDDATA},
      {"a header bone count unlike the SkinWeights count", badHeader, D3DXERR_INVALIDDATA},
      {"a 60-byte FrameTransformMatrix", shortMatrix, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimatedModel model;
    ASSERT_EQ(Load(model, models_test::kFrameTree), S_OK);
    ModelRoot* previous = model.selectedRoot;
    EXPECT_EQ(Load(model, c.text), c.code);
    // A failure while reading leaves the previous root selected.
    EXPECT_EQ(model.selectedRoot, previous);
    EXPECT_EQ(model.roots, previous);
    EXPECT_NE(FindFrame(&model, "Leg"), nullptr);
  }
}

TEST_F(ModelMalformed, TooManyFramesAreRefused) {
  std::string text = "xof 0303txt 0032\n";
  for (int i = 0; i < 4097; ++i) text += "Frame { }\n";
  AnimatedModel model;
  EXPECT_LT(Load(model, text), 0);
  EXPECT_EQ(model.selectedRoot, nullptr);
}

TEST_F(ModelMalformed, NamesOfAnyLengthAreKeptWhole) {
  const std::string longName(255, 'n');
  AnimatedModel model;
  ASSERT_EQ(Load(model, "xof 0303txt 0032\nFrame a { }\nFrame " + longName + " { }\n"), S_OK);
  EXPECT_NE(FindFrame(&model, "a"), nullptr);
  ModelFrame* frame = FindFrame(&model, longName.c_str());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->name, longName);
}

}  // namespace
