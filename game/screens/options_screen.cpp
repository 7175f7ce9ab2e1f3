// OptionsScreen: the seven option rows, their loading from the "Game" settings, toggling and drawing.
#include "game/screens/options_screen.h"

#include "services/ini_settings.h"

namespace {

// One row: its settings key, the option byte it sets, the request a toggle
// raises (none for null), its pictures and widths.
struct OptionRow {
  // The key is read under "Game" when the options are created and rewritten by every toggle.
  const char* key;
  // A pointer to the OptionsScreen byte this row mirrors, accessed as this->*option.
  BYTE OptionsScreen::*option;
  // On a click this is set to 1. The resolution and colour-depth rows share displayModeChanged.
  BYTE OptionsScreen::*request;
  // The off pictures are drawn while the row's state is 0 and the on pictures while it is 1.
  const char* offPicture;
  const char* offHighlightedPicture;
  const char* onPicture;
  const char* onHighlightedPicture;
  int offWidth, offHighlightedWidth, onWidth, onHighlightedWidth;
};

// The table order is the row order: it gives both the index into items and each row's height on
// the page. Row 0 is special-cased at load time, and row 2 must stay the Fullscreen row for
// kFullscreenRow.
const OptionRow kRows[] = {
    {"Resolution", &OptionsScreen::lowResolution, &OptionsScreen::displayModeChanged, "resolution_hi#.tga",
     "resolution_hi.tga", "resolution_low#.tga", "resolution_low.tga", 316, 326, 360, 370},
    {"ColorDepth", &OptionsScreen::colorDepth32, &OptionsScreen::displayModeChanged, "color_depth_16#.tga",
     "color_depth_16.tga", "color_depth_32#.tga", "color_depth_32.tga", 335, 345, 337, 347},
    {"Fullscreen", &OptionsScreen::fullscreen, &OptionsScreen::fullscreenChanged, "fullscreen_off#.tga",
     "fullscreen_off.tga", "fullscreen_on#.tga", "fullscreen_on.tga", 340, 350, 322, 332},
    {"sound", &OptionsScreen::sound, nullptr, "sound_off#.tga", "sound_off.tga", "sound_on#.tga", "sound_on.tga", 227,
     237, 209, 219},
    {"music", &OptionsScreen::music, &OptionsScreen::musicChanged, "music_off#.tga", "music_off.tga", "music_on#.tga",
     "music_on.tga", 219, 229, 201, 211},
    {"invert_mouse", &OptionsScreen::invertMouse, nullptr, "invert_mouse_off#.tga", "invert_mouse_off.tga",
     "invert_mouse#.tga", "invert_mouse.tga", 392, 402, 373, 383},
    {"crosshair", &OptionsScreen::crosshair, nullptr, "crosshair_off#.tga", "crosshair_off.tga", "crosshair_on#.tga",
     "crosshair_on.tga", 316, 326, 298, 308},
};
// The row count, seven. It bounds the loading loop and the drawn rows.
constexpr size_t kRowCount = sizeof kRows / sizeof kRows[0];
constexpr size_t kFullscreenRow = 2;

// The width comes in as reference pixels and becomes the sprite's float width. Callers pass 39 for
// idle pictures and 40 for highlighted ones.
ScreenSprite* MakeSprite(const char* picture, int width, float height, IDirect3DDevice8* device) {
  ScreenSprite* sprite = new ScreenSprite(picture, static_cast<float>(width), height, 0.0f, 0.0f);
  sprite->CreateDeviceResources(device);
  return sprite;
}

}  // namespace

OptionsScreen::~OptionsScreen() {
  for (OptionItem& item : items) {
    delete item.offSprite;
    delete item.offHighlightedSprite;
    delete item.onSprite;
    delete item.onHighlightedSprite;
  }
  delete title;
}

HRESULT OptionsScreen::CreateDeviceResources(IDirect3DDevice8* device) {
  title = new ScreenSprite("options1.tga", 169.0f, 40.0f, 0.0f, 0.0f);
  title->CreateDeviceResources(device);
  for (const OptionRow& row : kRows) {
    OptionItem item;
    // Each sprite starts at its reference size. offSprite's width therefore serves as the row's
    // hit width until that picture is first drawn scaled.
    item.offHighlightedSprite = MakeSprite(row.offHighlightedPicture, row.offHighlightedWidth, 40.0f, device);
    item.offSprite = MakeSprite(row.offPicture, row.offWidth, 39.0f, device);
    item.onHighlightedSprite = MakeSprite(row.onHighlightedPicture, row.onHighlightedWidth, 40.0f, device);
    item.onSprite = MakeSprite(row.onPicture, row.onWidth, 39.0f, device);
    item.offWidth = row.offWidth;
    item.offHighlightedWidth = row.offHighlightedWidth;
    item.onWidth = row.onWidth;
    item.onHighlightedWidth = row.onHighlightedWidth;
    item.state = 0;
    items.push_back(item);
  }

  // Any stored value other than 0 counts as on.
  for (size_t i = 0; i < kRowCount; ++i) {
    items[i].state = IniGetInt("Game", kRows[i].key, 0) != 0 ? 1 : 0;
    this->*kRows[i].option = static_cast<BYTE>(items[i].state);
    // Row 0 raises displayModeChanged on every load. The stored resolution and colour depth are
    // thus applied once at start, even when both are 0.
    if (i == 0) displayModeChanged = 1;
  }
  // Loading never asks to switch windowed and fullscreen. It does ask once for the music to follow
  // its loaded value.
  fullscreenChanged = 0;
  musicChanged = 1;
  return 0;
}

void OptionsScreen::RestoreDeviceResources() {
  // The row sprites are not checked for null, because CreateDeviceResources creates all four for
  // every row.
  for (OptionItem& item : items)
    for (ScreenSprite* sprite : {item.offSprite, item.offHighlightedSprite, item.onSprite, item.onHighlightedSprite})
      sprite->RestoreDeviceResources();
  if (title) title->RestoreDeviceResources();
}

void OptionsScreen::ReleaseVolatileResources() {
  for (OptionItem& item : items)
    for (ScreenSprite* sprite : {item.offSprite, item.offHighlightedSprite, item.onSprite, item.onHighlightedSprite})
      sprite->ReleaseVolatileResources();
  if (title) title->ReleaseVolatileResources();
}

void OptionsScreen::DestroyDeviceResources() {
  for (OptionItem& item : items)
    for (ScreenSprite* sprite : {item.offSprite, item.offHighlightedSprite, item.onSprite, item.onHighlightedSprite})
      sprite->DestroyDeviceResources();
  if (title) title->DestroyDeviceResources();
}

void OptionsScreen::UpdateAndRender(BYTE clicked, float w, float h, float cursorX, float cursorY) {
  (void)h;
  const float s = w / 1280.0f;
  if (title) {
    title->SetSize(169.0f * s, 40.0f * s);
    title->SetPosition(w / 2.0f - 169.0f * s / 2.0f, 80.0f * s);
    title->Render();
  }

  for (size_t i = 0; i < items.size() && i < kRowCount; ++i) {
    OptionItem& item = items[i];
    const OptionRow& row = kRows[i];
    // Row i's top edge is at (200 + 80i)s. At width 1280, s is 1 and row 2 starts at 360, so it is
    // hit for 360 < cursorY < 392.
    const float y = (200.0f + 80.0f * static_cast<float>(i)) * s;
    // The hit box: the state-0 idle picture's current width (unscaled until
    // that picture is first drawn) and the top 32 rows, edges excluded.
    const float hitWidth = item.offSprite->width;
    // Example: at s = 1 with offSprite width 340, the row is hit for 470 < cursorX < 810. Because
    // the edges are excluded, a cursor exactly on 470 misses.
    const bool hovered = w / 2.0f - hitWidth / 2.0f < cursorX && cursorX < w / 2.0f + hitWidth / 2.0f && y < cursorY &&
                         cursorY < y + 32.0f * s;

    // Toggling before choosing the picture makes the same frame show the new state.
    if (hovered && clicked == 1) {
      Toggle(i);
      // The sound, invert-mouse and crosshair rows raise no request. Their bytes are read directly
      // by other code, as PlayClick reads sound.
      if (row.request) this->*row.request = 1;
      clicked = 0;  // one click toggles at most one row
    }

    ScreenSprite* sprite;
    int width;
    float height;
    // The picture height follows the state, not the hover: 40 reference pixels when on, 39 when
    // off.
    if (item.state == 1) {
      sprite = hovered ? item.onHighlightedSprite : item.onSprite;
      width = hovered ? item.onHighlightedWidth : item.onWidth;
      height = 40.0f;
    } else {
      sprite = hovered ? item.offHighlightedSprite : item.offSprite;
      width = hovered ? item.offHighlightedWidth : item.offWidth;
      height = 39.0f;
    }
    const float drawnWidth = static_cast<float>(width) * s;
    sprite->SetSize(drawnWidth, height * s);
    // Each picture is centred on w/2. Example: sound off and hovered at s = 1 is 237 wide and
    // starts at x = 521.5.
    sprite->SetPosition(w / 2.0f - drawnWidth / 2.0f, y);
    sprite->Render();
  }
}

// 1 - state flips 0 and 1. The settings value is written at once, so the stored file always
// matches the row. Raising a request is left to the caller.
void OptionsScreen::Toggle(size_t row) {
  OptionItem& item = items[row];
  item.state = 1 - item.state;
  IniWriteString("Game", kRows[row].key, item.state == 1 ? "1" : "0");
  this->*kRows[row].option = static_cast<BYTE>(item.state);
}

void OptionsScreen::FullscreenSwitched(bool fullscreenNow) {
  if (items.size() <= kFullscreenRow) return;  // not loaded yet: the stored mode is applied after the slides
  // The row is toggled only when it disagrees with the display, so a second call with the same
  // mode changes nothing.
  if ((items[kFullscreenRow].state == 1) != fullscreenNow) Toggle(kFullscreenRow);
  // A click's switch still waiting for the next frame is settled: the display
  // now is what the row shows, and switching again would undo it.
  fullscreenChanged = 0;
}
