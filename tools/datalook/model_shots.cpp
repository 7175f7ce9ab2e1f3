// Draws the generated models as the game places them: the world mirrored in y, culling clockwise, ambient
// light with two lights from above, linear fog; the scenery list's surfaces, the scenery model's other frames
// blended, the train, the gun and aircraft in the camera's space, and the targets.
#include "tools/datalook/model_shots.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "assets/animated_model.h"
#include "assets/mesh_container_list.h"
#include "assets/xmesh.h"
#include "platform/d3dx/d3dx_math.h"
#include "tools/datalook/png_writer.h"

namespace datalook {
namespace {

constexpr float kTicksPerUnit = 864.0f;  // route ticks per unit along the track
constexpr DWORD kFogColour = 0xFF7CDCFFu;

DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

D3DXMATRIX MirrorY() {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, 1, -1, 1);
  return m;
}

D3DXVECTOR3 Mirrored(D3DXVECTOR3 v) { return {v.x, -v.y, v.z}; }

// Every model a view may draw, loaded once.
struct Models {
  std::unique_ptr<AnimatedModel> camera, train, gun, scenery, aircraft;
  std::vector<std::unique_ptr<AnimatedModel>> targets;  // limon1..5, limon_l, limon_r
  MeshContainerList surfaces;
  XMesh sky;
  bool ok = true;

  std::unique_ptr<AnimatedModel> Load(IDirect3DDevice8* device, const char* file) {
    auto model = std::make_unique<AnimatedModel>(file, device);
    if (FAILED(model->Load())) {
      std::fprintf(stderr, "datalook: %s did not load\n", file);
      ok = false;
    }
    return model;
  }
};

class Renderer {
 public:
  Renderer(IDirect3DDevice8* device, int width, int height) : device_(device), width_(width), height_(height) {}

  void Begin(bool fog) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kFogColour, 1.0f, 0);
    device_->BeginScene();
    D3DXMATRIX projection;
    // The game's view spans about 16 degrees either side and 12.85 above and below.
    D3DXMatrixPerspectiveFovLH(&projection, 2.0f * 12.85f * 3.14159265f / 180.0f, float(width_) / float(height_), 0.6f,
                               1500.0f);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetRenderState(D3DRS_ZENABLE, TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_AMBIENT, 0xFFB3B3B3u);
    device_->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    device_->SetRenderState(D3DRS_FOGENABLE, fog ? TRUE : FALSE);
    device_->SetRenderState(D3DRS_FOGCOLOR, kFogColour);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device_->SetRenderState(D3DRS_FOGSTART, FloatBits(35.0f));
    device_->SetRenderState(D3DRS_FOGEND, FloatBits(90.0f));
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    // Two lights from above; "down" in the file is +y in the mirrored world.
    const D3DXVECTOR3 directions[2] = {{0.35f, 1.0f, 0.45f}, {-0.5f, 1.0f, -0.3f}};
    for (DWORD i = 0; i < 2; ++i) {
      D3DLIGHT8 light{};
      light.Type = D3DLIGHT_DIRECTIONAL;
      light.Diffuse = {0.5f, 0.5f, 0.48f, 1.0f};
      D3DXVECTOR3 d;
      D3DXVec3Normalize(&d, &directions[i]);
      light.Direction = {d.x, d.y, d.z};
      device_->SetLight(i, &light);
      device_->LightEnable(i, TRUE);
    }
    Opaque();
  }

  // The view of an eye at `eye` looking at `at` with `up`, all in world (mirrored) coordinates.
  void LookAt(D3DXVECTOR3 eye, D3DXVECTOR3 at, D3DXVECTOR3 up) {
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    device_->SetTransform(D3DTS_VIEW, &view);
  }

  void Opaque() {
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  }
  void Blended(bool alphaTest) {
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest ? TRUE : FALSE);
    device_->SetRenderState(D3DRS_ALPHAREF, 7);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  }

  // Ends the scene and writes what it drew to `path`.
  bool End(const std::string& path) {
    device_->EndScene();
    IDirect3DSurface8* surface = nullptr;
    bool written = false;
    if (SUCCEEDED(device_->CreateImageSurface(width_, height_, D3DFMT_A8R8G8B8, &surface)) &&
        SUCCEEDED(device_->GetFrontBuffer(surface))) {
      D3DLOCKED_RECT locked{};
      if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
        for (int y = 0; y < height_; ++y)
          for (int x = 0; x < width_; ++x) {
            DWORD p;
            std::memcpy(&p, static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch + x * 4, 4);
            uint8_t* d = &rgb[(static_cast<size_t>(y) * width_ + x) * 3];
            d[0] = static_cast<uint8_t>(p >> 16);
            d[1] = static_cast<uint8_t>(p >> 8);
            d[2] = static_cast<uint8_t>(p);
          }
        surface->UnlockRect();
        written = WritePng(path, width_, height_, rgb);
      }
    }
    if (surface) surface->Release();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    if (!written) std::fprintf(stderr, "datalook: cannot write %s\n", path.c_str());
    return written;
  }

  IDirect3DDevice8* device() { return device_; }

 private:
  IDirect3DDevice8* device_;
  int width_, height_;
};

// The world: sky, the scenery list's ground and bridges, the scenery model's other frames, the water, the train.
void DrawWorld(Renderer& r, Models& m, float routeTicks, float sceneryTicks) {
  IDirect3DDevice8* device = r.device();
  const D3DXMATRIX mirror = MirrorY();
  device->SetTransform(D3DTS_WORLD, &mirror);
  m.sky.Render(device);
  for (size_t i = 0; i < 3; ++i) m.surfaces.Draw(device, i);
  m.train->translation = mirror;
  m.train->SetAnimationTime(routeTicks);
  m.train->Render();
  r.Blended(true);
  m.scenery->translation = mirror;
  m.scenery->SetAnimationTime(sceneryTicks);
  for (const char* listed : {"most_1", "most_2", "zemlia", "reka"})
    if (ModelFrame* f = FindFrame(m.scenery.get(), listed)) f->visible = 0;
  m.scenery->RenderVisibleFrames();
  r.Blended(false);
  m.surfaces.Draw(device, 3);
  r.Opaque();
}

// A view from the train's camera at route time `ticks`, with the gun (and the aircraft at `aircraftTicks`,
// when not negative) in the camera's space.
bool RouteView(Renderer& r, Models& m, float ticks, float aircraftTicks, const std::string& path) {
  r.Begin(true);
  m.camera->translation = MirrorY();
  m.camera->SetAnimationTime(ticks);
  m.camera->UpdateMatrices();
  ModelFrame* eyeFrame = FindFrame(m.camera.get(), "camera");
  if (!eyeFrame) return false;
  const D3DXMATRIX& c = eyeFrame->combinedMatrix;
  D3DXVECTOR3 eye, ahead, up;
  const D3DXVECTOR3 origin(0, 0, 0), forward(0, 0, -1), upward(0, 1, 0);
  D3DXVec3TransformCoord(&eye, &origin, &c);
  D3DXVec3TransformCoord(&ahead, &forward, &c);
  D3DXVec3TransformNormal(&up, &upward, &c);
  r.LookAt(eye, ahead, up);
  DrawWorld(r, m, ticks, ticks);
  m.gun->translation = c;
  m.gun->SetAnimationTime(0);
  r.device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  m.gun->Render();
  if (aircraftTicks >= 0) {
    m.aircraft->translation = c;
    m.aircraft->SetAnimationTime(aircraftTicks);
    m.aircraft->Render();
  }
  return r.End(path);
}

// A view from a free eye in file coordinates, in fog as the game draws or, for views from afar, without.
bool FreeView(Renderer& r, Models& m, D3DXVECTOR3 eye, D3DXVECTOR3 at, float routeTicks, float sceneryTicks,
              const std::string& path, bool fog = true) {
  r.Begin(fog);
  r.LookAt(Mirrored(eye), Mirrored(at), {0, -1, 0});
  DrawWorld(r, m, routeTicks, sceneryTicks);
  return r.End(path);
}

// When the aircraft is nearest the middle of the view, in its 30-s loop.
float AircraftInView(AnimatedModel& aircraft) {
  float best = -1, bestDistance = 1e9f;
  for (float t = 0; t < 30 * 4800; t += 240) {
    aircraft.SetAnimationTime(t);
    aircraft.UpdateMatrices();
    if (!aircraft.roots || !aircraft.roots->frame || !aircraft.roots->frame->firstChild) break;
    const D3DXMATRIX& m = aircraft.roots->frame->firstChild->combinedMatrix;
    if (m._43 > -20) continue;  // behind or beside the eye
    const float off = std::fabs(m._41) + std::fabs(m._42 - 3.0f);
    if (off < bestDistance) bestDistance = off, best = t;
  }
  return best;
}

// The targets side by side on a plain background: limon1 through its appearance, then every target file.
bool TargetView(Renderer& r, Models& m, const std::string& path) {
  r.Begin(false);
  r.LookAt(Mirrored({0, 8.0f, 19.0f}), Mirrored({0, 0.3f, -0.3f}), {0, -1, 0});
  const float poses[] = {1200, 12000, 22000, 24349, 25078, 34000};
  // Front row: limon1's poses; back row: every target file in its taunting pose.
  for (int i = 0; i < 6; ++i) {
    AnimatedModel& t = *m.targets[0];
    D3DXMATRIX place, mirror = MirrorY();
    D3DXMatrixTranslation(&place, -5.0f + 2.0f * float(i), 0, 2.0f);
    D3DXMatrixMultiply(&t.translation, &place, &mirror);
    t.SetAnimationTime(poses[i]);
    t.Render();
  }
  for (size_t i = 0; i < m.targets.size(); ++i) {
    AnimatedModel& t = *m.targets[i];
    D3DXMATRIX place, mirror = MirrorY();
    D3DXMatrixTranslation(&place, -6.0f + 2.0f * float(i), 0, -2.5f);
    D3DXMatrixMultiply(&t.translation, &place, &mirror);
    t.SetAnimationTime(12000);
    t.Render();
  }
  return r.End(path);
}

}  // namespace

int WriteModelShots(IDirect3DDevice8* device, int width, int height, const std::string& folder) {
  Models m;
  m.camera = m.Load(device, "camera.x");
  m.train = m.Load(device, "parovoz.x");
  m.gun = m.Load(device, "pulemet_a.x");
  m.scenery = m.Load(device, "stay.x");
  m.aircraft = m.Load(device, "samolet.x");
  for (const char* file : {"limon1.x", "limon2.x", "limon3.x", "limon4.x", "limon5.x", "limon_l.x", "limon_r.x"})
    m.targets.push_back(m.Load(device, file));
  if (FAILED(m.surfaces.Load(device, "stay.x")) || m.surfaces.Count() < 4) {
    std::fprintf(stderr, "datalook: stay.x did not load as a mesh list\n");
    m.ok = false;
  }
  if (FAILED(m.sky.Load(device, "nebo.x"))) {
    std::fprintf(stderr, "datalook: nebo.x did not load\n");
    m.ok = false;
  }
  if (!m.ok) return 1;

  Renderer r(device, width, height);
  int failed = 0;
  // Along the route, by the eye's distance along the track (the eye rides 30 units behind the locomotive).
  const struct {
    const char* name;
    float eyeAt;
  } stops[] = {{"route_1_meadow", 12},   {"route_2_first_bridge", 22},   {"route_3_river", 70},
               {"route_4_cutting", 150}, {"route_5_second_bridge", 172}, {"route_6_forest", 250},
               {"route_7_quarry", 360}};
  for (const auto& stop : stops)
    failed += !RouteView(r, m, (stop.eyeAt + 30.0f) * kTicksPerUnit, -1, folder + "/" + stop.name + ".png");
  // The train crossing the first bridge, seen from the river bank on its left.
  failed += !FreeView(r, m, {-26, 404, 166}, {0, 401, 178}, 52.0f * kTicksPerUnit, 0, folder + "/train_on_bridge.png");
  // The locomotive and first van side on, in the meadow.
  failed += !FreeView(r, m, {-15, 403, 199}, {0, 401.5f, 201.5f}, 20.0f * kTicksPerUnit, 0, folder + "/locomotive.png");
  // The locomotive from ahead, coming off the meadow.
  failed += !FreeView(r, m, {-5, 402.5f, 160}, {0, 401.5f, 185}, 40000, 0, folder + "/locomotive_front.png");
  // The whole valley from the air, without fog.
  failed += !FreeView(r, m, {-120, 520, 330}, {0, 400, 60}, 150000, 0, folder + "/valley_from_above.png", false);
  // The waterfall from the track by the pool, at two moments of its flow.
  failed += !FreeView(r, m, {-3, 405, 62}, {11, 402, 37}, 0, 0, folder + "/waterfall_a.png");
  failed += !FreeView(r, m, {-3, 405, 62}, {11, 402, 37}, 0, 4800, folder + "/waterfall_b.png");
  // The aircraft crossing the view, with the gun.
  const float aircraft = AircraftInView(*m.aircraft);
  if (aircraft >= 0)
    failed += !RouteView(r, m, 60.0f * kTicksPerUnit, aircraft, folder + "/aircraft.png");
  else
    ++failed, std::fprintf(stderr, "datalook: the aircraft never crosses the view\n");
  failed += !TargetView(r, m, folder + "/targets.png");
  return failed;
}

}  // namespace datalook
