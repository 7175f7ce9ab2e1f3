// ScoreDisplay: the score and counter panels and the shared digit sprites with their restore bookkeeping.
#include "game/screens/score_display.h"

#include <string>

namespace {

constexpr float kLayoutWidth = 1280.0f;  // the layout is authored for a 1280-pixel-wide screen
// These are the reference panel sizes. Both panels are scaled by width / 1280 each frame.
constexpr float kPanelWidth = 411.0f;
constexpr float kPanelHeight = 193.0f;
// This is a digit's reference size. DrawDigits steps right by the scaled width.
constexpr float kDigitWidth = 42.0f;
constexpr float kDigitHeight = 61.0f;

// The decimal text of a value shown by the display (never negative).
std::string Decimal(int value) { return std::to_string(value); }

}  // namespace

ScoreDisplay::~ScoreDisplay() {
  for (DigitSlot& slot : digits) delete slot.sprite;
  delete rightPanel;
  delete leftPanel;
}

// Digit d is stored at index d, so SlotOf can index by c - '0'. Each slot starts unrestored, and
// its volatile resources are restored only when a shown number needs that digit.
void ScoreDisplay::CreateDeviceResources(IDirect3DDevice8* device) {
  for (int d = 0; d <= 9; ++d) {
    DigitSlot slot;
    slot.sprite = new ScreenSprite(std::to_string(d) + ".tga", kDigitWidth, kDigitHeight, 0.0f, 0.0f);
    slot.sprite->CreateDeviceResources(device);
    slot.restored = 0;
    digits.push_back(slot);
  }
  rightPanel = new ScreenSprite("right_up.tga", kPanelWidth, kPanelHeight, 0.0f, 0.0f);
  rightPanel->CreateDeviceResources(device);
  leftPanel = new ScreenSprite("left_up.tga", kPanelWidth, kPanelHeight, 0.0f, 0.0f);
  leftPanel->CreateDeviceResources(device);
  // Reset makes each value equal its shown value, so the first render's exchange returns at once
  // and DrawDigits restores digits on demand.
  Reset();
}

// The score starts at 0 and the counter at 100. Each pair is equal, so nothing is exchanged until
// SetValues changes a value.
void ScoreDisplay::Reset() {
  shownScore = 0;
  score = 0;
  shownCounter = 100;
  counter = 100;
}

// Values are only stored here. Digit restoring and releasing happen at the next render.
void ScoreDisplay::SetValues(int newScore, int newCounter) {
  score = newScore;
  counter = newCounter;
}

// Any character other than '0' to '9' returns null, as does a digit whose slot is not created yet.
// Example: '7' gives digits[7].
DigitSlot* ScoreDisplay::SlotOf(char c) {
  const int d = c - '0';
  if (d < 0 || d > 9 || static_cast<size_t>(d) >= digits.size()) return nullptr;
  return &digits[d];
}

// Each distinct digit is restored at most once. For 100, '1' and '0' are restored, and the second
// '0' is skipped because its slot is already marked.
void ScoreDisplay::RestoreDigitsOf(int value) {
  for (char c : Decimal(value)) {
    DigitSlot* slot = SlotOf(c);
    if (slot && !slot->restored) {
      slot->sprite->RestoreDeviceResources();
      slot->restored = 1;
    }
  }
}

void ScoreDisplay::ReleaseDigitsOf(int value) {
  for (char c : Decimal(value)) {
    DigitSlot* slot = SlotOf(c);
    if (slot && slot->restored) {
      slot->sprite->ReleaseVolatileResources();
      slot->restored = 0;
    }
  }
}

// Releasing before restoring matters: a digit present in both numbers ends up restored. Example:
// 120 to 121 releases '1', '2' and '0', then restores '1' and '2'.
void ScoreDisplay::ExchangeDigits(int value, int& shown) {
  if (value == shown) return;
  ReleaseDigitsOf(shown);
  RestoreDigitsOf(value);
  shown = value;
}

void ScoreDisplay::DrawDigits(int value, float firstX, float y, float s) {
  const std::string text = Decimal(value);
  for (size_t i = 0; i < text.size(); ++i) {
    DigitSlot* slot = SlotOf(text[i]);
    if (!slot) continue;
    // The other number's exchange may have released this digit.
    if (!slot->restored) {
      slot->sprite->RestoreDeviceResources();
      slot->restored = 1;
    }
    ScreenSprite& sprite = *slot->sprite;
    sprite.SetSize(kDigitWidth * s, kDigitHeight * s);
    // Digit i's left edge is firstX plus i times the sprite's width just set, 42s. y is the
    // digits' vertical centre.
    sprite.SetPosition(firstX + static_cast<float>(i) * sprite.width, y - sprite.height / 2);
    sprite.Render();
  }
}

// The score is drawn before the counter's exchange runs. A digit that exchange releases has
// already been drawn this frame, and DrawDigits restores it again next frame.
void ScoreDisplay::Render(float width, float height) {
  RenderScore(width, height);
  RenderCounter(width, height);
}

void ScoreDisplay::RenderScore(float width, float) {
  const float s = width / kLayoutWidth;
  if (rightPanel) {
    rightPanel->SetSize(kPanelWidth * s, kPanelHeight * s);
    // The right panel is flush with the right edge.
    rightPanel->SetPosition(width - rightPanel->width, 0.0f);
    rightPanel->Render();
  }
  ExchangeDigits(score, shownScore);
  // The score's digits are centred on w - 277s.
  const float digitWidth = kDigitWidth * s;
  const float n = static_cast<float>(Decimal(score).size());
  // Example at s = 1 with score 120 (n = 3): firstX is 982 - 42 = 940. The digits span 940 to
  // 1066, centred on 1003, which is 1280 - 277.
  DrawDigits(score, (width - 298.0f * s) - (n - 1.0f) * digitWidth / 2, 56.0f * s, s);
}

void ScoreDisplay::RenderCounter(float width, float) {
  const float s = width / kLayoutWidth;
  if (leftPanel) {
    leftPanel->SetSize(kPanelWidth * s, kPanelHeight * s);
    leftPanel->SetPosition(0.0f, 0.0f);
    leftPanel->Render();
  }
  ExchangeDigits(counter, shownCounter);
  // The counter's digits are centred on 279s.
  const float digitWidth = kDigitWidth * s;
  const float n = static_cast<float>(Decimal(counter).size());
  // Example at s = 1 with counter 100: firstX is 279 - 63 = 216, and the digits span 216 to 342.
  DrawDigits(counter, 279.0f * s - n * digitWidth / 2, 56.0f * s, s);
}

void ScoreDisplay::RestoreDeviceResources() {
  if (rightPanel) rightPanel->RestoreDeviceResources();
  if (leftPanel) leftPanel->RestoreDeviceResources();
  // Only the digits of the shown numbers are restored here. Any other digit is restored lazily by
  // DrawDigits.
  RestoreDigitsOf(shownScore);
  RestoreDigitsOf(shownCounter);
}

void ScoreDisplay::ReleaseVolatileResources() {
  if (rightPanel) rightPanel->ReleaseVolatileResources();
  if (leftPanel) leftPanel->ReleaseVolatileResources();
  // Every restored slot is released, even one no shown number uses, and its flag is cleared for
  // the next restore.
  for (DigitSlot& slot : digits)
    if (slot.restored) {
      slot.sprite->ReleaseVolatileResources();
      slot.restored = 0;
    }
}

void ScoreDisplay::DestroyDeviceResources() {
  for (DigitSlot& slot : digits) slot.sprite->DestroyDeviceResources();
  if (rightPanel) rightPanel->DestroyDeviceResources();
  if (leftPanel) leftPanel->DestroyDeviceResources();
}
