// MessageBoxA over a test hook, standard error or SDL's message box.
#include "platform/win32/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {
namespace {
MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

void PrintBox(const char* text, const char* caption) { std::fprintf(stderr, "[%s] %s\n", caption, text); }
}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) { return std::exchange(Hook(), std::move(hook)); }

}  // namespace platform

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!text) text = "";
  if (!caption) caption = "Error";
  if (platform::Hook()) {
    platform::Hook()(owner, text, caption, type);
    return IDOK;
  }
  const char* mode = std::getenv("PLATFORM_MESSAGEBOX");
  if (mode && std::strcmp(mode, "stderr") == 0) {
    platform::PrintBox(text, caption);
    return IDOK;
  }
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if ((type & 0xF0) == MB_ICONERROR)
    flags = SDL_MESSAGEBOX_ERROR;
  else if ((type & 0xF0) == MB_ICONWARNING)
    flags = SDL_MESSAGEBOX_WARNING;
  if (SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) != 0) platform::PrintBox(text, caption);
  return IDOK;
}
