// Drawing animated models: skinned bending, blend-matrix limits, unbound bones, plain meshes after skinned
// ones, alpha-tested frames and the visible flags.
#include <gtest/gtest.h>

#include <string>

#include "assets/animated_model.h"
#include "platform/d3dx/skin_mesh.h"
#include "tests/assets/models/model_fixtures.h"
#include "tests/assets/models/test_device.h"

namespace {

using models_test::IsLit;
using models_test::TestDevice;

// Every test needs a real device, so a test is skipped when TestDevice returns null.
class ModelDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TestDevice()) GTEST_SKIP() << "no display";
  }
  // Device and path must be set before Load, which reads both. The text is written under Meshes in
  // the scratch folder.
  HRESULT Load(AnimatedModel& model, const std::string& name, const std::string& text) {
    model.device = TestDevice();
    model.path = models_test::WriteScratchFile("Meshes/" + name, text);
    return model.Load();
  }
  // Poses the model at the tick and draws it into a cleared back buffer.
  HRESULT DrawAt(AnimatedModel& model, float ticks) {
    // SetAnimationTime both stores the tick and evaluates the keys, so Render draws the pose at
    // that tick.
    model.SetAnimationTime(ticks);
    return Draw([&] { return model.Render(); });
  }
  // Prepares the scene and runs fn between BeginScene and EndScene. It returns fn's result; the
  // results of BeginScene and EndScene are not checked.
  template <class Fn>
  HRESULT Draw(Fn fn) {
    IDirect3DDevice8* device = TestDevice();
    models_test::PrepareScene(device);
    device->BeginScene();
    const HRESULT hr = fn();
    device->EndScene();
    return hr;
  }
};

// The strip's points that tell straight from bent.
const D3DXVECTOR3 kBase(0, 0.5f, 0);      // lower half: always drawn
// Inside the straight upper half (y from 1 to 2), and outside it once that half is turned.
const D3DXVECTOR3 kTop(0, 1.8f, 0);       // straight upper half only
// Turned a quarter towards +x about the bone at y = 1, the upper half covers x from 0 to 1 and y
// from 0.5 to 1.5; this point lies inside that area.
const D3DXVECTOR3 kBentTip(0.75f, 1, 0);  // upper half turned towards +x

// The blend limit is set to 4 and then to 2. Two bones fit both, so each round skins the strip
// without indices in a single pass: straight at tick 0 and bent at 4800, the quarter-turn key.
TEST_F(ModelDraw, SkinnedStripBendsWithItsBone) {
  AnimatedModel model;
  ASSERT_EQ(Load(model, "strip.x", models_test::kSkinnedStrip), S_OK);
  for (DWORD matrices : {4u, 2u}) {
    SCOPED_TRACE(matrices);
    // Releasing only when the limit changes lets the first round draw the mesh as it was built at
    // load.
    if (matrices != model.caps.MaxVertexBlendMatrices) {
      // Rebuilt on the next draw for a device with fewer blend matrices.
      model.caps.MaxVertexBlendMatrices = matrices;
      model.ReleaseVolatileResources();
    }
    ASSERT_EQ(DrawAt(model, 0), S_OK);
    EXPECT_TRUE(IsLit(kBase));
    EXPECT_TRUE(IsLit(kTop));
    EXPECT_FALSE(IsLit(kBentTip));

    ASSERT_EQ(DrawAt(model, 4800), S_OK);
    EXPECT_TRUE(IsLit(kBase));
    EXPECT_FALSE(IsLit(kTop));
    EXPECT_TRUE(IsLit(kBentTip));

    // Read after drawing, so the fields describe the mesh as rebuilt for the current limit.
    FrameMesh* mesh = model.selectedRoot->FindNamedFrame("strip")->meshes;
    EXPECT_EQ(mesh->builtMethod, kSkinNonIndexed);
    EXPECT_EQ(mesh->splitIndex, mesh->subsetCount);  // two bones fit either device
    // The preset 99 makes the check fail if GetRenderState writes nothing. Vertex blending must be
    // off once Render returns.
    DWORD blend = 99;
    TestDevice()->GetRenderState(D3DRS_VERTEXBLEND, &blend);
    EXPECT_EQ(blend, DWORD(D3DVBF_DISABLE));
  }
}

// The strip with a third bone "tip" sharing the top row: its upper faces
// need three blend matrices.
std::string ThreeBoneStrip() {
  // Halves the top row's weight on "upper" and gives the other half to a new bone "tip", so each
  // upper face touches "lower", "upper" and "tip".
  std::string text = models_test::kSkinnedStrip;
  const std::string upper = "\"upper\"; 4; 2, 3, 4, 5; 0.5, 0.5, 1.0, 1.0;";
  text.replace(text.find(upper), upper.size(), "\"upper\"; 4; 2, 3, 4, 5; 0.5, 0.5, 0.5, 0.5;");
  // 28 is the length of the header text. Its last field, the bone count in the .x template, goes
  // from 2 to 3.
  text.replace(text.find("XSkinMeshHeader { 2; 4; 2; }"), 28, "XSkinMeshHeader { 2; 4; 3; }");
  const std::string tip = R"(    SkinWeights {
      "tip"; 2; 4, 5; 0.5, 0.5;
      1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, -1.0, 0.0, 1.0;;
    }
)";
  // The match is the close of strip_mesh, so the new SkinWeights lands inside the mesh after the
  // existing two.
  text.insert(text.find("  }\n}\nAnimationSet"), tip);
  const std::string upperFrame = "Frame upper {";
  // "tip" is an identity child of "upper", so it follows "upper" exactly, and the strip is
  // expected to look as it does with two bones.
  text.insert(text.find(upperFrame) + upperFrame.size(),
              "\n    Frame tip { FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, "
              "0.0, 0.0, 0.0, 1.0;; } }");
  return text;
}

// With room for 4 matrices every subset fits in one pass. Once the limit drops to 2, the
// three-bone faces go to a second pass, drawn from a mesh built for software vertex processing.
TEST_F(ModelDraw, CombinationsBeyondTheDeviceGoToTheSecondPass) {
  AnimatedModel model;
  ASSERT_EQ(Load(model, "strip3.x", ThreeBoneStrip()), S_OK);
  FrameMesh* mesh = model.selectedRoot->FindNamedFrame("strip")->meshes;
  ASSERT_NE(mesh->skinMesh, nullptr);
  EXPECT_EQ(mesh->skinMesh->GetNumBones(), 3u);
  EXPECT_EQ(mesh->maxFaceInfluences, 3u);
  EXPECT_EQ(mesh->splitIndex, mesh->subsetCount);

  model.caps.MaxVertexBlendMatrices = 2;
  model.ReleaseVolatileResources();
  // Release drops the built mesh and its method; the next draw rebuilds both for the new limit.
  EXPECT_EQ(mesh->mesh, nullptr);
  EXPECT_EQ(mesh->builtMethod, kSkinNone);
  for (float ticks : {0.0f, 4800.0f}) {
    SCOPED_TRACE(ticks);
    ASSERT_EQ(DrawAt(model, ticks), S_OK);
    EXPECT_LT(mesh->splitIndex, mesh->subsetCount);
    EXPECT_NE(mesh->mesh->GetOptions() & D3DXMESH_SOFTWAREPROCESSING, 0u);
    EXPECT_TRUE(IsLit(kBase));
    // The lit pattern matches the two-bone strip because "tip" moves with "upper".
    EXPECT_EQ(IsLit(kTop), ticks == 0);
    EXPECT_EQ(IsLit(kBentTip), ticks != 0);
  }
  DWORD software = 99;
  TestDevice()->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &software);
  // Software vertex processing is expected back at FALSE once the second pass is done.
  EXPECT_EQ(software, DWORD(FALSE));
}

// Renames the bone in the skin weights, so no frame carries its name. 7 is the length of "upper"
// with its quotes.
TEST_F(ModelDraw, BonesNamingNoFrameFollowTheIdentity) {
  std::string text = models_test::kSkinnedStrip;
  text.replace(text.find("\"upper\""), 7, "\"nosuch\"");
  AnimatedModel model;
  ASSERT_EQ(Load(model, "nosuch.x", text), S_OK);
  FrameMesh* mesh = model.selectedRoot->FindNamedFrame("strip")->meshes;
  ASSERT_EQ(mesh->boneMatrixPointers.size(), 2u);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The unmatched bone's pointer reaches an identity matrix, so its vertices stay where the file
  // placed them.
  EXPECT_EQ(*mesh->boneMatrixPointers[1], identity);
  ASSERT_EQ(DrawAt(model, 4800), S_OK);
  EXPECT_TRUE(IsLit(kBase));
}

TEST_F(ModelDraw, PlainMeshAfterSkinnedMeshDrawsAtItsFrame) {
  // The plain quad is read first, so the skinned strip is drawn before it.
  std::string text = models_test::kSkinnedStrip;
  const std::string strip = "Frame strip {";
  // Moves the frame "strip" by -2 in x and gives it a plain quad spanning 0 to 0.5 in x and y.
  text.insert(text.find(strip) + strip.size(), R"(
  FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, -2.0, 0.0, 0.0, 1.0;; }
  Mesh square {
    4; 0.0; 0.0; 0.0;, 0.5; 0.0; 0.0;, 0.5; 0.5; 0.0;, 0.0; 0.5; 0.0;;
    1; 4; 0, 1, 2, 3;;
    MeshMaterialList { 1; 1; 0;; Material { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; } }
  })");
  AnimatedModel model;
  ASSERT_EQ(Load(model, "mixed.x", text), S_OK);
  ModelFrame* frame = model.selectedRoot->FindNamedFrame("strip");
  ASSERT_NE(frame->meshes, nullptr);
  ASSERT_NE(frame->meshes->skinMesh, nullptr);
  // The skinned mesh heads the frame's list and the plain quad follows it.
  ASSERT_NE(frame->meshes->next, nullptr);
  ASSERT_EQ(DrawAt(model, 0), S_OK);
  // The quad's centre after the frame's -2 move. kTop is still expected lit at x = 0, so that move
  // does not shift the skinned strip.
  EXPECT_TRUE(IsLit(D3DXVECTOR3(-1.75f, 0.25f, 0)));
  EXPECT_TRUE(IsLit(kTop));
}

TEST_F(ModelDraw, AlphaTestedFramesAndTheStatesTheyLeave) {
  const unsigned texels[2] = {0x00ffffffu, 0xffffffffu};
  // Two white texels: the left one fully transparent, the right one opaque.
  models_test::WriteTga("Textures/halfclear.tga", 2, 1, texels);
  AnimatedModel model;
  ASSERT_EQ(Load(model, "alpha.x", models_test::kAlphaFrames), S_OK);
  IDirect3DDevice8* device = TestDevice();
  ASSERT_EQ(Draw([&] {
              // Blending is switched off first, so only the alpha test can hide the clear half.
              device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
              return model.Render();
            }),
            S_OK);
  // "pCylinder2": the clear half fails the alpha test.
  EXPECT_FALSE(IsLit(D3DXVECTOR3(-0.5f, 1, 0)));
  EXPECT_TRUE(IsLit(D3DXVECTOR3(0.5f, 1, 0)));
  // "pcylinder2" differs in case: drawn as it stands.
  EXPECT_TRUE(IsLit(D3DXVECTOR3(-0.5f, -0.5f, 0)));
  // The second quad is moved 1.5 down, to y from -1 to 0, so both probes sit at its mid-height.
  EXPECT_TRUE(IsLit(D3DXVECTOR3(0.5f, -0.5f, 0)));

  struct State {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } after[] = {{D3DRS_ALPHATESTENABLE, FALSE},
               {D3DRS_ALPHABLENDENABLE, FALSE},
               {D3DRS_LIGHTING, TRUE},
               {D3DRS_FOGENABLE, TRUE},
               {D3DRS_ALPHAREF, 7},
               {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL}};
  for (const State& s : after) {
    // 0xdead marks a value that GetRenderState did not write.
    DWORD value = 0xdead;
    device->GetRenderState(s.state, &value);
    EXPECT_EQ(value, s.value) << "state " << s.state;
  }
}

TEST_F(ModelDraw, VisibleFlagsAndMatrixUpdates) {
  AnimatedModel model;
  ASSERT_EQ(Load(model, "tree.x", models_test::kFrameTree), S_OK);
  ModelRoot* root = model.selectedRoot;
  ModelFrame* leg = root->FindNamedFrame("Leg");
  ModelFrame* body = root->FindNamedFrame("Body");

  // A child's combined matrix: local x rotation placement x translation placement.
  D3DXMatrixRotationY(&model.rotation, 0.5f);
  D3DXMatrixTranslation(&model.translation, 1, 2, 3);
  ASSERT_EQ(model.UpdateMatrices(), S_OK);
  // The placement rotation goes into the root frame's local matrix, and the placement translation
  // into its post matrix.
  EXPECT_EQ(root->frame->localMatrix, model.rotation);
  EXPECT_EQ(root->frame->postMatrix, model.translation);
  const D3DXMATRIX expected = leg->localMatrix * body->localMatrix * model.rotation * model.translation;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(leg->combinedMatrix(r, c), expected(r, c), 1e-5f);

  // An invisible root frame: UpdateMatrices leaves the matrices alone,
  // RenderVisibleFrames updates them and draws nothing.
  D3DXMatrixIdentity(&model.rotation);
  D3DXMatrixIdentity(&model.translation);
  root->frame->visible = 0;
  // Taken while the placement still turns by 0.5 and moves by (1, 2, 3), so any recomputation with
  // identity placement changes it.
  const D3DXMATRIX before = leg->combinedMatrix;
  ASSERT_EQ(model.UpdateMatrices(), S_OK);
  EXPECT_EQ(leg->combinedMatrix, before);
  ASSERT_EQ(Draw([&] { return model.RenderVisibleFrames(); }), S_OK);
  EXPECT_NE(leg->combinedMatrix, before);

  // A visible frame below an invisible one is drawn; an invisible one is not.
  root->frame->visible = 1;
  body->visible = 0;
  // (1, 2, 0) is the centre of LegMesh in Leg's own coordinates; the combined matrix carries it to
  // where the leg is drawn.
  auto legDrawn = [&] {
    Draw([&] { return model.RenderVisibleFrames(); });
    D3DXVECTOR3 centre(1, 2, 0);
    D3DXVec3TransformCoord(&centre, &centre, &leg->combinedMatrix);
    return IsLit(centre);
  };
  TestDevice()->SetRenderState(D3DRS_LIGHTING, FALSE);
  EXPECT_TRUE(legDrawn());
  leg->visible = 0;
  // Leg's own flag hides it, while Body's flag alone did not.
  EXPECT_FALSE(legDrawn());
}

}  // namespace
