// YWindow: the services library's record of the application's main window.
#pragma once

#include "platform/win32/win_types.h"

// The window-class description the record keeps (the fields of a Win32
// window class that the record sets).
struct YWindowClass {
  UINT style = 0;
  void* windowProcedure = nullptr;  // YWindow::WindowProc once the record is made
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

  // Registers the record's window class (filling in a missing instance,
  // cursor and icon first) and creates, shows and updates a window from the
  // record's caption, style, place, size and menu. 1 on success, 0 when the
  // window could not be created.
  int Create(int showCommand);

  // The class's window procedure: WM_DESTROY posts the quit message,
  // WM_SETFOCUS and WM_KILLFOCUS set the current record's active flag to 1
  // and 0; then the hooks of list 5 may handle the message, else the
  // default window procedure answers.
  static LRESULT WindowProc(HWND window, UINT message, WPARAM first, LPARAM second);

  // Two operations the module has always carried: they take nothing, do
  // nothing, and nothing calls them.
  static void EmptyOperationA() {}
  static void EmptyOperationB() {}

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
