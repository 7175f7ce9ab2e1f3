// Korvash's entry point: checks for the data folder, chooses the settings file, opens the window, runs the game.
#include "game/game_app.h"
#include "game/game_data_check.h"
#include "platform/win32/cursor.h"
#include "platform/win32/message_box.h"
#include "platform/win32/winmain.h"
#include "services/ini_settings.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Started outside its data folder the game would show an empty window and
  // write an empty score table there: say so and stop, writing nothing.
  const std::string missingData = MissingGameDataMessage();
  if (!missingData.empty()) {
    MessageBoxA(nullptr, missingData.c_str(), "Korvash", MB_ICONERROR);
    return 1;
  }
  // Without the file every option reads as off and nothing is saved.
  IniSetFile("./korvash.ini");
  GameApp app;
  if (FAILED(app.CreateWindowAndDevice(instance))) return 0;
  // The menu draws its own cursor; fullscreen shows the device's.
  ShowCursor(FALSE);
  return app.RunMainLoop();
}
