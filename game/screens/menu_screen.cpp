// MenuScreen: the buttons and pictures of the menu and overlay, the table and options it owns, and their lifecycle.
#include "game/screens/menu_screen.h"

#include <initializer_list>

namespace {

// One button: its idle and highlighted pictures, the widths of the
// main-menu column (0 for the two buttons the layout draws at fixed sizes)
// and the reference size each picture is constructed with.
struct ButtonPictures {
  const char* normal;
  const char* highlighted;
  int normalWidth;
  int highlightedWidth;
  // These are the reference sizes passed to the sprite constructor. Each frame the layout resizes
  // the picture by the client width over 1280.
  float normalSize[2];
  float highlightedSize[2];
};

// The row order is the index into items. The overlay and the back button use 0 and 1, and the
// main-menu column draws 2 through 7, with its switch acting on those indices. Reordering rows
// therefore changes what each button does.
const ButtonPictures kButtons[] = {
    {"main_menu#.tga", "main_menu.tga", 0, 0, {220, 39}, {230, 40}},
    {"restart_game#.tga", "restart_game.tga", 0, 0, {295, 39}, {305, 40}},
    {"start game#.tga", "start game.tga", 477, 487, {477, 77}, {487, 79}},
    {"top scores#.tga", "top scores.tga", 449, 459, {449, 77}, {459, 79}},
    {"options#.tga", "options.tga", 323, 333, {323, 77}, {333, 79}},
    {"help#.tga", "help.tga", 185, 195, {185, 77}, {195, 79}},
    {"credits#.tga", "credits.tga", 315, 325, {315, 77}, {325, 79}},
    {"exit#.tga", "exit.tga", 179, 189, {179, 77}, {189, 79}},
};

// Allocates a sprite at position 0,0 at the picture's reference size and creates its device
// resources. The caller owns the returned pointer, and the destructor frees it.
ScreenSprite* MakePicture(const char* name, float width, float height, IDirect3DDevice8* device) {
  ScreenSprite* sprite = new ScreenSprite(name, width, height, 0.0f, 0.0f);
  sprite->CreateDeviceResources(device);
  return sprite;
}

}  // namespace

// Deleting a null pointer does nothing, so this also works before CreateDeviceResources, when
// items is empty and the named pictures are still null.
MenuScreen::~MenuScreen() {
  for (MenuItem& item : items) {
    delete item.normal;
    delete item.highlighted;
  }
  // The same ten pointers are listed in RestoreDeviceResources, ReleaseVolatileResources and
  // DestroyDeviceResources. A new picture must be added to all four lists.
  for (ScreenSprite* picture : {gameOverPicture, resumeButton, resumeButtonHighlighted, pausePicture, background,
                                cursor, helpTitle, helpPage, creditsTitle, creditsPage})
    delete picture;
  delete topScores;
  delete options;
}

HRESULT MenuScreen::CreateDeviceResources(IDirect3DDevice8* device) {
  // Built anew when called again: the earlier buttons, pictures, table and
  // options page are left to the end of the program.
  items.clear();
  for (const ButtonPictures& button : kButtons) {
    MenuItem item;
    item.highlighted = MakePicture(button.highlighted, button.highlightedSize[0], button.highlightedSize[1], device);
    item.normal = MakePicture(button.normal, button.normalSize[0], button.normalSize[1], device);
    // Both widths are 0 for the first two rows, which the overlay draws at fixed sizes.
    item.normalWidth = button.normalWidth;
    item.highlightedWidth = button.highlightedWidth;
    // The item is copied into the vector, and from then on its two pointers are freed through
    // items in the destructor.
    items.push_back(item);
  }

  gameOverPicture = MakePicture("game over.tga", 447.0f, 79.0f, device);
  resumeButton = MakePicture("resume_game#.tga", 270.0f, 39.0f, device);
  resumeButtonHighlighted = MakePicture("resume_game.tga", 280.0f, 40.0f, device);
  pausePicture = MakePicture("pause.tga", 247.0f, 79.0f, device);
  background = MakePicture("menu1.tga", 1280.0f, 1024.0f, device);
  cursor = MakePicture("kursor.tga", 33.0f, 33.0f, device);
  helpTitle = MakePicture("help1.tga", 100.0f, 40.0f, device);
  helpPage = MakePicture("help_h.tga", 390.0f, 440.0f, device);
  creditsTitle = MakePicture("credits1.tga", 166.0f, 40.0f, device);
  creditsPage = MakePicture("credits_h.tga", 390.0f, 440.0f, device);

  // visible 1 makes the first frame show the main menu rather than the overlay. scorePending 0
  // keeps any score from being handed in before Reset starts a game.
  visible = 1;
  exitHighlighted = 0;
  topScores = new TopScores();
  topScores->CreateDeviceResources(device);
  showTopScores = 0;
  scorePending = 0;
  nameEntryActive = 0;
  showOptions = 0;
  options = new OptionsScreen();
  options->CreateDeviceResources(device);
  showCredits = 0;
  showHelp = 0;
  showGameOver = 0;
  backByKey = 0;
  backByRightButton = 0;
  // Dropping a press recorded before creation keeps it from acting on the first menu frame.
  clicked = 0;
  return 0;
}

void MenuScreen::RestoreDeviceResources() {
  for (MenuItem& item : items) {
    // The item pictures need no null check, because CreateDeviceResources fills both pictures of
    // every item it adds.
    item.normal->RestoreDeviceResources();
    item.highlighted->RestoreDeviceResources();
  }
  for (ScreenSprite* picture : {gameOverPicture, resumeButton, resumeButtonHighlighted, pausePicture, background,
                                cursor, helpTitle, helpPage, creditsTitle, creditsPage})
    if (picture) picture->RestoreDeviceResources();
  if (topScores) topScores->RestoreDeviceResources();
  if (options) options->RestoreDeviceResources();
}

void MenuScreen::ReleaseVolatileResources() {
  for (MenuItem& item : items) {
    item.normal->ReleaseVolatileResources();
    item.highlighted->ReleaseVolatileResources();
  }
  for (ScreenSprite* picture : {gameOverPicture, resumeButton, resumeButtonHighlighted, pausePicture, background,
                                cursor, helpTitle, helpPage, creditsTitle, creditsPage})
    if (picture) picture->ReleaseVolatileResources();
  if (topScores) topScores->ReleaseVolatileResources();
  if (options) options->ReleaseVolatileResources();
}

void MenuScreen::DestroyDeviceResources() {
  for (MenuItem& item : items) {
    item.normal->DestroyDeviceResources();
    item.highlighted->DestroyDeviceResources();
  }
  for (ScreenSprite* picture : {gameOverPicture, resumeButton, resumeButtonHighlighted, pausePicture, background,
                                cursor, helpTitle, helpPage, creditsTitle, creditsPage})
    if (picture) picture->DestroyDeviceResources();
  if (topScores) topScores->DestroyDeviceResources();
  if (options) options->DestroyDeviceResources();
}

// Arms the score hand-in: the next unpaused UpdateAndRender submits the scene's score once.
// visible 0 shows the in-game overlay. showHelp, showCredits and exitHighlighted keep their
// values.
void MenuScreen::Reset() {
  showTopScores = 0;
  scorePending = 1;
  nameEntryActive = 0;
  if (topScores) topScores->editing = false;
  visible = 0;
  showOptions = 0;
  clicked = 0;
  showGameOver = 0;
  backByKey = 0;
  backByRightButton = 0;
}
