// The game's application class: the framework's hooks, start-up slideshow, fixed device state, aim and input.
#pragma once

#include "assets/screen_sprite.h"
#include "framework/app_framework.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/win32/win_types.h"

class YWindow;

// Width and height of the current display mode, handed down to the top-scores page.
struct DisplayModeSize {
  int width = 0;
  int height = 0;
};

// The fog settings, set again on every device restore; the colour changes every frame.
struct FogParameters {
  D3DFOGMODE mode = D3DFOG_NONE;
  D3DCOLOR colour = 0;
  float start = 0.0f;
  float end = 0.0f;
  float density = 0.0f;
};

class GameApp : public AppFramework {
 public:
  static constexpr int kSlideCount = 5;

  // Sets the window title, depth buffer, fullscreen cursor and initial client
  // size, and creates the process-wide window record.
  GameApp();
  // Deletes the start-up pictures and, when ShutdownOnce has not run, the window record.
  ~GameApp() override;
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // Refuses hardware vertex processing.
  HRESULT ValidateDevice(D3DCAPS8* caps, DWORD behaviorFlags, D3DFORMAT format) override;
  HRESULT InitOnce() override;
  HRESULT CreateDeviceResources() override;
  HRESULT RestoreDeviceResources() override;
  HRESULT UpdateFrame() override;
  HRESULT DrawFrame() override;
  HRESULT ReleaseVolatileResources() override;
  HRESULT DestroyDeviceResources() override;
  HRESULT ShutdownOnce() override;
  HRESULT OnLoopIteration() override;
  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Shows the next intro slide when the current one has had its time.
  void AdvanceSlideshow();
  // Puts the system cursor at the client centre and makes that the aim centre.
  void RecenterCursor();
  // Turns the cursor's movement since the last update into yaw, pitch and
  // the aim rotation, then puts the cursor back at the centre. A game's
  // first update starts straight ahead from where the cursor is held.
  void UpdateAim();
  // Records the four candidate display modes of the current device.
  void FindCandidateModes();

  D3DLIGHT8 light{};  // work record for the three lights
  D3DXMATRIX projection{};
  FogParameters fog;
  float fogPhase = 0.0f;  // position in the fog-colour cycle, 0 to 22.5
  BYTE fogRising = 1;
  float cursorClientX = 0.0f;  // last cursor position in client pixels
  float cursorClientY = 0.0f;
  ScreenSprite* loadingPicture = nullptr;  // "loading.tga"
  BYTE started = 0;                        // the first UpdateFrame has run
  // Candidate display modes: indices into the current device's mode list.
  int mode800x600x16 = 0;
  int mode800x600x32 = 0;
  int lastMode16 = 0;
  int lastMode32 = 0;
  ScreenSprite* slides[kSlideCount] = {};  // "load_0.tga" to "load_4.tga"
  float slideClock = 0.0f;                 // seconds summed over slideshow frames
  float lastSlideSwitch = 0.0f;            // slideClock when the current slide began
  float slideDuration = 1.8f;
  int slideIndex = 0;
  BYTE slideshowActive = 0;
  int mouseMoved = 0;          // the cursor moved since the last aim update
  BYTE focusAway = 0;          // another window has the input focus (from WM_KILLFOCUS to WM_SETFOCUS)
  BYTE focusReturned = 0;      // the focus came back; the next frame drops the movement and holds the cursor again
  float cursorScreenX = 0.0f;  // last cursor position in screen pixels
  float cursorScreenY = 0.0f;
  float aimCentreX = 0.0f;  // screen position at which the aim does not change
  float aimCentreY = 0.0f;
  float yaw = 0.0f;    // degrees, -30 to 30
  float pitch = 0.0f;  // degrees, -30 to 30
  D3DXMATRIX yawMatrix{};
  D3DXMATRIX aimMatrix = D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                                    0.0f, 1.0f);  // aim rotation given to the world each frame
  YWindow* windowRecord = nullptr;                // the process-wide window record, created by the constructor

 private:
  // Pause, resume or back, by the right button or by Escape.
  void PauseResumeOrBack(bool rightButton);
  // The framework tore the device down inside an operation (an exit box).
  bool DeviceGone() const { return device == nullptr || closing; }
};

// The candidate display modes found in one device's mode list.
struct CandidateModes {
  int mode800x600x16;
  int mode800x600x32;
  int lastMode16;
  int lastMode32;
};

// Searches the device's mode list. Every index starts at the device's
// current mode and changes only where a mode matches, so each one is a
// valid record even when the list has no 16-bit or no 800 x 600 modes.
CandidateModes SearchCandidateModes(const DeviceRecord& device);

// Moves the fog-colour cycle on by one frame's step (rising to 22.5, then
// falling to 0).
void AdvanceFogPhase(float* phase, BYTE* rising, float step);
// The fog colour at a phase of the cycle, from (124, 220, 255) at 0 to
// (255, 220, 100) at 22.5; a phase below 0 counts as 0.
D3DCOLOR FogColourAt(float phase);
