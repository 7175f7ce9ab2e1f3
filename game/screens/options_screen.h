// The options page: seven switches stored at once in the "Game" settings.
#pragma once

#include <vector>

#include "assets/screen_sprite.h"
#include "platform/d3d8/d3d8.h"
#include "platform/win32/win_types.h"

// One row of the options page: its four pictures, their widths and the option's value.
struct OptionItem {
  ScreenSprite* offSprite = nullptr;             // state 0, cursor away; its width is the row's hit width
  ScreenSprite* offHighlightedSprite = nullptr;  // state 0, cursor over the row
  int offWidth = 0;                              // reference pixels
  int offHighlightedWidth = 0;
  int onWidth = 0;
  int onHighlightedWidth = 0;
  int state = 0;                                // the option's value
  ScreenSprite* onSprite = nullptr;             // state 1, cursor away
  ScreenSprite* onHighlightedSprite = nullptr;  // state 1, cursor over the row
};

class OptionsScreen {
 public:
  OptionsScreen() = default;
  // Frees the pictures (the game keeps the page for the whole run).
  ~OptionsScreen();
  OptionsScreen(const OptionsScreen&) = delete;
  OptionsScreen& operator=(const OptionsScreen&) = delete;

  // Creates the title and the rows and loads the options. 0.
  HRESULT CreateDeviceResources(IDirect3DDevice8* device);
  void RestoreDeviceResources();
  void ReleaseVolatileResources();
  void DestroyDeviceResources();
  // Draws the page and toggles the row under the cursor on a click; width
  // and height are the client size, the cursor in client pixels.
  void UpdateAndRender(BYTE clicked, float width, float height, float cursorX, float cursorY);
  // The display was switched without the page (F5): the fullscreen row takes
  // the mode the game is now in as a click would (shown and saved), and a
  // switch request still pending is dropped. Nothing before the options are
  // loaded.
  void FullscreenSwitched(bool fullscreenNow);

  BYTE fullscreen = 0;
  BYTE lowResolution = 0;       // 1: the first 800 x 600 mode; 0: the last listed mode
  BYTE displayModeChanged = 0;  // request: apply the chosen display mode
  BYTE fullscreenChanged = 0;   // request: switch between windowed and fullscreen once
  BYTE colorDepth32 = 0;
  BYTE sound = 0;
  BYTE music = 0;
  BYTE musicChanged = 0;  // request: start or stop the music
  BYTE invertMouse = 0;
  BYTE crosshair = 0;
  std::vector<OptionItem> items;  // the seven rows
  ScreenSprite* title = nullptr;  // "options1.tga"

 private:
  // Flips a loaded row: its state, its option byte and its settings value.
  void Toggle(size_t row);
};
