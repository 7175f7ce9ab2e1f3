// Loading .x files into animated models: tree, names, keys, materials, bounds and the designed edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/animated_model.h"
#include "assets/resource_path.h"
#include "assets/texture_cache.h"
#include "platform/d3dx/skin_mesh.h"
#include "tests/assets/models/model_fixtures.h"
#include "tests/assets/models/test_device.h"

namespace {

using models_test::TestDevice;
using models_test::WriteScratchFile;

// As in the draw tests, a test is skipped without a device. Load writes the text under Meshes and
// loads it from the path it wrote.
class ModelLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TestDevice()) GTEST_SKIP() << "no display";
  }
  // Loads text from a scratch file into model.
  HRESULT Load(AnimatedModel& model, const std::string& name, const std::string& text) {
    model.device = TestDevice();
    model.path = WriteScratchFile("Meshes/" + name, text);
    return model.Load();
  }
};

// Follows firstChild and then the sibling links, so the vector is in the order the tree stores,
// which need not be the order of the file.
std::vector<ModelFrame*> Children(ModelFrame* f) {
  std::vector<ModelFrame*> out;
  for (ModelFrame* c = f->firstChild; c; c = c->sibling) out.push_back(c);
  return out;
}

std::vector<std::string> ChildNames(ModelFrame* f) {
  std::vector<std::string> out;
  for (ModelFrame* c : Children(f)) out.push_back(c->name);
  return out;
}

void ExpectColour(const D3DCOLORVALUE& c, float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(c.r, r);
  EXPECT_FLOAT_EQ(c.g, g);
  EXPECT_FLOAT_EQ(c.b, b);
  EXPECT_FLOAT_EQ(c.a, a);
}

// The root is named after the model's path, its frame has no name, and its clock starts at 0. The
// expected orders fit each new child going in right after the first one: Arm, then Leg gives Arm,
// Leg, and Head then gives Arm, Head, Leg.
TEST_F(ModelLoad, FrameTreeLoadsWithItsNamesOrderAndKeys) {
  AnimatedModel model;
  ASSERT_EQ(Load(model, "tree.x", models_test::kFrameTree), S_OK);
  ModelRoot* root = model.selectedRoot;
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(model.roots, root);
  EXPECT_EQ(root->next, nullptr);
  EXPECT_EQ(root->name, model.path);
  EXPECT_EQ(root->time, 0.0f);
  EXPECT_TRUE(root->frame->name.empty());

  // Top level: Body, then the set. Body's children attached Arm, Leg, Head.
  EXPECT_EQ(ChildNames(root->frame), (std::vector<std::string>{"Body", "Move"}));
  ModelFrame* body = root->frame->firstChild;
  EXPECT_EQ(ChildNames(body), (std::vector<std::string>{"Arm", "Head", "Leg"}));
  ModelFrame* arm = root->FindNamedFrame("Arm");
  ModelFrame* leg = root->FindNamedFrame("Leg");
  ModelFrame* head = root->FindNamedFrame("Head");
  // Arm's file translation is (1, 2, 3), and a loaded frame's local matrix starts equal to its
  // file matrix.
  EXPECT_FLOAT_EQ(arm->fileMatrix._42, 2.0f);
  EXPECT_EQ(arm->localMatrix, arm->fileMatrix);
  EXPECT_FLOAT_EQ(leg->localMatrix._11, 2.0f);

  // The set frame carries the set's name and no keys; its two animations
  // are its children, the one read last heads the animation list.
  ModelFrame* set = root->FindNamedFrame("Move");
  std::vector<ModelFrame*> animations = Children(set);
  ASSERT_EQ(animations.size(), 2u);
  EXPECT_TRUE(set->positionKeys.empty() && set->rotationKeys.empty());
  // The list runs from the head animation to the arm animation, the reverse of the order in which
  // they were read.
  EXPECT_EQ(root->animationFrames, animations[1]);
  EXPECT_EQ(animations[1]->nextAnimation, animations[0]);
  EXPECT_EQ(animations[0]->nextAnimation, nullptr);

  ModelFrame* armAnimation = animations[0];
  EXPECT_EQ(armAnimation->target, arm);
  EXPECT_TRUE(armAnimation->name.empty());
  ASSERT_EQ(armAnimation->rotationKeys.size(), 2u);
  // Quaternions are read as (w, x, y, z) and kept as (x, y, z, w). File (0, 0, 0, 1) has w = 0 and
  // z = 1, so it is stored as (0, 0, 1, 0).
  EXPECT_EQ(armAnimation->rotationKeys[0].rotation, D3DXQUATERNION(0, 0, 0, 1));  // file (1, 0, 0, 0)
  EXPECT_EQ(armAnimation->rotationKeys[1].rotation, D3DXQUATERNION(0, 0, 1, 0));  // file (0, 0, 0, 1)
  EXPECT_EQ(armAnimation->rotationKeys[1].time, 100u);
  ASSERT_EQ(armAnimation->scaleKeys.size(), 2u);
  EXPECT_EQ(armAnimation->scaleKeys[1].value, D3DXVECTOR3(3, 3, 3));
  ASSERT_EQ(armAnimation->positionKeys.size(), 2u);
  EXPECT_EQ(armAnimation->positionKeys[1].value, D3DXVECTOR3(10, 20, 30));
  EXPECT_TRUE(armAnimation->matrixKeys.empty());

  ModelFrame* headAnimation = animations[1];
  EXPECT_EQ(headAnimation->target, head);
  ASSERT_EQ(headAnimation->matrixKeys.size(), 2u);
  // Matrix keys keep the whole matrix, so the translation row of each key can be read directly.
  EXPECT_FLOAT_EQ(headAnimation->matrixKeys[0].matrix._41, 7.0f);
  EXPECT_FLOAT_EQ(headAnimation->matrixKeys[1].matrix._43, 6.0f);
  EXPECT_EQ(headAnimation->matrixKeys[1].time, 100u);
}

TEST_F(ModelLoad, PlainMeshKeepsMaterialsAdjacencyAndBounds) {
  AnimatedModel model;
  ASSERT_EQ(Load(model, "tree.x", models_test::kFrameTree), S_OK);
  ModelFrame* leg = model.selectedRoot->FindNamedFrame("Leg");
  FrameMesh* mesh = leg->meshes;
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->next, nullptr);
  EXPECT_EQ(mesh->name, "LegMesh");
  EXPECT_EQ(mesh->skinMesh, nullptr);
  ASSERT_NE(mesh->mesh, nullptr);
  EXPECT_EQ(mesh->mesh->GetNumFaces(), 2u);
  EXPECT_EQ(mesh->materialCount, 2u);
  EXPECT_EQ(mesh->subsetCount, 2u);
  ASSERT_EQ(mesh->materials.size(), 2u);
  ExpectColour(mesh->materials[0].Diffuse, 0.5f, 0.25f, 0.125f, 1);
  ExpectColour(mesh->materials[0].Ambient, 0.5f, 0.25f, 0.125f, 1);  // ambient takes the diffuse colour
  ExpectColour(mesh->materials[0].Specular, 0.1f, 0.2f, 0.3f, 1);
  ExpectColour(mesh->materials[0].Emissive, 0.4f, 0.5f, 0.6f, 1);
  EXPECT_FLOAT_EQ(mesh->materials[0].Power, 8);
  ExpectColour(mesh->materials[1].Ambient, 0, 1, 0, 0.5f);
  // Neither material names a texture, so both texture slots are null.
  EXPECT_EQ(mesh->textures, (std::vector<IDirect3DTexture8*>{nullptr, nullptr}));
  const DWORD none = 0xffffffffu;
  // Three entries per face, one per edge. Face 0 (0, 1, 2) shares its edge 2–0 with face 1, face 1
  // (0, 2, 3) shares its edge 0–2 with face 0, and 0xffffffff marks an edge with no neighbour.
  EXPECT_EQ(mesh->adjacency, (std::vector<DWORD>{none, none, 1, 0, none, none}));

  // The frame's bounds are the mesh's, in its own coordinates.
  EXPECT_EQ(leg->boxMin, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(leg->boxMax, D3DXVECTOR3(2, 4, 0));
  EXPECT_EQ(leg->sphereCentre, D3DXVECTOR3(1, 2, 0));
  // The box runs from (0, 0) to (2, 4), and the sphere sits at its centre with a radius reaching a
  // corner: √(1 + 4).
  EXPECT_NEAR(leg->sphereRadius, std::sqrt(5.0f), 1e-5f);

  // The root's sphere leaves out the vertex at the origin: (4,-1), (4,7),
  // (0,7) after Leg's scale by 2 and move by -1 in y.
  const ModelRoot* root = model.selectedRoot;
  // The centre is the mean of the three points: x = (4 + 4 + 0) / 3 = 8/3 and y = (-1 + 7 + 7) / 3
  // = 13/3. The farthest of them is (4, -1), at (4/3)² + (16/3)² = 272/9, so the radius is √272 /
  // 3.
  EXPECT_NEAR(root->centre.x, 8.0f / 3, 1e-5f);
  EXPECT_NEAR(root->centre.y, 13.0f / 3, 1e-5f);
  EXPECT_NEAR(root->centre.z, 0, 1e-6f);
  EXPECT_NEAR(root->radius, std::sqrt(272.0f) / 3, 1e-4f);
  // The root frame is centred on the sphere.
  EXPECT_NEAR(root->frame->localMatrix._41, -8.0f / 3, 1e-5f);
  EXPECT_NEAR(root->frame->localMatrix._42, -13.0f / 3, 1e-5f);
  EXPECT_EQ(root->frame->fileMatrix, root->frame->localMatrix);
}

TEST_F(ModelLoad, SkinnedStripHasBonesOffsetsAndOneCombination) {
  AnimatedModel model;
  ASSERT_EQ(Load(model, "strip.x", models_test::kSkinnedStrip), S_OK);
  ModelRoot* root = model.selectedRoot;
  // Attached as lower, strip, bend, which gives lower, bend, strip under the rule of insertion
  // after the first child.
  EXPECT_EQ(ChildNames(root->frame), (std::vector<std::string>{"lower", "bend", "strip"}));
  FrameMesh* mesh = root->FindNamedFrame("strip")->meshes;
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(mesh->skinMesh, nullptr);
  EXPECT_EQ(mesh->skinMesh->GetNumBones(), 2u);
  EXPECT_EQ(model.boneCapacity, 2u);
  // The buffer holds one C string per bone, in SkinWeights order.
  auto* const* names = static_cast<char* const*>(mesh->boneNames->GetBufferPointer());
  EXPECT_STREQ(names[0], "lower");
  EXPECT_STREQ(names[1], "upper");
  // This is the offset matrix from upper's SkinWeights, with -1 as its y translation.
  EXPECT_FLOAT_EQ(mesh->boneOffsets[1]._42, -1.0f);
  // The pointers address each bone frame's combinedMatrix, so the skin follows every matrix
  // update.
  EXPECT_EQ(mesh->boneMatrixPointers[0], &root->FindNamedFrame("lower")->combinedMatrix);
  EXPECT_EQ(mesh->boneMatrixPointers[1], &root->FindNamedFrame("upper")->combinedMatrix);
  EXPECT_EQ(mesh->maxFaceInfluences, 2u);
  EXPECT_EQ(mesh->subsetCount, 1u);
  EXPECT_EQ(mesh->splitIndex, 1u);  // the device blends 4 matrices
  EXPECT_EQ(mesh->builtMethod, kSkinNonIndexed);
  // XYZB1 carries one blend weight per vertex, enough for two matrices; the second matrix takes
  // one minus that weight.
  EXPECT_EQ(mesh->mesh->GetFVF(), DWORD(D3DFVF_XYZB1 | D3DFVF_NORMAL | D3DFVF_TEX1));
  // The two quads become four triangles, with three adjacency entries each.
  EXPECT_EQ(mesh->adjacency.size(), 12u);
  EXPECT_EQ(mesh->materialCount, 1u);

  // Bounds: the mean of the six positions is (0, 1, 0).
  EXPECT_NEAR(root->centre.y, 1, 1e-5f);
  // The corners (±0.5, 0) and (±0.5, 2) lie √(0.25 + 1) from (0, 1, 0).
  EXPECT_NEAR(root->radius, std::sqrt(1.25f), 1e-5f);
}

TEST_F(ModelLoad, DesignedEdgeCases) {
  {
    SCOPED_TRACE("a file without data objects");
    AnimatedModel model;
    ASSERT_EQ(Load(model, "empty.x", "xof 0303txt 0032\n"), S_OK);
    EXPECT_EQ(model.selectedRoot->frame->firstChild, nullptr);
    EXPECT_EQ(model.selectedRoot->centre, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(model.selectedRoot->radius, 0.0f);
  }
  {
    SCOPED_TRACE("a Mesh without data is dropped");
    AnimatedModel model;
    // A Mesh with zero vertices and zero faces leaves the frame without a mesh.
    ASSERT_EQ(Load(model, "nodata.x", "xof 0303txt 0032\nFrame F { Mesh M { 0;; 0;; } }\n"), S_OK);
    EXPECT_EQ(model.selectedRoot->FindNamedFrame("F")->meshes, nullptr);
  }
  {
    SCOPED_TRACE("a Frame ending in a reference; a set's inline Frame is a child, not a target");
    AnimatedModel model;
    ASSERT_EQ(Load(model, "refs.x", R"(xof 0303txt 0032
Frame G { }
Frame F { Frame Inner { } { G } }
AnimationSet S { Animation { Frame Own { } AnimationKey { 2; 1; 0; 3; 1.0, 2.0, 3.0;;; } } }
)"),
              S_OK);
    ModelRoot* root = model.selectedRoot;
    // The reference { G } inside F does not become one of F's children.
    EXPECT_EQ(ChildNames(root->FindNamedFrame("F")), (std::vector<std::string>{"Inner"}));
    ModelFrame* animation = root->animationFrames;
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->target, nullptr);
    EXPECT_EQ(ChildNames(animation), (std::vector<std::string>{"Own"}));
    // With no target the keys have nothing to write, and the call must simply return.
    model.SetAnimationTime(10);  // no target: nothing moves
  }
  {
    SCOPED_TRACE("a plain mesh without materials draws nothing but counts for the bounds");
    AnimatedModel model;
    ASSERT_EQ(Load(model, "bare.x", R"(xof 0303txt 0032
Frame F { Mesh { 3; 1.0; 0.0; 0.0;, 3.0; 0.0; 0.0;, 2.0; 3.0; 0.0;; 1; 3; 0, 1, 2;; } }
)"),
              S_OK);
    FrameMesh* mesh = model.selectedRoot->FindNamedFrame("F")->meshes;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->materialCount, 0u);
    EXPECT_EQ(mesh->subsetCount, 0u);
    // One zero-filled material and one null texture are kept even though both counts are 0.
    ASSERT_EQ(mesh->materials.size(), 1u);
    ExpectColour(mesh->materials[0].Diffuse, 0, 0, 0, 0);
    EXPECT_EQ(mesh->textures, (std::vector<IDirect3DTexture8*>{nullptr}));
    // The mean of (1, 0), (3, 0) and (2, 3) is (2, 1).
    EXPECT_NEAR(model.selectedRoot->centre.x, 2, 1e-5f);
    EXPECT_NEAR(model.selectedRoot->centre.y, 1, 1e-5f);
  }
}

TEST_F(ModelLoad, LoadingAgainReplacesTheRoot) {
  AnimatedModel model;
  ASSERT_EQ(Load(model, "tree.x", models_test::kFrameTree), S_OK);
  // A second Load of the same path replaces the root, leaving a single one.
  ASSERT_EQ(model.Load(), S_OK);
  ASSERT_NE(model.roots, nullptr);
  EXPECT_EQ(model.roots->next, nullptr);
  EXPECT_EQ(model.roots, model.selectedRoot);
  // Destroying device resources clears both root pointers, and the model can then be loaded from
  // scratch.
  model.DestroyDeviceResources();
  EXPECT_EQ(model.roots, nullptr);
  EXPECT_EQ(model.selectedRoot, nullptr);
  EXPECT_EQ(model.Load(), S_OK);  // loadable again
}

TEST_F(ModelLoad, FailedLoadsReturnNegativeAndLookupsFindNothing) {
  AnimatedModel missing("missing-model.x", TestDevice());
  // The constructor builds the path as ".\\Meshes\\" followed by the name.
  EXPECT_EQ(missing.path, ".\\Meshes\\missing-model.x");
  ::testing::internal::CaptureStderr();
  EXPECT_LT(missing.Load(), 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("model .\\Meshes\\missing-model.x: load failed (0x"), std::string::npos) << said;
  // With nothing loaded, FindFrame finds nothing, while Render and UpdateMatrices still return
  // S_OK.
  EXPECT_EQ(FindFrame(&missing, "parovoz"), nullptr);
  EXPECT_EQ(missing.Render(), S_OK);
  EXPECT_EQ(missing.UpdateMatrices(), S_OK);

  AnimatedModel shortPath;
  shortPath.path = "a";
  ::testing::internal::CaptureStderr();
  // A one-character path makes Load return E_FAIL; its error text is captured and dropped.
  EXPECT_EQ(shortPath.Load(), E_FAIL);
  ::testing::internal::GetCapturedStderr();
}

TEST_F(ModelLoad, TexturesAreSharedThroughTheCache) {
  const unsigned texels[2] = {0x00ffffffu, 0xffffffffu};
  models_test::WriteTga("Textures/halfclear.tga", 2, 1, texels);
  AnimatedModel first, second;
  ASSERT_EQ(Load(first, "alpha.x", models_test::kAlphaFrames), S_OK);
  ASSERT_EQ(Load(second, "alpha.x", models_test::kAlphaFrames), S_OK);
  IDirect3DTexture8* a = first.selectedRoot->FindNamedFrame("pCylinder2")->meshes->textures[0];
  IDirect3DTexture8* b = first.selectedRoot->FindNamedFrame("pcylinder2")->meshes->textures[0];
  IDirect3DTexture8* c = second.selectedRoot->FindNamedFrame("pCylinder2")->meshes->textures[0];
  EXPECT_NE(a, nullptr);
  // The two frames of one model and the same frame of a second model share one texture pointer,
  // which the cache keys by the resolved path.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_TRUE(TextureCache::Instance().Contains(ResolveResourcePath("halfclear.tga")));

  // A texture that cannot be loaded is cached as null.
  AnimatedModel broken;
  ASSERT_EQ(Load(broken, "broken.x", R"(xof 0303txt 0032
Frame F { Mesh { 3; 1.0; 0.0; 0.0;, 3.0; 0.0; 0.0;, 2.0; 3.0; 0.0;; 1; 3; 0, 1, 2;;
  MeshMaterialList { 1; 1; 0;; Material { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;;
    TextureFilename { "nosuchpicture.tga"; } } } } }
)"),
            S_OK);
  EXPECT_EQ(broken.selectedRoot->FindNamedFrame("F")->meshes->textures[0], nullptr);
  const std::string key = ResolveResourcePath("nosuchpicture.tga");
  EXPECT_TRUE(TextureCache::Instance().Contains(key));
  // A texture that fails to load still leaves an entry under its key, holding null.
  EXPECT_EQ(TextureCache::Instance().Get(key), nullptr);
}

}  // namespace
