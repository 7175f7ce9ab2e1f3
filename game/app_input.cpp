// The game's window messages: firing, menu clicks, pause, resume and back, name entry, fullscreen and aim input.
#include "game/game_app.h"
#include "game/game_world.h"
#include "game/machine_gun.h"
#include "platform/win32/cursor.h"
#include "platform/win32/keys.h"
#include "platform/win32/window.h"

namespace {

// Before the world is loaded there is no scene: nothing is being played.
bool GameRunning(const GameWorld& world) { return world.scene != nullptr && !world.scene->stopped && !world.paused; }

}  // namespace

void GameApp::PauseResumeOrBack(bool rightButton) {
  GameWorld* world = GameWorld::Instance();
  if (GameRunning(*world)) {
    world->paused = 1;
    world->overlay = 1;
    world->pauseStart = appTime;
  } else if (world->paused && !world->menu.visible) {
    world->overlay = 0;
    world->paused = 0;
    world->startTime += appTime - world->pauseStart;
    world->pausedSpan = appTime - world->pauseStart;
  } else if (rightButton) {
    world->menu.backByRightButton = 1;
  } else {
    world->menu.backByKey = 1;
  }
}

LRESULT GameApp::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  GameWorld* world = GameWorld::Instance();
  switch (message) {
    case WM_LBUTTONDOWN: {
      if (GameRunning(*world)) {
        MachineGun* gun = MachineGun::Instance();
        gun->fireRequest = 1;
        gun->trigger = 1;
      }
      world->menu.clicked = 1;
      if (world->menu.exitHighlighted) SendMessageA(hwnd, WM_CLOSE, 0, 0);
      break;
    }

    case WM_LBUTTONUP: MachineGun::Instance()->trigger = 0; break;

    case WM_RBUTTONDOWN: PauseResumeOrBack(true); break;

    case WM_MOUSEMOVE: {
      const WORD x = LOWORD(lParam), y = HIWORD(lParam);
      cursorClientX = static_cast<float>(x);
      cursorClientY = static_cast<float>(y);
      POINT screen{x, y};
      ClientToScreen(mainWindow, &screen);
      cursorScreenX = static_cast<float>(screen.x);
      cursorScreenY = static_cast<float>(screen.y);
      mouseMoved = 1;
      break;
    }

    // While another window has the focus the pointer is the player's:
    // its movement does not aim (UpdateFrame drops it).
    case WM_KILLFOCUS: focusAway = 1; break;

    case WM_SETFOCUS:
      if (focusAway) focusReturned = 1;
      focusAway = 0;
      break;

    case WM_KEYUP: {
      MenuScreen& menu = world->menu;
      if (wParam != VK_F5 && menu.showTopScores && menu.nameEntryActive && menu.topScores != nullptr) {
        if (wParam == VK_RETURN) {
          menu.nameEntryActive = 0;
          menu.topScores->editing = false;
        }
        menu.topScores->HandleKey(static_cast<int>(wParam));
      }
      if (wParam == VK_F5) {
        // The options page follows the switch, as if its fullscreen row had
        // been clicked; a switch that failed changes neither.
        if (SUCCEEDED(SwitchFullscreen()) && menu.options != nullptr) menu.options->FullscreenSwitched(!isWindowed);
        RecenterCursor();
        yaw = 0.0f;
        pitch = 0.0f;
        RECT client{};
        GetClientRect(mainWindow, &client);
        cursorClientX = static_cast<float>(client.right / 2);
        cursorClientY = static_cast<float>(client.bottom / 2);
        mouseMoved = 1;
      }
      if (wParam == VK_ESCAPE) PauseResumeOrBack(false);
      break;
    }

    default: break;
  }
  return AppFramework::HandleMessage(hwnd, message, wParam, lParam);
}
