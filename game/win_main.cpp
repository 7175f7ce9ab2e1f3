// Korvash's entry point: chooses the settings file, creates the window and the device, runs the game.
#include "game/game_app.h"
#include "platform/win32/cursor.h"
#include "platform/win32/winmain.h"
#include "services/ini_settings.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Without the file every option reads as off and nothing is saved.
  IniSetFile("./korvash.ini");
  GameApp app;
  if (FAILED(app.CreateWindowAndDevice(instance))) return 0;
  // The menu draws its own cursor; fullscreen shows the device's.
  ShowCursor(FALSE);
  return app.RunMainLoop();
}
