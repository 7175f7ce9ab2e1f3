// YWindow: the services library's record of the application's main window.
#pragma once

#include "platform/win32/win_types.h"

// The window-class description the record keeps (the fields of a Win32
// window class that the record sets).
struct YWindowClass {
  UINT style = 0;
  void* windowProcedure = nullptr;
  int classExtraBytes = 0;
  int windowExtraBytes = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  const char* menuName = nullptr;
  const char* className = "QUARNCLASS";
};

class YWindow {
 public:
  // Sets the initial values and makes this the process-wide window record.
  YWindow();
  // Stops being the process-wide record when it is the current one.
  ~YWindow();
  YWindow(const YWindow&) = delete;
  YWindow& operator=(const YWindow&) = delete;

  // The process-wide record, or null.
  static YWindow* Current();

  // Registering a class and creating a window of the record's own is not
  // supported here: always 0 (the program gives the record its main window).
  int Create(int showCommand);

  HINSTANCE instance = nullptr;
  DWORD reserved = 0;
  HWND window = nullptr;
  YWindowClass windowClass;
  char caption[256];
  DWORD style = 0x80000000u;  // WS_POPUP
  int x = 0;
  int y = 0;
  int width = 200;
  int height = 200;
  HMENU menu = nullptr;
  int active = 1;
};
