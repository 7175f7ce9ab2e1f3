// ScoreDisplay on the in-memory device: panel and digit positions at 1280 and 640 pixels wide, and the release/restore
// bookkeeping of the shared digit sprites.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/screens/score_display.h"
#include "tests/assets/assets_test_support.h"
#include "tests/support/memory_device.h"

namespace {

using test_support::Call;
using test_support::MemoryDevice;

// One drawn rectangle: its picture and its top-left corner and size in pixels.
struct Drawn {
  IDirect3DBaseTexture8* texture;
  float x, y, width, height;
};

class Score : public assets_test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    for (const std::string name : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "right_up", "left_up"})
      WriteFile("Textures/" + name + ".tga", assets_test::Tga(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu)));
    display.CreateDeviceResources(device);
    display.RestoreDeviceResources();
  }
  void TearDown() override {
    display.ReleaseVolatileResources();
    display.DestroyDeviceResources();
    device->Release();
    DataFolderTest::TearDown();
  }
  // Draws the display and returns what was drawn, in order.
  std::vector<Drawn> RenderOnce(int score, int counter, float width) {
    device->calls.clear();
    display.SetValues(score, counter);
    display.Render(width, width * 0.8f);
    std::vector<Drawn> out;
    IDirect3DBaseTexture8* texture = nullptr;
    for (const Call& c : device->calls) {
      if (c.kind == Call::Texture && c.a == 0) texture = c.texture;
      if (c.kind != Call::Draw) continue;
      float v[2][7];  // vertices 0 (left, bottom) and 1 (left, top) of the rectangle
      std::memcpy(v, c.vertices.data(), sizeof v);
      float right[7];
      std::memcpy(right, c.vertices.data() + 2 * 28, sizeof right);
      out.push_back({texture, v[1][0] + 0.5f, v[1][1] + 0.5f, right[0] - v[1][0], v[0][1] - v[1][1]});
    }
    return out;
  }
  IDirect3DBaseTexture8* Digit(int d) { return display.digits[d].sprite->texture; }
  int Restored() {
    int mask = 0;
    for (int d = 0; d < 10; ++d) mask |= display.digits[d].restored << d;
    return mask;
  }

  MemoryDevice* device = new MemoryDevice();
  ScoreDisplay display;  // frees its sprites when it goes
};

TEST_F(Score, StartsWithScore0AndCounter100) {
  EXPECT_EQ(display.digits.size(), 10u);
  EXPECT_EQ(display.score, 0);
  EXPECT_EQ(display.shownScore, 0);
  EXPECT_EQ(display.counter, 100);
  EXPECT_EQ(display.shownCounter, 100);
  // The shown numbers' digits, "0" and "1", are restored.
  EXPECT_EQ(Restored(), 0b11);
  for (int d = 0; d < 10; ++d) EXPECT_NE(Digit(d), nullptr) << d;
  EXPECT_EQ(display.digits[7].sprite->resolvedPath, ".\\Textures\\7.tga");
  EXPECT_EQ(display.rightPanel->resolvedPath, ".\\Textures\\right_up.tga");
  EXPECT_EQ(display.leftPanel->resolvedPath, ".\\Textures\\left_up.tga");
}

// Positions scaled by s = w / 1280: the score's digits centred on w - 277s,
// the counter's on 279s, all 25.5s from the top, 42s x 61s each; the panels
// 411s x 193s at the two top corners.
TEST_F(Score, PanelsAndDigitsAtTheirLayoutPlaces) {
  struct Case {
    float w;
    int score, counter;
    std::vector<std::pair<int, float>> scoreDigits, counterDigits;  // digit and left edge in units of s
  };
  const Case cases[] = {
      {1280, 10, 100, {{1, 1280 - 319}, {0, 1280 - 277}}, {{1, 216}, {0, 258}, {0, 300}}},
      {640, 10, 100, {{1, 1280 - 319}, {0, 1280 - 277}}, {{1, 216}, {0, 258}, {0, 300}}},
      {1280, 0, 0, {{0, 1280 - 298}}, {{0, 258}}},
      {640, 0, 0, {{0, 1280 - 298}}, {{0, 258}}},
      {640, 357, 42, {{3, 1280 - 340}, {5, 1280 - 298}, {7, 1280 - 256}}, {{4, 237}, {2, 279}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "w " << c.w << " score " << c.score << " counter " << c.counter);
    const float s = c.w / 1280.0f;
    const std::vector<Drawn> drawn = RenderOnce(c.score, c.counter, c.w);
    ASSERT_EQ(drawn.size(), 2 + c.scoreDigits.size() + c.counterDigits.size());
    size_t i = 0;
    auto expect = [&](IDirect3DBaseTexture8* texture, float x, float y, float width, float height) {
      const Drawn& d = drawn[i++];
      EXPECT_EQ(d.texture, texture) << "draw " << i - 1;
      EXPECT_NEAR(d.x, x, 1e-3f) << "draw " << i - 1;
      EXPECT_NEAR(d.y, y, 1e-3f) << "draw " << i - 1;
      EXPECT_NEAR(d.width, width, 1e-3f) << "draw " << i - 1;
      EXPECT_NEAR(d.height, height, 1e-3f) << "draw " << i - 1;
    };
    expect(display.rightPanel->texture, c.w - 411 * s, 0, 411 * s, 193 * s);
    for (auto [digit, x] : c.scoreDigits) expect(Digit(digit), x * s, 25.5f * s, 42 * s, 61 * s);
    expect(display.leftPanel->texture, 0, 0, 411 * s, 193 * s);
    for (auto [digit, x] : c.counterDigits) expect(Digit(digit), x * s, 25.5f * s, 42 * s, 61 * s);
  }
}

TEST_F(Score, AChangedScoreExchangesOnlyItsDigits) {
  RenderOnce(9, 57, 1280);
  EXPECT_EQ(Restored(), (1 << 9) | (1 << 5) | (1 << 7));
  EXPECT_EQ(display.shownScore, 9);
  EXPECT_EQ(display.shownCounter, 57);
  const long buffers = device->vertexBuffersCreated;
  // 9 -> 10: the sprite of "9" is released, those of "1" and "0" restored.
  RenderOnce(10, 57, 1280);
  EXPECT_EQ(Restored(), (1 << 1) | (1 << 0) | (1 << 5) | (1 << 7));
  EXPECT_EQ(display.digits[9].sprite->vertexBuffer, nullptr);
  EXPECT_NE(display.digits[1].sprite->vertexBuffer, nullptr);
  EXPECT_EQ(device->vertexBuffersCreated, buffers + 2);
  // Unchanged values release and restore nothing more.
  for (int frame = 0; frame < 3; ++frame) RenderOnce(10, 57, 1280);
  EXPECT_EQ(device->vertexBuffersCreated, buffers + 2);
  EXPECT_EQ(Restored(), (1 << 1) | (1 << 0) | (1 << 5) | (1 << 7));
}

TEST_F(Score, OneSpriteIsDrawnWhereverItsDigitIsShown) {
  RenderOnce(10, 100, 640);
  // The score goes from 10 to 23: "1" and "0" are released although the
  // counter shows them; the counter's draw restores them before drawing.
  const std::vector<Drawn> drawn = RenderOnce(23, 100, 640);
  ASSERT_EQ(drawn.size(), 7u);
  int zeros = 0;
  for (const Drawn& d : drawn) zeros += d.texture == Digit(0);
  EXPECT_EQ(zeros, 2);
  EXPECT_EQ(drawn[4].texture, Digit(1));
  EXPECT_EQ(Restored(), (1 << 0) | (1 << 1) | (1 << 2) | (1 << 3));
  // In a frame with score 10 and counter 100, "0" is drawn three times.
  const std::vector<Drawn> again = RenderOnce(10, 100, 640);
  zeros = 0;
  for (const Drawn& d : again) zeros += d.texture == Digit(0);
  EXPECT_EQ(zeros, 3);
}

TEST_F(Score, AfterADeviceResetOnlyTheShownDigitsAreRestored) {
  RenderOnce(42, 88, 1280);
  display.ReleaseVolatileResources();
  EXPECT_EQ(Restored(), 0);
  for (const DigitSlot& slot : display.digits) EXPECT_EQ(slot.sprite->vertexBuffer, nullptr);
  EXPECT_EQ(display.rightPanel->vertexBuffer, nullptr);
  display.RestoreDeviceResources();
  EXPECT_EQ(Restored(), (1 << 4) | (1 << 2) | (1 << 8));
  EXPECT_NE(display.leftPanel->vertexBuffer, nullptr);
  // A digit another value needs is restored when first drawn.
  const std::vector<Drawn> drawn = RenderOnce(42, 87, 1280);
  EXPECT_EQ(drawn.size(), 6u);
  EXPECT_EQ(Restored(), (1 << 4) | (1 << 2) | (1 << 8) | (1 << 7));
}

TEST_F(Score, ResetShowsScore0AndCounter100Again) {
  RenderOnce(5, 3, 1280);
  display.Reset();
  EXPECT_EQ(display.score, 0);
  EXPECT_EQ(display.shownScore, 0);
  EXPECT_EQ(display.counter, 100);
  EXPECT_EQ(display.shownCounter, 100);
  // The digits of the old values were not exchanged by the reset; drawing
  // restores what the new ones need.
  const std::vector<Drawn> drawn = RenderOnce(0, 100, 1280);
  EXPECT_EQ(drawn.size(), 6u);
  for (const Drawn& d : drawn) EXPECT_NE(d.texture, nullptr);
}

}  // namespace
