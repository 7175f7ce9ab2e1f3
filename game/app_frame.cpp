// The game's frame: sound start and intro slides, display requests, mouse aim, the fog colour and the world's passes.
#include <algorithm>
#include <cstring>

#include "game/game_app.h"
#include "game/game_world.h"
#include "platform/win32/window.h"
#include "services/sound/sound_facade.h"

namespace {

constexpr float kAimScaleX = -0.022f;  // degrees per screen pixel
constexpr float kAimScaleY = -0.0165f;
constexpr float kAimGain = 4.0f;
constexpr float kAimLimit = 30.0f;  // degrees either side
constexpr float kDegreesToRadians = 3.14f / 180.0f;
constexpr int kLastSlide = GameApp::kSlideCount - 1;
constexpr D3DCOLOR kClearColour = 0xFF5987B3;

DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

bool SceneStopped(const GameWorld& world) { return world.scene == nullptr || world.scene->stopped; }

}  // namespace

void GameApp::UpdateAim() {
  GameWorld* world = GameWorld::Instance();
  if (!world->aimInitialised) {
    // Every game starts aimed straight ahead: its first update measures from
    // where the cursor is held, whatever the last game's aim was.
    aimCentreX = cursorScreenX;
    aimCentreY = cursorScreenY;
    world->aimInitialised = 1;
    pitch = 0.0f;
    yaw = 0.0f;
    D3DXMatrixIdentity(&yawMatrix);
    D3DXMatrixIdentity(&aimMatrix);
  }
  float dx = cursorScreenX - aimCentreX;
  float dy = cursorScreenY - aimCentreY;
  if (dx != 0.0f || dy != 0.0f) {
    dx *= kAimScaleX;
    dy *= kAimScaleY;
    const OptionsScreen* options = world->menu.options;
    if (options != nullptr && options->invertMouse == 1) dy = -dy;
    dx *= kAimGain;
    dy *= kAimGain;
    yaw = std::clamp(yaw + dx, -kAimLimit, kAimLimit);
    pitch = std::clamp(pitch + dy, -kAimLimit, kAimLimit);
    D3DXMatrixRotationY(&yawMatrix, yaw * kDegreesToRadians);
    D3DXMATRIX pitchMatrix;
    D3DXMatrixRotationX(&pitchMatrix, pitch * kDegreesToRadians);
    D3DXMatrixMultiply(&aimMatrix, &yawMatrix, &pitchMatrix);
  }
  RecenterCursor();
  mouseMoved = 0;
}

HRESULT GameApp::UpdateFrame() {
  GameWorld* world = GameWorld::Instance();
  if (started && !slideshowActive) {
    OptionsScreen* options = world->menu.options;
    if (options != nullptr) {
      if (options->fullscreenChanged) {
        options->fullscreenChanged = 0;
        SwitchFullscreen();
        if (DeviceGone()) return E_FAIL;
      }
      if (options->displayModeChanged) {
        options->displayModeChanged = 0;
        DeviceRecord& current = CurrentDevice();
        const int chosen = options->lowResolution ? (options->colorDepth32 ? mode800x600x32 : mode800x600x16)
                                                  : (options->colorDepth32 ? lastMode32 : lastMode16);
        if (chosen >= 0 && static_cast<UINT>(chosen) < current.modeCount)
          current.currentMode = static_cast<UINT>(chosen);
        PromptDeviceChange();
        // An exit box closed the program inside the switch: nothing may touch the device now.
        if (DeviceGone()) return E_FAIL;
        if (options->fullscreen == 1) {
          SwitchFullscreen();
          if (DeviceGone()) return E_FAIL;
        }
      }
    }

    const bool frozen = SceneStopped(*world) || world->paused;
    const bool away = focusAway != 0;
    if (frozen || away || focusReturned) {
      // Movement made while stopped, paused or away in another window is dropped.
      cursorScreenX = aimCentreX;
      cursorScreenY = aimCentreY;
    }
    if (focusReturned && !away) {
      // Back from another window the pointer is wherever the player left it:
      // put it at the aim centre, so the next movement starts from there.
      focusReturned = 0;
      if (!frozen) RecenterCursor();
    }
    if (mouseMoved == 1 && !frozen && !away) UpdateAim();

    RECT client{};
    GetClientRect(mainWindow, &client);
    world->Update(device, aimMatrix, frameDelta, appTime, static_cast<float>(client.right));
  }

  if (!started) {
    SoundInit();
    started = 1;
    slideshowActive = 1;
    // The value slideClock reaches in this frame's advance: the first slide's time starts now.
    lastSlideSwitch = frameDelta;
    for (ScreenSprite* slide : slides)
      if (slide != nullptr) slide->RestoreDeviceResources();
  }

  if (slideshowActive) AdvanceSlideshow();
  return S_OK;
}

void GameApp::AdvanceSlideshow() {
  slideClock += frameDelta;
  if (slideClock - lastSlideSwitch > slideDuration) {
    if (slideIndex < kLastSlide) {
      lastSlideSwitch = slideClock;
      ++slideIndex;
    } else {
      slideshowActive = 0;
      for (ScreenSprite* slide : slides)
        if (slide != nullptr) slide->ReleaseVolatileResources();
    }
  }
}

HRESULT GameApp::DrawFrame() {
  if (device == nullptr) return S_OK;
  RECT client{};
  GetClientRect(mainWindow, &client);

  if (!started) {
    if (SUCCEEDED(device->BeginScene())) {
      if (loadingPicture != nullptr) {
        loadingPicture->SetSize(640.0f, 499.0f);
        loadingPicture->SetPosition(0.0f, 0.0f);
        loadingPicture->Render();
      }
      device->EndScene();
    }
    return S_OK;
  }

  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClearColour, 1.0f, 0);
  if (FAILED(device->BeginScene())) return S_OK;

  if (slideshowActive) {
    if (slides[slideIndex] != nullptr) slides[slideIndex]->Render();
  } else {
    GameWorld* world = GameWorld::Instance();
    AdvanceFogPhase(&fogPhase, &fogRising, (world->speedFactor + 0.5f) * frameDelta);
    fog.colour = FogColourAt(fogPhase);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGCOLOR, fog.colour);
    device->SetRenderState(D3DRS_FOGSTART, FloatBits(fog.start));
    device->SetRenderState(D3DRS_FOGEND, FloatBits(fog.end));
    device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(fog.density));
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    device->SetRenderState(D3DRS_FOGTABLEMODE, fog.mode);

    const ModeRecord& mode = CurrentMode();
    const DisplayModeSize displayMode{static_cast<int>(mode.width), static_cast<int>(mode.height)};
    world->UpdateAndRender(device, appTime, frameDelta, client, cursorClientX, cursorClientY, displayMode);
  }

  device->EndScene();
  return S_OK;
}
