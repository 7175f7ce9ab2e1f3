// The in-game score and counter panels with their digits.
#pragma once

#include <vector>

#include "assets/screen_sprite.h"
#include "platform/d3d8/d3d8.h"

// The picture of one digit and whether its volatile resources exist.
struct DigitSlot {
  ScreenSprite* sprite = nullptr;  // "d.tga" for digit d; owned; never deleted
  int restored = 0;
};

class ScoreDisplay {
 public:
  ScoreDisplay() = default;
  // Frees the pictures (the game keeps the display for the whole run).
  ~ScoreDisplay();
  ScoreDisplay(const ScoreDisplay&) = delete;
  ScoreDisplay& operator=(const ScoreDisplay&) = delete;

  void CreateDeviceResources(IDirect3DDevice8* device);
  void RestoreDeviceResources();
  void ReleaseVolatileResources();
  void DestroyDeviceResources();
  void Reset();
  void SetValues(int score, int counter);
  // width and height: the client size in pixels; the layout scales by width / 1280.
  void Render(float width, float height);
  void RenderScore(float width, float height);
  void RenderCounter(float width, float height);

  ScreenSprite* rightPanel = nullptr;  // "right_up.tga", the score panel; owned; never deleted
  ScreenSprite* leftPanel = nullptr;   // "left_up.tga", the counter panel; owned; never deleted
  std::vector<DigitSlot> digits;       // index d has the picture of digit d
  int shownScore = 0;                  // the score whose digits are restored on the device
  int score = 0;
  int shownCounter = 0;  // the counter whose digits are restored on the device
  int counter = 0;

 private:
  // The slot of a digit character; null for any other character.
  DigitSlot* SlotOf(char c);
  void RestoreDigitsOf(int value);
  void ReleaseDigitsOf(int value);
  // When the value has changed from the shown one: releases the shown
  // value's digits, restores the new value's and records it as shown.
  void ExchangeDigits(int value, int& shown);
  // Draws the value's digits from firstX, centred on y, scaled by s.
  void DrawDigits(int value, float firstX, float y, float s);
};
