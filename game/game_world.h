// The game world: owns the scene, the menus and the effects, runs the pause and game-over sequences and the view.
#pragma once

#include <vector>

#include "assets/screen_sprite.h"
#include "game/game_app.h"
#include "game/scene.h"
#include "game/screen_flash.h"
#include "game/screens/menu_screen.h"
#include "game/screens/score_display.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/win32/win_types.h"

// The eye point of the current view; smoke particles are sorted by distance from it.
extern D3DXVECTOR3 EyePosition;

// qsort comparator over two SmokeParticle pointers: the one farther from EyePosition comes first.
int CompareByEyeDistance(const void* a, const void* b);

class GameWorld {
 public:
  // The one world, created on first use and never destroyed.
  static GameWorld* Instance();

  GameWorld() = default;
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  // Loads the whole world; leaves the main menu up. 0.
  HRESULT CreateDeviceResources(IDirect3DDevice8* device);
  // width and height: the back-buffer size in pixels. 0.
  HRESULT RestoreDeviceResources(IDirect3DDevice8* device, float width, float height);
  HRESULT ReleaseVolatileResources();
  HRESULT DestroyDeviceResources();
  // Starts a new game at `time` (application seconds).
  void Reset(float time);
  // Rewinds the aircraft, locomotive and camera animations. 0.
  HRESULT ResetModelAnimations();

  // Animation, aim, recoil, view and smoke of one frame. 0.
  HRESULT Update(IDirect3DDevice8* device, D3DXMATRIX aim, float elapsed, float time, float clientWidth);
  // Sets the view from the camera frame and the aim, with the game-over push-back. 0.
  HRESULT UpdateView(IDirect3DDevice8* device, D3DXMATRIX camera, D3DXMATRIX aim);
  // Draws one frame of the game and its overlays; only client.right and
  // client.bottom are read. 0.
  HRESULT UpdateAndRender(IDirect3DDevice8* device, float time, float elapsed, RECT client, float cursorX,
                          float cursorY, DisplayModeSize displayMode);

  // The game-over push-back goes on while the ray distance is above the first one / 1.3.
  bool PushBackRunning() const;
  // After the game has ended: the scene and the HUD are drawn while the
  // push-back runs or once the glare has passed 500 of its 800.
  bool SceneShowsAfterGame() const;
  // Orders the smoke particles farthest from the eye first.
  void SortSmoke();
  // The credit line at the bottom left and the logo at the bottom right, scaled by width / 1280.
  void DrawCreditLineAndLogo(float width, float height);

  Scene* scene = nullptr;  // owned; never deleted
  MenuScreen menu;
  BYTE paused = 0;
  float pauseStart = 0.0f;       // application time at which the current pause began
  BYTE overlay = 0;              // the menu or overlay runs every frame while set
  float speedFactor = 0.0f;      // (time - startTime) / 200, at most 1
  ScreenFlash* flash = nullptr;  // pause tint and fade from black
  BYTE aimInitialised = 0;       // the aim centre has been taken in this game
  float startTime = 0.0f;        // application time at which the game started, moved on by every pause
  float pausedSpan = 0.0f;       // length of the pause that has just ended
  D3DXMATRIX pushBack = D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                                   0.0f, 1.0f);        // camera push-back of the game-over sequence
  ScoreDisplay* scoreDisplay = nullptr;                // owned; never deleted
  D3DXVECTOR3 recoil = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // only y moves
  D3DXVECTOR3 eye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 upPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);    // (0, 1, 0) of the camera frame, in world space
  D3DXVECTOR3 lookPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // (0, 0, -1) of the camera frame, in world space
  D3DXMATRIX aimCamera = D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                                    0.0f, 1.0f);  // aim x camera frame: the gun's and the aircraft's placement
  D3DXMATRIX view =
      D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  std::vector<float> fadeList;  // timers of the fade from black
  float rayDistance = 0.0f;     // distance reported by the game-over ray test
  float firstDistance = 0.0f;   // first ray distance measured after the game ended
  BYTE firstHitTaken = 0;
  ScreenSprite* logo = nullptr;        // "Logo.tga"; owned; never deleted
  ScreenSprite* creditLine = nullptr;  // "Copyright_1.tga"; owned; never deleted
  // The camera frame's combined matrix and the locomotive frame's local
  // matrix as last found; they stay as they were in a frame whose model
  // lacks the frame (identity until found).
  D3DXMATRIX cameraFrame =
      D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  D3DXMATRIX locomotiveFrame =
      D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
};
