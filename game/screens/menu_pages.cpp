// MenuScreen per frame: the in-game overlay, the main-menu column, the four pages, the buttons and the game flow.
#include "game/game_world.h"
#include "game/scene.h"
#include "game/screens/menu_screen.h"
#include "services/sound/sound_facade.h"

namespace {

constexpr int kShownRanks = 15;  // a new score below this rank (from 0) is named
constexpr int kKeyEnter = 13;

// A rectangle in client pixels: position and size of a picture, or a hit box
// given by its edges.
struct Rect {
  float x, y, width, height;
};
struct Box {
  float left, top, right, bottom;
  // Edges belong to the box.
  bool Contains(float px, float py) const { return left <= px && px <= right && top <= py && py <= bottom; }
};

void Draw(ScreenSprite* sprite, const Rect& where) {
  if (!sprite) return;
  sprite->SetSize(where.width, where.height);
  sprite->SetPosition(where.x, where.y);
  sprite->Render();
}

// Draws the button's highlighted picture when the cursor is in its box, else
// its normal one; whether the cursor is in the box.
bool DrawButton(ScreenSprite* normal, const Rect& normalRect, ScreenSprite* highlighted, const Rect& highlightedRect,
                const Box& box, float cursorX, float cursorY) {
  const bool hovered = box.Contains(cursorX, cursorY);
  if (hovered)
    Draw(highlighted, highlightedRect);
  else
    Draw(normal, normalRect);
  return hovered;
}

void PlayClick(const OptionsScreen* options) {
  if (!options || options->sound != 1) return;
  SoundLoadSample("buttonmenu");
  SoundPlay("buttonmenu", 0, 0);
}

}  // namespace

void MenuScreen::UpdateAndRender(float w, float h, float cursorX, float cursorY, float time,
                                 DisplayModeSize displayMode) {
  GameWorld* world = GameWorld::Instance();
  Scene* scene = world->scene;
  const float s = w / 1280.0f;
  if (cursor) {
    cursor->SetSize(33.0f * s, 33.0f * s);
    cursor->SetPosition(cursorX, cursorY);
  }

  // The game that has just ended hands in its score once.
  if (scorePending == 1 && world->paused == 0) {
    if (topScores) {
      topScores->AddScore(scene ? scene->score : 0);
      if (topScores->editRank < kShownRanks) {
        showTopScores = 1;
        visible = 1;
        nameEntryActive = 1;
        topScores->editing = true;
      } else {
        showTopScores = 0;
        visible = 0;
        nameEntryActive = 0;
        topScores->editing = false;
        showGameOver = 1;
      }
    }
    scorePending = 0;
  }

  if (visible == 0) {
    const Box row{0.0f, h - 111.0f * s, 0.0f, h - 39.0f * s};
    if (world->paused == 0) {
      Draw(background, {0.0f, 0.0f, 1280.0f * s, 1024.0f * s});
      const bool hovered = DrawButton(items[1].normal, {39.0f * s, h - 78.0f * s, 295.0f * s, 39.0f * s},
                                      items[1].highlighted, {34.0f * s, h - 78.0f * s, 305.0f * s, 40.0f * s},
                                      {6.0f * s, row.top, 367.0f * s, row.bottom}, cursorX, cursorY);
      if (hovered && clicked == 1) {
        PlayClick(options);
        world->Reset(time);
        world->overlay = 0;
        if (scene) scene->stopped = false;
        clicked = 0;
        showGameOver = 0;
      }
      if (showGameOver == 1)
        Draw(gameOverPicture, {w / 2.0f - 447.0f * s / 2.0f, h / 2.0f - 79.0f * s / 2.0f, 447.0f * s, 79.0f * s});
    } else {
      Draw(pausePicture, {w / 2.0f - 247.0f * s / 2.0f, h / 2.0f - 79.0f * s / 2.0f, 247.0f * s, 79.0f * s});
      const bool hovered = DrawButton(resumeButton, {39.0f * s, h - 78.0f * s, 270.0f * s, 39.0f * s},
                                      resumeButtonHighlighted, {34.0f * s, h - 78.0f * s, 280.0f * s, 40.0f * s},
                                      {6.0f * s, row.top, 309.0f * s, row.bottom}, cursorX, cursorY);
      if (hovered && clicked == 1) {
        PlayClick(options);
        world->overlay = 0;
        world->paused = 0;
        world->startTime += time - world->pauseStart;
        world->pausedSpan = time - world->pauseStart;
        clicked = 0;
      }
    }
    const bool hovered = DrawButton(items[0].normal, {w - 259.0f * s, h - 78.0f * s, 220.0f * s, 39.0f * s},
                                    items[0].highlighted, {w - 264.0f * s, h - 78.0f * s, 230.0f * s, 40.0f * s},
                                    {w - 292.0f * s, row.top, w - 39.0f * s, row.bottom}, cursorX, cursorY);
    if (hovered && clicked == 1) {
      PlayClick(options);
      // The paused flag stays: an abandoned game never hands in its score.
      visible = 1;
      clicked = 0;
      showGameOver = 0;
      if (scene) scene->stopped = true;
    }
  }

  if (visible == 1) UpdateAndRenderPages(w, h, cursorX, cursorY, time, displayMode);

  clicked = 0;
  if (cursor) cursor->Render();
  backByKey = 0;
  backByRightButton = 0;
}

void MenuScreen::UpdateAndRenderPages(float w, float h, float cursorX, float cursorY, float time,
                                      DisplayModeSize displayMode) {
  const float s = w / 1280.0f;
  Draw(background, {0.0f, 0.0f, 1280.0f * s, 1024.0f * s});

  // The back button and the back requests of an open page; leaving the
  // top-scores page ends a name entry as Enter does.
  auto back = [&](BYTE& page) {
    bool left = false;
    const bool hovered = DrawButton(items[0].normal, {w - 259.0f * s, h - 78.0f * s, 220.0f * s, 39.0f * s},
                                    items[0].highlighted, {w - 262.0f * s, h - 78.0f * s, 230.0f * s, 40.0f * s},
                                    {w - 285.0f * s, h - 111.0f * s, w - 32.0f * s, h - 39.0f * s}, cursorX, cursorY);
    if (hovered && clicked == 1) {
      PlayClick(options);
      visible = 1;
      page = 0;
      clicked = 0;
      left = true;
    }
    if (backByKey == 1 || backByRightButton == 1) {
      visible = 1;
      page = 0;
      backByKey = 0;
      backByRightButton = 0;
      left = true;
    }
    if (left && &page == &showTopScores && nameEntryActive == 1) {
      if (topScores && topScores->editing) topScores->HandleKey(kKeyEnter);
      nameEntryActive = 0;
      if (topScores) topScores->editing = false;
    }
  };

  if (showHelp == 1) {
    Draw(helpTitle, {w / 2.0f - 100.0f * s / 2.0f, 80.0f * s, 100.0f * s, 40.0f * s});
    Draw(helpPage, {w / 2.0f - 390.0f * s / 2.0f, 250.0f * s, 390.0f * s, 440.0f * s});
    back(showHelp);
  }
  if (showCredits == 1) {
    Draw(creditsTitle, {w / 2.0f - 166.0f * s / 2.0f, 80.0f * s, 166.0f * s, 40.0f * s});
    Draw(creditsPage, {w / 2.0f - 390.0f * s / 2.0f, 250.0f * s, 390.0f * s, 440.0f * s});
    back(showCredits);
  }
  if (showOptions == 1) {
    // The page gets the click by value and leaves it for the back button.
    if (options) options->UpdateAndRender(clicked, w, h, cursorX, cursorY);
    back(showOptions);
  }
  if (showTopScores == 1) {
    if (topScores)
      topScores->Render(w, h, static_cast<unsigned>(displayMode.width), static_cast<unsigned>(displayMode.height),
                        options && options->fullscreen == 1);
    back(showTopScores);
  }
  if (showTopScores == 1 || showOptions == 1 || showCredits == 1 || showHelp == 1) return;

  // The main-menu column: start game, top scores, options, help, credits, exit.
  GameWorld* world = GameWorld::Instance();
  float r = 2.0f;
  for (size_t i = 2; i <= 7 && i < items.size(); ++i, r += 1.7f) {
    const MenuItem& item = items[i];
    const float normalWidth = static_cast<float>(item.normalWidth) * s;
    const float highlightedWidth = static_cast<float>(item.highlightedWidth) * s;
    const float top = 77.0f * r * s;
    const Box box{w / 2.0f - normalWidth / 2.0f - 33.0f * s, top - 33.0f * s, w / 2.0f + normalWidth / 2.0f,
                  77.0f * (r + 1.0f) * s};
    const bool hovered =
        DrawButton(item.normal, {w / 2.0f - normalWidth / 2.0f, top, normalWidth, 77.0f * s}, item.highlighted,
                   {w / 2.0f - highlightedWidth / 2.0f, top, highlightedWidth, 79.0f * s}, box, cursorX, cursorY);
    if (!hovered) {
      if (i == 7) exitHighlighted = 0;
      continue;
    }
    // The window closes at a press that finds the exit button already
    // highlighted by an earlier frame.
    exitHighlighted = i == 7 ? 1 : 0;
    if (clicked != 1) continue;
    PlayClick(options);
    switch (i) {
      case 2:
        world->Reset(time);
        world->overlay = 0;
        if (world->scene) world->scene->stopped = false;
        clicked = 0;
        visible = 0;
        break;
      case 3: showTopScores = 1; break;
      case 4: showOptions = 1; break;
      case 5: showHelp = 1; break;
      case 6: showCredits = 1; break;
      default: break;
    }
    clicked = 0;
  }
}
