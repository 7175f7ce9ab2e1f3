// The main menu, its pages and the in-game overlay (pause, game over), with the game flow they drive.
#pragma once

#include <vector>

#include "assets/screen_sprite.h"
#include "game/game_app.h"
#include "game/screens/options_screen.h"
#include "game/screens/top_scores.h"
#include "platform/d3d8/d3d8.h"
#include "platform/win32/win_types.h"

// One menu button: its normal and highlighted pictures and their widths in reference pixels.
struct MenuItem {
  ScreenSprite* normal = nullptr;       // drawn while the cursor is outside the button's box
  ScreenSprite* highlighted = nullptr;  // drawn while the cursor is inside it
  int normalWidth = 0;
  int highlightedWidth = 0;
};

class MenuScreen {
 public:
  MenuScreen() = default;
  // Frees the pictures, the options page and the table (the game keeps the menu for the whole run).
  ~MenuScreen();
  MenuScreen(const MenuScreen&) = delete;
  MenuScreen& operator=(const MenuScreen&) = delete;

  // Creates the top-scores table, the options page, the buttons and the pictures. 0.
  HRESULT CreateDeviceResources(IDirect3DDevice8* device);
  void RestoreDeviceResources();
  void ReleaseVolatileResources();
  void DestroyDeviceResources();
  // Called at the start of every game.
  void Reset();
  // One frame of the overlay or the menu; width and height are the client
  // size, the cursor in client pixels, time the application time in seconds.
  void UpdateAndRender(float width, float height, float cursorX, float cursorY, float time,
                       DisplayModeSize displayMode);
  // The main menu and its open page.
  void UpdateAndRenderPages(float width, float height, float cursorX, float cursorY, float time,
                            DisplayModeSize displayMode);

  BYTE clicked = 0;                // a left-button press is waiting
  BYTE visible = 0;                // the main menu or one of its pages is shown
  BYTE exitHighlighted = 0;        // the cursor was on the exit button in the last main-menu frame
  TopScores* topScores = nullptr;  // owned
  BYTE showTopScores = 0;
  BYTE scorePending = 0;     // the game in progress has not submitted its score yet
  BYTE nameEntryActive = 0;  // the top-scores page is taking the new entry's name
  BYTE showOptions = 0;
  OptionsScreen* options = nullptr;  // owned
  BYTE showCredits = 0;
  BYTE showHelp = 0;
  BYTE showGameOver = 0;                            // the overlay draws the game-over picture
  BYTE backByKey = 0;                               // Escape asked an open page to go back
  BYTE backByRightButton = 0;                       // the right button asked an open page to go back
  std::vector<MenuItem> items;                      // the eight buttons
  ScreenSprite* gameOverPicture = nullptr;          // "game over.tga"
  ScreenSprite* resumeButton = nullptr;             // "resume_game#.tga"
  ScreenSprite* resumeButtonHighlighted = nullptr;  // "resume_game.tga"
  ScreenSprite* pausePicture = nullptr;             // "pause.tga"
  ScreenSprite* background = nullptr;               // "menu1.tga"
  ScreenSprite* cursor = nullptr;                   // "kursor.tga"
  ScreenSprite* helpTitle = nullptr;                // "help1.tga"
  ScreenSprite* helpPage = nullptr;                 // "help_h.tga"
  ScreenSprite* creditsTitle = nullptr;             // "credits1.tga"
  ScreenSprite* creditsPage = nullptr;              // "credits_h.tga"
};
