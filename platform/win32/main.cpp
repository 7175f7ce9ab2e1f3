// The process entry point: starts SDL's video and hands over to the program's WinMain.
#include <SDL.h>

#include "platform/win32/diagnostics.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"

int main(int, char**) {
  // Reads PLATFORM_DEBUG now, so a misspelt channel is reported at once.
  platform::ProcessDiagnosticFilter();
  if (!platform::StartVideo()) return 1;
  static char commandLine[] = "";
  // Any non-null value: the program only passes it back to the layer.
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
  const int result = WinMain(instance, nullptr, commandLine, SW_SHOWDEFAULT);
  SDL_Quit();
  return result;
}
