// Every generated model through the game's loaders (AnimatedModel, MeshContainerList, XMesh): the frames,
// containers, animations and key counts the game looks up, and the poses it relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "assets/animated_model.h"
#include "assets/mesh_container_list.h"
#include "assets/resource_path.h"
#include "assets/texture_cache.h"
#include "assets/xmesh.h"
#include "tests/support/data_folder.h"
#include "tests/datacheck/model_census.h"
#include "tests/support/memory_device.h"

namespace {

constexpr DWORD kRouteLoop = 432000;  // the route's length in ticks
constexpr DWORD kAppearance = 36720;  // a target's appearance animation
constexpr DWORD kBurst = 4320;        // the gun's firing animation

// The frames every target file holds: the game copies them from limon1.x into the others and ray-tests the body.
const std::vector<std::string> kTargetFrames = {"polySurface11", "polySurface8", "polySurface7",  "polySurface6",
                                                "polySurface5",  "polySurface1", "polySurface23", "nurbsCircle1"};
const std::vector<std::string> kTargetFiles = {"limon1.x", "limon2.x",  "limon3.x", "limon4.x",
                                               "limon5.x", "limon_l.x", "limon_r.x"};
const std::vector<std::string> kTrainFrames = {"parovoz", "one", "two", "three", "four"};

// Every mesh of the frame's subtree (children included, siblings not).
void ForEachMesh(ModelFrame* frame, const std::function<void(ModelFrame*, FrameMesh*)>& visit) {
  for (FrameMesh* m = frame->meshes; m; m = m->next) visit(frame, m);
  for (ModelFrame* c = frame->firstChild; c; c = c->sibling) ForEachMesh(c, visit);
}

std::vector<ModelFrame*> Animations(AnimatedModel& model) {
  std::vector<ModelFrame*> list;
  for (ModelFrame* f = model.roots ? model.roots->animationFrames : nullptr; f; f = f->nextAnimation) list.push_back(f);
  return list;
}

ModelFrame* AnimationOf(AnimatedModel& model, const std::string& frame) {
  for (ModelFrame* a : Animations(model))
    if (a->target && a->target->name == frame) return a;
  return nullptr;
}

// The last key time of every key array the animation carries.
std::vector<DWORD> ArrayEnds(const ModelFrame* a) {
  std::vector<DWORD> ends;
  if (!a->positionKeys.empty()) ends.push_back(a->positionKeys.back().time);
  if (!a->rotationKeys.empty()) ends.push_back(a->rotationKeys.back().time);
  if (!a->scaleKeys.empty()) ends.push_back(a->scaleKeys.back().time);
  if (!a->matrixKeys.empty()) ends.push_back(a->matrixKeys.back().time);
  return ends;
}

// The largest length of the matrix's three axes: how large the frame is drawn.
float AxisScale(const D3DXMATRIX& m) {
  float largest = 0;
  for (int r = 0; r < 3; ++r)
    largest = std::max(largest, std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]));
  return largest;
}

bool NearMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b, float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(a.m[r][c] - b.m[r][c]) > tolerance) return false;
  return true;
}

class GameModels : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string data = test_support::DataFolder();
    if (data.empty()) GTEST_SKIP() << test_support::kNoDataMessage;
    // The game opens ".\Meshes\name.x" and its textures from its data folder.
    folder_ = std::make_unique<test_support::WorkingDirectory>(data);
    ASSERT_TRUE(folder_->ok());
    device_ = new test_support::MemoryDevice();
  }
  void TearDown() override {
    TextureCache::Instance().ReleaseAll();
    if (device_) device_->Release();
  }

  std::unique_ptr<AnimatedModel> LoadModel(const std::string& file) {
    auto model = std::make_unique<AnimatedModel>(file, device_);
    EXPECT_EQ(model->Load(), S_OK) << file;
    return model;
  }

  void CheckAnimatedModel(const std::string& file);

  std::unique_ptr<test_support::WorkingDirectory> folder_;
  test_support::MemoryDevice* device_ = nullptr;
};

// Every material is drawn with a texture that loaded or with a visible colour.
void ExpectDrawableMaterials(const std::vector<D3DMATERIAL8>& materials,
                             const std::vector<IDirect3DTexture8*>& textures, DWORD count) {
  EXPECT_GE(count, 1u) << "no material: nothing is drawn";
  for (size_t i = 0; i < materials.size(); ++i) {
    const D3DCOLORVALUE& d = materials[i].Diffuse;
    const bool coloured = d.r + d.g + d.b > 0.01f;
    const bool textured = i < textures.size() && textures[i];
    EXPECT_TRUE(coloured || textured) << "material " << i << " is black and untextured";
  }
}

// Normals are there (without them only ambient light) and every face's material index is a material.
void ExpectDrawableMesh(ID3DXMesh* mesh, DWORD materialCount) {
  ASSERT_NE(mesh, nullptr);
  EXPECT_GT(mesh->GetNumFaces(), 0u);
  EXPECT_TRUE(mesh->GetFVF() & D3DFVF_NORMAL) << "no normals";
  DWORD* attributes = nullptr;
  ASSERT_EQ(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes), D3D_OK);
  DWORD bad = 0;
  for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) bad += attributes[f] >= materialCount;
  mesh->UnlockAttributeBuffer();
  EXPECT_EQ(bad, 0u) << "faces whose material index is past the material list";
}

// Loads one animated model and checks it whole; a fatal failure leaves only this file.
void GameModels::CheckAnimatedModel(const std::string& file) {
  SCOPED_TRACE(file);
  const datacheck::ModelCensus census = datacheck::TakeCensus("Meshes/" + file);
  ASSERT_TRUE(census.read) << "the .x reader refuses the file";
  auto model = LoadModel(file);
  ASSERT_NE(model->roots, nullptr);
  // An animation error drops the rest of its set without failing the load: every Animation must arrive,
  // aimed at a frame and carrying keys.
  const std::vector<ModelFrame*> animations = Animations(*model);
  EXPECT_EQ(static_cast<int>(animations.size()), census.animations) << "animations dropped while loading";
  for (ModelFrame* a : animations) {
    EXPECT_NE(a->target, nullptr) << "an animation without a frame";
    EXPECT_FALSE(ArrayEnds(a).empty()) << "an animation without keys";
  }
  int meshes = 0;
  ForEachMesh(model->roots->frame, [&](ModelFrame* frame, FrameMesh* mesh) {
    SCOPED_TRACE("frame " + frame->name);
    ++meshes;
    ExpectDrawableMaterials(mesh->materials, mesh->textures, mesh->materialCount);
    // A skinned mesh's blended copy is drawn by bone combination, not by material.
    if (!mesh->skinMesh) ExpectDrawableMesh(mesh->mesh, mesh->materialCount);
    EXPECT_LE(mesh->maxFaceInfluences, 4u) << "more bones per face than vertex blending offers";
  });
  if (file != "camera.x") {
    EXPECT_GT(meshes, 0);
  }
  // Every texture the file names is a file the game finds (never the ".dds" stand-in) and loaded.
  for (const std::string& name : census.textures) {
    const std::string path = ResolveResourcePath(name);
    EXPECT_EQ(path.find(".dds"), std::string::npos) << name << " is missing";
    EXPECT_NE(TextureCache::Instance().Get(path), nullptr) << name << " did not load";
  }
}

TEST_F(GameModels, AnimatedModelsLoadWholeWithDrawableMeshesAndTheirTextures) {
  for (const std::string file : {"camera.x", "parovoz.x", "pulemet_a.x", "pulemet.x", "stay.x", "fish.x", "samolet.x",
                                 "limon1.x", "limon2.x", "limon3.x", "limon4.x", "limon5.x", "limon_l.x", "limon_r.x"})
    CheckAnimatedModel(file);
}

TEST_F(GameModels, StaticMeshesHaveTheBoundsTheGameRelies) {
  struct Case {
    const char* file;
    D3DXVECTOR3 centre;
    float centreTolerance, radiusLow, radiusHigh;
    bool byBox;  // measured by the bounding box rather than the game's bounding sphere
  };
  // The sky surrounds the playfield: its box, and the bounding sphere the loader computes from its vertices
  // (a vertex repeated at the poles or along a seam pulls that centre away), are centred on it. The left
  // bullet's bounding sphere gives every bullet's ray: its centre sets the direction and reach, its radius
  // the step.
  const Case cases[] = {
      {"nebo.x", {0, 400, 0}, 5.0f, 650.0f, 750.0f, true},
      {"nebo.x", {0, 400, 0}, 0.5f, 690.0f, 710.0f, false},
      {"patron_l.x", {-0.19f, -0.328f, -4.35f}, 0.05f, 0.08f, 0.12f, false},
      {"patron_r.x", {0.19f, -0.328f, -4.35f}, 0.05f, 0.08f, 0.12f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    XMesh mesh;
    ASSERT_EQ(mesh.Load(device_, c.file), D3D_OK);
    ExpectDrawableMaterials(mesh.materials, mesh.textures, mesh.materialCount);
    ExpectDrawableMesh(mesh.mesh, mesh.materialCount);
    D3DXVECTOR3 centre = mesh.centre;
    float radius = mesh.radius;
    if (c.byBox) {
      centre = (mesh.boxMin + mesh.boxMax) * 0.5f;
      radius = std::min({mesh.boxMax.x - centre.x, mesh.boxMax.y - centre.y, mesh.boxMax.z - centre.z});
    }
    EXPECT_NEAR(centre.x, c.centre.x, c.centreTolerance);
    EXPECT_NEAR(centre.y, c.centre.y, c.centreTolerance);
    EXPECT_NEAR(centre.z, c.centre.z, c.centreTolerance);
    EXPECT_GE(radius, c.radiusLow);
    EXPECT_LE(radius, c.radiusHigh);
    mesh.DestroyDeviceResources();
  }
  XMesh bullet;
  ASSERT_EQ(bullet.Load(device_, "patron_l.x"), D3D_OK);
  const D3DXVECTOR3 c = bullet.centre;
  const float length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
  ASSERT_GT(length, 0.0f) << "a bullet centred on the eye never hits";
  EXPECT_LT(std::acos(-c.z / length) * 180.0f / 3.14159265f, 6.0f) << "the bullet ray leans off the sight line";
  EXPECT_GE(25.0f * bullet.radius * length, 10.0f) << "bullets pass through the train between frames";
  bullet.DestroyDeviceResources();
}

TEST_F(GameModels, TheSceneryListHasItsFourSurfacesFirstInWorldSpace) {
  MeshContainerList scenery;
  ASSERT_EQ(scenery.Load(device_, "stay.x"), D3D_OK);
  ASSERT_GE(scenery.Count(), 4u);
  const char* names[] = {"most_1", "most_2", "zemlia", "reka"};
  D3DXMATRIX mirror;
  D3DXMatrixScaling(&mirror, 1, -1, 1);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    const MeshContainer* c = scenery.Container(i);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name.value_or("(none)"), names[i]) << "container " << i;
    ExpectDrawableMaterials(c->materials, c->textures, c->materialCount);
    ExpectDrawableMesh(c->mesh, c->materialCount);
    // The bullet test and the game-over ray undo only the mirror: the frame matrix must be the identity.
    EXPECT_TRUE(NearMatrix(c->world, mirror, 1e-5f)) << "container " << i << " is not in world coordinates";
  }
  // Bullets ricochet off the ground only within its bounding sphere, which must cover the playfield.
  EXPECT_GT(scenery.Container(2)->radius + 0.5f, 575.0f);
  scenery.DestroyDeviceResources();
}

TEST_F(GameModels, FramesTheGameLooksUpAreWhereItLooks) {
  const std::map<std::string, std::vector<std::string>> lookedUp = {
      {"camera.x", {"camera"}},
      {"parovoz.x", {"parovoz", "one", "two", "three", "four", "route"}},
      {"pulemet_a.x", {"pulemet"}},
      {"stay.x", {"most_1", "most_2", "zemlia", "reka", "vodopad", "vodopad1"}},
  };
  for (const auto& [file, frames] : lookedUp) {
    SCOPED_TRACE(file);
    auto model = LoadModel(file);
    for (const std::string& name : frames) EXPECT_NE(FindFrame(model.get(), name.c_str()), nullptr) << name;
  }
  // The camera and the train's five bodies are top-level frames.
  const std::map<std::string, std::vector<std::string>> topLevel = {{"camera.x", {"camera"}},
                                                                    {"parovoz.x", kTrainFrames}};
  for (const auto& [file, frames] : topLevel) {
    SCOPED_TRACE(file);
    auto model = LoadModel(file);
    ASSERT_NE(model->roots, nullptr);
    for (const std::string& name : frames) {
      bool found = false;
      for (ModelFrame* f = model->roots->frame->firstChild; f; f = f->sibling) found |= f->name == name;
      EXPECT_TRUE(found) << name << " is not a top-level frame";
    }
  }
  // Ray-tested frames: the first mesh of the chain is the one tested; it must be the frame's only mesh, unskinned.
  std::vector<std::pair<std::string, std::string>> rayTested;
  for (const std::string& name : kTrainFrames) rayTested.push_back({"parovoz.x", name});
  for (const std::string& file : kTargetFiles) rayTested.push_back({file, "polySurface23"});
  for (const auto& [file, frame] : rayTested) {
    SCOPED_TRACE(file + " " + frame);
    auto model = LoadModel(file);
    ModelFrame* f = FindFrame(model.get(), frame.c_str());
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->meshes, nullptr) << "nothing to hit";
    EXPECT_EQ(f->meshes->next, nullptr) << "more than one mesh";
    EXPECT_EQ(f->meshes->skinMesh, nullptr) << "a skinned hit mesh";
    EXPECT_NE(f->meshes->mesh, nullptr);
  }
  // The frames copied between the targets are in every target file.
  for (const std::string& file : kTargetFiles) {
    SCOPED_TRACE(file);
    auto model = LoadModel(file);
    for (const std::string& name : kTargetFrames) EXPECT_NE(FindFrame(model.get(), name.c_str()), nullptr) << name;
  }
}

TEST_F(GameModels, TheRouteCounterAndTheRouteSyncedKeys) {
  auto train = LoadModel("parovoz.x");
  const std::vector<ModelFrame*> animations = Animations(*train);
  ASSERT_FALSE(animations.empty());
  // The game reads the route position from the last Animation of the file, the first in the model's list.
  ModelFrame* counter = animations.front();
  ASSERT_NE(counter->target, nullptr);
  EXPECT_EQ(counter->target->name, "route");
  EXPECT_EQ(counter->target->meshes, nullptr) << "the counter's frame is drawn";
  ASSERT_EQ(counter->scaleKeys.size(), 2001u);
  for (size_t k = 0; k < counter->scaleKeys.size(); ++k)
    ASSERT_EQ(counter->scaleKeys[k].time, 216 * k) << "scale key " << k;
  // Each body follows the route with position and rotation keys that end with it.
  for (const std::string& name : kTrainFrames) {
    SCOPED_TRACE(name);
    const ModelFrame* a = AnimationOf(*train, name);
    ASSERT_NE(a, nullptr) << "no animation";
    EXPECT_FALSE(a->positionKeys.empty());
    EXPECT_FALSE(a->rotationKeys.empty());
    for (DWORD end : ArrayEnds(a)) EXPECT_EQ(end, kRouteLoop);
  }
  auto camera = LoadModel("camera.x");
  const ModelFrame* eye = AnimationOf(*camera, "camera");
  ASSERT_NE(eye, nullptr);
  EXPECT_FALSE(eye->positionKeys.empty());
  for (DWORD end : ArrayEnds(eye)) EXPECT_EQ(end, kRouteLoop);

  // A new game rewinds the route and advances it 90 s: it starts at route position 1.
  for (float advance : {90.0f, 180.0f}) {
    train->ResetAnimationTime();
    train->AdvanceAnimation(advance);
    EXPECT_EQ(counter->scaleKeyIndex, 1u) << "after " << advance << " s";
  }
  // Midway the position counts on: u / 216 + 1.
  train->SetAnimationTime(216.0f * 700 + 100);
  EXPECT_EQ(counter->scaleKeyIndex, 701u);
}

TEST_F(GameModels, TheCameraRidesTheTrackAboveTheGroundInsideTheSky) {
  auto camera = LoadModel("camera.x");
  ModelFrame* eyeFrame = FindFrame(camera.get(), "camera");
  ASSERT_NE(eyeFrame, nullptr);
  MeshContainerList scenery;
  ASSERT_EQ(scenery.Load(device_, "stay.x"), D3D_OK);
  ASSERT_GE(scenery.Count(), 4u);
  ID3DXMesh* ground = scenery.Container(2)->mesh;
  ASSERT_NE(ground, nullptr);
  XMesh sky;
  ASSERT_EQ(sky.Load(device_, "nebo.x"), D3D_OK);
  const D3DXVECTOR3 skyCentre = (sky.boxMin + sky.boxMax) * 0.5f;
  const float skyRadius =
      std::min({sky.boxMax.x - skyCentre.x, sky.boxMax.y - skyCentre.y, sky.boxMax.z - skyCentre.z});
  for (DWORD u = 0; u < kRouteLoop; u += 2160) {
    SCOPED_TRACE("route tick " + std::to_string(u));
    camera->SetAnimationTime(static_cast<float>(u));
    camera->UpdateMatrices();
    const D3DXMATRIX& c = eyeFrame->combinedMatrix;
    const D3DXVECTOR3 eye(c._41, c._42, c._43), forward(-c._31, -c._32, -c._33);
    // The eye rides 5.5 above the rail (y 400) along x = 0, 250 - u / 864.
    ASSERT_NEAR(eye.x, 0.0f, 0.01f);
    ASSERT_NEAR(eye.y, 405.5f, 0.01f);
    ASSERT_NEAR(eye.z, 250.0f - static_cast<float>(u) / 864.0f, 0.05f);
    // Its sight line passes the world's vertical axis (else the view rolls), looking ahead along -z.
    const float horizontal = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    ASSERT_GT(horizontal, 0.9f);
    EXPECT_LT(std::fabs(eye.x * forward.z - eye.z * forward.x) / horizontal, 7.0f);
    EXPECT_LT(forward.z, 0.0f);
    // The ground is below it (the game-over ray comes up from beneath; over the bridges it is the river bed),
    // and the sky far around it.
    BOOL hit = FALSE;
    float distance = 0;
    const D3DXVECTOR3 down(0, -1, 0);
    D3DXIntersect(ground, &eye, &down, &hit, nullptr, nullptr, nullptr, &distance, nullptr, nullptr);
    EXPECT_TRUE(hit) << "no ground under the camera";
    if (hit) {
      EXPECT_LT(distance, 25.0f);
    }
    const D3DXVECTOR3 fromSky = eye - skyCentre;
    EXPECT_LT(D3DXVec3Length(&fromSky), skyRadius - 100.0f) << "the camera comes near the sky";
  }
  sky.DestroyDeviceResources();
  scenery.DestroyDeviceResources();
}

TEST_F(GameModels, TargetsAppearFromAndVanishIntoNothing) {
  for (const std::string file : {"limon1.x", "limon_l.x", "limon_r.x"}) {
    SCOPED_TRACE(file);
    auto model = LoadModel(file);
    const std::vector<ModelFrame*> animations = Animations(*model);
    ASSERT_FALSE(animations.empty());
    for (ModelFrame* a : animations)
      for (DWORD end : ArrayEnds(a)) EXPECT_EQ(end, kAppearance) << a->target->name;
    // Invisible at the start and the end (every drawn frame shrunk to a speck), full size while taunting.
    const struct {
      float ticks;
      bool shown;
    } poses[] = {{0, false}, {kAppearance - 1.0f, false}, {12000, true}};
    for (const auto& pose : poses) {
      model->SetAnimationTime(pose.ticks);
      model->UpdateMatrices();
      float largest = 0;
      ForEachMesh(model->roots->frame, [&](ModelFrame* frame, FrameMesh*) {
        largest = std::max(largest, AxisScale(frame->combinedMatrix));
      });
      if (pose.shown) {
        EXPECT_GT(largest, 0.5f) << "at " << pose.ticks;
      } else {
        EXPECT_LT(largest, 0.05f) << "at " << pose.ticks;
      }
    }
  }
}

TEST_F(GameModels, TargetsThrowFromTheirHandsReachingTowardTheGun) {
  // The throw points sit in the arms' frame; at each throw (the first with the type 0 point, the second with
  // type 1) the pip starts at the hand reaching forward, well in front of the body, which faces +z, and within
  // the figure's width. The figure's +x shows on the viewer's right: the type 0 point is the viewer's left hand
  // and throws from the left side, leading the other hand; type 1 is the right hand on the right side.
  const D3DXVECTOR3 left(-0.29f, 0.35f, 1.205f), right(0.29f, 0.35f, 1.205f);
  const struct {
    float ticks;
    D3DXVECTOR3 point, other;
    float side;
  } throws[] = {{24349, left, right, -1.0f}, {25078, right, left, 1.0f}};
  for (const std::string file : {"limon1.x", "limon_l.x", "limon_r.x"}) {
    SCOPED_TRACE(file);
    auto model = LoadModel(file);
    ModelFrame* arms = FindFrame(model.get(), "nurbsCircle1");
    ASSERT_NE(arms, nullptr);
    for (const auto& t : throws) {
      model->SetAnimationTime(t.ticks);
      model->UpdateMatrices();
      D3DXVECTOR3 at, other;
      D3DXVec3TransformCoord(&at, &t.point, &arms->combinedMatrix);
      D3DXVec3TransformCoord(&other, &t.other, &arms->combinedMatrix);
      EXPECT_GT(at.z, 0.4f) << "at " << t.ticks << " the pip starts inside or behind the body";
      EXPECT_GT(at.y, 0.1f) << "at " << t.ticks;
      EXPECT_LT(at.y, 1.6f) << "at " << t.ticks;
      EXPECT_LT(std::fabs(at.x), 0.6f) << "at " << t.ticks;
      EXPECT_GT(at.x * t.side, 0.05f) << "at " << t.ticks << " the throwing hand is on the other side of the body";
      EXPECT_GT(at.z, other.z) << "at " << t.ticks << " the throwing hand does not lead";
    }
  }
}

TEST_F(GameModels, TheGunRestsInItsFilePoseAndFiresWithinItsBurst) {
  auto gun = LoadModel("pulemet_a.x");
  const std::vector<ModelFrame*> animations = Animations(*gun);
  ASSERT_FALSE(animations.empty()) << "no firing animation";
  for (ModelFrame* a : animations)
    for (DWORD end : ArrayEnds(a)) EXPECT_EQ(end, kBurst) << a->target->name;
  // The gun is drawn before any burst in its file pose, so the pose at 0 must equal it.
  gun->SetAnimationTime(0);
  for (ModelFrame* a : animations)
    EXPECT_TRUE(NearMatrix(a->target->localMatrix, a->target->fileMatrix, 1e-3f)) << a->target->name;
  // "pulemet" itself stays put: its matrix carries the crosshair, muzzles and sound point.
  ModelFrame* reference = FindFrame(gun.get(), "pulemet");
  ASSERT_NE(reference, nullptr);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_TRUE(NearMatrix(reference->fileMatrix, identity, 1e-5f));
  EXPECT_EQ(AnimationOf(*gun, "pulemet"), nullptr) << "the reference frame moves";
}

TEST_F(GameModels, NamesAsTheGameSpellsThemResolveToExistingFiles) {
  // The game's own spellings: capitals and directory parts are folded by the resolver, "a00" names go to the
  // sprite folder, and a missing ".tga" would silently become a ".dds".
  for (const char* name :
       {"camera.x",  "parovoz.x",  "pulemet_a.x",     "pulemet.x",       "patron_l.x",      "patron_r.x",
        "nebo.x",    "stay.x",     "fish.x",          "samolet.x",       "limon1.x",        "limon5.x",
        "limon_l.x", "limon_r.x",  "Logo.tga",        "Copyright_1.tga", "start game#.tga", "game over.tga",
        "menu1.tga", "kursor.tga", "top_scores_.tga", "0.tga",           "p0000.tga",       "f0012.tga",
        "a0001.tga", "a0045.tga",  "pulia.tga",       "pricel.tga",      "smoke.bmp"}) {
    std::string path = ResolveResourcePath(name);
    EXPECT_EQ(path.find(".dds"), std::string::npos) << name;
    std::replace(path.begin(), path.end(), '\\', '/');
    // Exactly as resolved, without relying on a case-insensitive lookup.
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << name << " -> " << path;
  }
}

}  // namespace
