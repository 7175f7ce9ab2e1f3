// The game's application object: construction, device check, start-up pictures, fixed device state, teardown.
#include "game/game_app.h"

#include <cstdio>

#include "framework/d3d_utilities.h"
#include "game/game_world.h"
#include "platform/d3d8/draw_settings.h"
#include "platform/win32/cursor.h"
#include "platform/win32/window.h"
#include "services/sound/sound_facade.h"
#include "services/ywindow.h"

namespace {

constexpr float kLoadingWidth = 640.0f;
constexpr float kLoadingHeight = 499.0f;
constexpr float kPi = 3.141592654f;

// The angles are handed unchanged to the D3DX rotation functions. When aboutXOnly is set, only
// pitch is used.
struct LightSetting {
  float ambient;
  // The rotation that turns (0, 0, -1) into the light's direction.
  bool aboutXOnly;
  float yaw, pitch, roll;
};

// The array position of each entry is also the device light slot it is set in.
const LightSetting kLights[3] = {
    {0.2f, true, 0.0f, -121.0f, 0.0f},
    {0.2f, false, -360.0f, -42.0f, 1.9f},
    {0.3f, false, -316.0f, 58.0f, 3.5f},
};

}  // namespace

GameApp::GameApp() {
  windowTitle = "Korvash";
  wantDepthBuffer = TRUE;
  showCursorFullscreen = TRUE;
  initialWidth = 640;
  initialHeight = 480;
  windowRecord = new YWindow();
}

// Deleting a null pointer does nothing, so this stays sound after ShutdownOnce has already freed
// and cleared windowRecord.
GameApp::~GameApp() {
  delete loadingPicture;
  for (ScreenSprite*& slide : slides) {
    delete slide;
    slide = nullptr;
  }
  delete windowRecord;
}

// E_FAIL is returned for any behaviour that includes hardware vertex processing. Every other
// behaviour is accepted, whatever the caps and format.
HRESULT GameApp::ValidateDevice(D3DCAPS8*, DWORD behaviorFlags, D3DFORMAT) {
  return (behaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) != 0 ? E_FAIL : S_OK;
}

HRESULT GameApp::InitOnce() {
  // The record can be null here once ShutdownOnce has run.
  if (windowRecord != nullptr) windowRecord->window = mainWindow;
  return S_OK;
}

HRESULT GameApp::OnLoopIteration() {
  const OptionsScreen* options = GameWorld::Instance()->menu.options;
  // Sound is updated only while the options screen exists and its music setting is 1.
  if (options != nullptr && options->music == 1) SoundUpdate();
  return S_OK;
}

HRESULT GameApp::CreateDeviceResources() {
  // The pictures are made once; a later device creation loads them again.
  if (loadingPicture == nullptr) loadingPicture = new ScreenSprite("loading.tga", kLoadingWidth, kLoadingHeight, 0, 0);
  loadingPicture->CreateDeviceResources(device);
  loadingPicture->RestoreDeviceResources();
  for (int i = 0; i < kSlideCount; ++i) {
    if (slides[i] == nullptr) {
      char name[16];
      // The names run from "load_0.tga" to "load_4.tga", which fit well within 16 bytes.
      std::snprintf(name, sizeof name, "load_%d.tga", i);
      slides[i] = new ScreenSprite(name, kLoadingWidth, kLoadingHeight, 0, 0);
    }
    slides[i]->CreateDeviceResources(device);
  }

  // The world is loaded only before the first UpdateFrame. A device created after that reloads the
  // pictures here but not the world.
  if (!started) {
    // Show the loading picture while the world loads.
    DrawFrame();
    // Presenting puts the loading picture on screen before the long load begins.
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // The draw settings of earlier runs get their GL code built now rather
    // than in the first frames of the ride.
    platform::d3d8::WarmUpDrawSettings(device, platform::d3d8::DrawSettingLog::DefaultPath());
    GameWorld::Instance()->CreateDeviceResources(device);
  }

  // Mode indices belong to one device's mode list, so they are searched again on each device
  // creation.
  FindCandidateModes();
  loadingPicture->ReleaseVolatileResources();
  return S_OK;
}

void GameApp::FindCandidateModes() {
  const CandidateModes modes = SearchCandidateModes(CurrentDevice());
  mode800x600x16 = modes.mode800x600x16;
  mode800x600x32 = modes.mode800x600x32;
  lastMode16 = modes.lastMode16;
  lastMode32 = modes.lastMode32;
}

HRESULT GameApp::RestoreDeviceResources() {
  D3DMATERIAL8 material;
  MakeMaterial(material, 1.0f, 1.0f, 1.0f, 1.0f);
  device->SetMaterial(&material);

  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);

  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);

  for (DWORD i = 0; i < 3; ++i) {
    const LightSetting& setting = kLights[i];
    // The light record is cleared on each pass, so no field of the previous light carries over.
    light = D3DLIGHT8{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = 1.0f;
    light.Ambient.r = light.Ambient.g = light.Ambient.b = setting.ambient;
    D3DXMATRIX rotation;
    if (setting.aboutXOnly) {
      D3DXMatrixRotationX(&rotation, setting.pitch);
    } else {
      D3DXMatrixRotationYawPitchRoll(&rotation, setting.yaw, setting.pitch, setting.roll);
    }
    const D3DXVECTOR3 forward(0.0f, 0.0f, -1.0f);
    D3DXVECTOR3 direction;
    D3DXVec3TransformCoord(&direction, &forward, &rotation);
    D3DXVec3Normalize(&direction, &direction);
    light.Direction = direction;
    // A failure stops the restore with E_FAIL, and the remaining lights are left unset.
    if (FAILED(device->SetLight(i, &light))) return E_FAIL;
    if (FAILED(device->LightEnable(i, TRUE))) return E_FAIL;
  }

  // These values are only stored in fog here. The colour is filled in per frame.
  fog.mode = D3DFOG_LINEAR;
  fog.start = 35.0f;
  fog.end = 90.0f;
  fog.density = 0.007f;

  const float width = static_cast<float>(backBufferDesc.Width);
  const float height = static_cast<float>(backBufferDesc.Height);
  // The aspect ratio falls back to 1 for a zero height, which avoids dividing by zero. An 800 x
  // 600 buffer gives 1.333. The vertical field is pi/7, about 25.7 degrees.
  D3DXMatrixPerspectiveFovLH(&projection, kPi / 7.0f, height > 0.0f ? width / height : 1.0f, 0.6f, 5000.0f);
  device->SetTransform(D3DTS_PROJECTION, &projection);

  // The world receives the back-buffer size after the projection is in place.
  GameWorld::Instance()->RestoreDeviceResources(device, width, height);
  return S_OK;
}

HRESULT GameApp::ReleaseVolatileResources() {
  GameWorld::Instance()->ReleaseVolatileResources();
  return S_OK;
}

HRESULT GameApp::DestroyDeviceResources() {
  GameWorld* world = GameWorld::Instance();
  // Every way out of the program passes here, so the table is kept at every exit.
  if (world->menu.topScores != nullptr) world->menu.topScores->Save();
  world->DestroyDeviceResources();
  for (ScreenSprite* slide : slides)
    if (slide != nullptr) slide->DestroyDeviceResources();
  // The loading picture's texture goes with the device too.
  if (loadingPicture != nullptr) loadingPicture->DestroyDeviceResources();
  return S_OK;
}

HRESULT GameApp::ShutdownOnce() {
  // The pointer is cleared so the destructor's delete does not free the record a second time.
  delete windowRecord;
  windowRecord = nullptr;
  return S_OK;
}

void GameApp::RecenterCursor() {
  RECT client{};
  GetClientRect(mainWindow, &client);
  // A 640 x 480 client area gives (320, 240), which is then turned into screen coordinates.
  // Setting the aim centre and the last cursor position to the same point makes the next movement
  // count from the centre.
  POINT centre{client.right / 2, client.bottom / 2};
  ClientToScreen(mainWindow, &centre);
  SetCursorPos(centre.x, centre.y);
  aimCentreX = static_cast<float>(centre.x);
  aimCentreY = static_cast<float>(centre.y);
  cursorScreenX = aimCentreX;
  cursorScreenY = aimCentreY;
}
