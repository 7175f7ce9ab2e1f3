// The top-scores table: loading and saving "score.top", adding a score, name entry and the page that shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "assets/screen_sprite.h"
#include "framework/bitmap_font.h"
#include "platform/d3d8/d3d8.h"

class TopScores {
 public:
  // Highest score first; equal scores in the order they entered the table.
  using Table = std::multimap<int32_t, std::string, std::greater<int32_t>>;

  // Creates the font object and loads the table.
  TopScores();
  // Frees the font and the pictures (the game keeps the table for the whole run).
  ~TopScores();
  TopScores(const TopScores&) = delete;
  TopScores& operator=(const TopScores&) = delete;

  HRESULT CreateDeviceResources(IDirect3DDevice8* device);
  HRESULT RestoreDeviceResources();
  HRESULT ReleaseVolatileResources();
  HRESULT DestroyDeviceResources();
  // Inserts the score with an empty name and makes it the edited entry.
  void AddScore(int32_t score);
  // Edits the name of the edited entry with the virtual-key code of a released key.
  void HandleKey(int keyCode);
  // Draws the page; the display-mode size lays it out when fullscreen is on.
  void Render(float clientWidth, float clientHeight, unsigned displayWidth, unsigned displayHeight, bool fullscreen);
  // Writes the first 15 entries to "score.top".
  void Save();
  // Reads "score.top" into the table: every well-formed line; a damaged one
  // is skipped with a warning.
  void Load();

  int32_t editRank = 0;                      // 0-based position of the entry last added
  bool editing = false;                      // the name of the entry last added is being typed
  std::optional<Table::iterator> editEntry;  // the entry last added; none before the first AddScore
  Table entries;
  BitmapFont* largeFont = nullptr;       // "Pointedly Mad", 50 points; owned
  ScreenSprite* rowSprite = nullptr;     // "top_scores_.tga"; owned
  ScreenSprite* headerSprite = nullptr;  // "top_scores_up.tga"; owned
  ScreenSprite* titleSprite = nullptr;   // "top_scores1.tga"; owned
  // "score.top" exists but could not be read: Save leaves it alone.
  bool fileUnreadable = false;
};
