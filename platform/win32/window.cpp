// Window classes, the window table, geometry and the window bridge over SDL2.
#include "platform/win32/window.h"

#include <strings.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/cursor.h"
#include "platform/win32/internal/cursor_art.h"
#include "platform/win32/diagnostics.h"
#include "platform/win32/internal/resources.h"
#include "platform/win32/internal/window_bridge.h"
#include "platform/win32/internal/window_state.h"

namespace platform::detail {
namespace {

struct WindowClass {
  std::string name;
  WNDPROC proc;
  HCURSOR cursor;
  HICON icon;
};

std::vector<WindowClass>& Classes() {
  static std::vector<WindowClass> classes;
  return classes;
}

// Records are never freed, only reused, so a pointer to one stays valid
// while a window procedure creates or destroys other windows.
std::vector<std::unique_ptr<WindowRecord>>& Records() {
  static std::vector<std::unique_ptr<WindowRecord>> records;
  return records;
}

constexpr int kMenuBarHeight = 19;
constexpr uintptr_t kIndexBits = 16;
constexpr uintptr_t kIndexMask = (uintptr_t{1} << kIndexBits) - 1;

const WindowClass* FindClass(LPCSTR name) {
  if (!name || reinterpret_cast<uintptr_t>(name) <= 0xFFFF) return nullptr;
  for (const WindowClass& c : Classes())
    if (strcasecmp(c.name.c_str(), name) == 0) return &c;
  return nullptr;
}

size_t IndexOf(const WindowRecord& record) {
  auto& records = Records();
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].get() == &record) return i;
  return records.size();
}

void SendSize(WindowRecord& w, WPARAM kind) {
  SendMessageA(HandleOf(w), WM_SIZE, kind, MAKELPARAM(ClientWidth(w), ClientHeight(w)));
}

}  // namespace

WindowRecord* Find(HWND hwnd) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
  const uintptr_t index = (value & kIndexMask);
  if (index == 0) return nullptr;
  auto& records = Records();
  if (index - 1 >= records.size()) return nullptr;
  WindowRecord* record = records[index - 1].get();
  if (!record->live || record->generation != (value >> kIndexBits)) return nullptr;
  return record;
}

WindowRecord* FindBySdlId(Uint32 id) {
  if (id == 0) return nullptr;
  for (auto& record : Records())
    if (record->live && record->sdlId == id) return record.get();
  return nullptr;
}

HWND HandleOf(const WindowRecord& record) {
  const uintptr_t value = (uintptr_t{record.generation} << kIndexBits) | (IndexOf(record) + 1);
  return reinterpret_cast<HWND>(value);
}

WindowRecord* CursorWindow() {
  SDL_Window* focus = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetMouseFocus() : nullptr;
  WindowRecord* first = nullptr;
  for (auto& record : Records()) {
    if (!record->live) continue;
    if (record->sdl == focus) return record.get();
    if (!first) first = record.get();
  }
  return first;
}

int ClientWidth(const WindowRecord& w) { return w.fullscreen ? w.modeWidth : w.width; }
int ClientHeight(const WindowRecord& w) { return w.fullscreen ? w.modeHeight : w.height; }

namespace {
// The part of the window the client is shown in while fullscreen.
void PresentArea(const WindowRecord& w, int* x, int* y, int* width, int* height) {
  if (w.presentWidth > 0 && w.presentHeight > 0) {
    *x = w.presentX;
    *y = w.presentY;
    *width = w.presentWidth;
    *height = w.presentHeight;
    return;
  }
  *x = 0;
  *y = 0;
  SDL_GetWindowSize(w.sdl, width, height);
  if (*width <= 0) *width = 1;
  if (*height <= 0) *height = 1;
}

int Clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }
}  // namespace

POINT WindowToClient(const WindowRecord& w, int x, int y) {
  if (!w.fullscreen) return POINT{x, y};
  int px, py, pw, ph;
  PresentArea(w, &px, &py, &pw, &ph);
  // The client pixel under the centre of the window pixel.
  const int64_t cx = (int64_t{2 * (x - px) + 1} * w.modeWidth) / (2 * int64_t{pw});
  const int64_t cy = (int64_t{2 * (y - py) + 1} * w.modeHeight) / (2 * int64_t{ph});
  return POINT{Clamp(static_cast<int>(cx), 0, w.modeWidth - 1), Clamp(static_cast<int>(cy), 0, w.modeHeight - 1)};
}

POINT ClientToWindow(const WindowRecord& w, int x, int y) {
  if (!w.fullscreen) return POINT{x, y};
  int px, py, pw, ph;
  PresentArea(w, &px, &py, &pw, &ph);
  // The window pixel under the centre of the client pixel; while the back
  // buffer is shown at least 1:1 this maps back to the same client pixel.
  const int64_t wx = px + (int64_t{2 * x + 1} * pw) / (2 * int64_t{w.modeWidth});
  const int64_t wy = py + (int64_t{2 * y + 1} * ph) / (2 * int64_t{w.modeHeight});
  return POINT{static_cast<LONG>(wx), static_cast<LONG>(wy)};
}

POINT ClientOrigin(const WindowRecord& w) {
  if (w.fullscreen) return POINT{0, 0};
  return POINT{w.x, w.y};
}

void ResizeSdlWindow(WindowRecord& w, int width, int height) {
  int current = 0, currentHeight = 0;
  SDL_GetWindowSize(w.sdl, &current, &currentHeight);
  // SDL reports a size change it makes itself at once (SIZE_CHANGED); one
  // it need not make brings no event, so nothing is awaited then.
  if (current == width && currentHeight == height) return;
  w.sizeRequested = true;
  w.requestedWidth = width;
  w.requestedHeight = height;
  w.passingSizes = 0;
  SDL_SetWindowSize(w.sdl, width, height);
}

WindowRecord* PendingPaint(HWND hwnd) {
  if (hwnd) {
    WindowRecord* w = Find(hwnd);
    return w && w->paintPending ? w : nullptr;
  }
  for (auto& record : Records())
    if (record->live && record->paintPending) return record.get();
  return nullptr;
}

void ScreenSize(int* width, int* height) {
  for (auto& record : Records()) {
    if (record->live && record->fullscreen) {
      *width = record->modeWidth;
      *height = record->modeHeight;
      return;
    }
  }
  SDL_DisplayMode mode{};
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    *width = mode.w;
    *height = mode.h;
    return;
  }
  *width = 0;
  *height = 0;
}

}  // namespace platform::detail

using platform::detail::ClientHeight;
using platform::detail::ClientWidth;
using platform::detail::Find;
using platform::detail::WindowRecord;

ATOM RegisterClassA(const WNDCLASSA* wc) {
  using platform::detail::Classes;
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || reinterpret_cast<uintptr_t>(wc->lpszClassName) <= 0xFFFF)
    return 0;
  if (platform::detail::FindClass(wc->lpszClassName)) return 0;
  Classes().push_back({wc->lpszClassName, wc->lpfnWndProc, wc->hCursor, wc->hIcon});
  return static_cast<ATOM>(0xC000 + Classes().size());
}

HGDIOBJ GetStockObject(int object) {
  // Brushes only paint the window background, which the device covers.
  return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x5700 + (object & 0xFF)));
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (!instance && name == IDC_ARROW) return platform::ArrowCursor();
  return nullptr;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                     HWND, HMENU, HINSTANCE, LPVOID) {
  using namespace platform::detail;
  const WindowClass* wc = FindClass(className);
  if (!wc) return nullptr;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    platform::DiagError("win32", "CreateWindowExA: the video subsystem is not started");
    return nullptr;
  }
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if (style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
  if (!(style & WS_VISIBLE)) flags |= SDL_WINDOW_HIDDEN;
  SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
  if (!sdl) {
    platform::DiagError("win32", "CreateWindowExA: %s", SDL_GetError());
    return nullptr;
  }
  SDL_StopTextInput();
  if (SDL_Surface* icon = platform::IconSurface(wc->icon)) SDL_SetWindowIcon(sdl, icon);

  auto& records = Records();
  WindowRecord* record = nullptr;
  for (auto& r : records)
    if (!r->live) {
      record = r.get();
      break;
    }
  if (!record) {
    if (records.size() >= kIndexMask) {
      SDL_DestroyWindow(sdl);
      return nullptr;
    }
    records.push_back(std::make_unique<WindowRecord>());
    record = records.back().get();
  }
  const uint32_t generation = record->generation + 1;
  *record = WindowRecord{};
  record->live = true;
  record->generation = generation;
  record->sdl = sdl;
  record->sdlId = SDL_GetWindowID(sdl);
  record->proc = wc->proc;
  record->classCursor = wc->cursor;
  record->style = style;
  record->exStyle = exStyle;
  SDL_GetWindowPosition(sdl, &record->x, &record->y);
  SDL_GetWindowSize(sdl, &record->width, &record->height);
  record->paintPending = (style & WS_VISIBLE) != 0;
  const HWND hwnd = HandleOf(*record);

  int screenW = 0, screenH = 0;
  ScreenSize(&screenW, &screenH);
  MINMAXINFO info{};
  info.ptMaxSize = POINT{screenW, screenH};
  info.ptMaxTrackSize = POINT{screenW, screenH};
  SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  if (!Find(hwnd)) return nullptr;
  if (info.ptMinTrackSize.x > 0 && info.ptMinTrackSize.y > 0)
    SDL_SetWindowMinimumSize(sdl, info.ptMinTrackSize.x, info.ptMinTrackSize.y);
  SendSize(*record, SIZE_RESTORED);
  if (!Find(hwnd)) return nullptr;
  if (UseVirtualCursor()) SDL_SetRelativeMouseMode(SDL_TRUE);
  UpdateCursorVisibility();
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  using namespace platform::detail;
  WindowRecord* w = Find(hwnd);
  if (!w || w->destroying) return FALSE;
  w->destroying = true;
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  w = Find(hwnd);
  SDL_Window* sdl = w->sdl;
  const uint32_t generation = w->generation;
  *w = WindowRecord{};
  w->generation = generation;
  DropMessagesFor(hwnd);
  SDL_DestroyWindow(sdl);
  UpdateCursorVisibility();
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD, BOOL menu) {
  if (!rect) return FALSE;
  if (menu) rect->top -= platform::detail::kMenuBarHeight;
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  const WindowRecord* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  const POINT origin = platform::detail::ClientOrigin(*w);
  *rect = RECT{origin.x, origin.y, origin.x + ClientWidth(*w), origin.y + ClientHeight(*w)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  const WindowRecord* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, ClientWidth(*w), ClientHeight(*w)};
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  WindowRecord* w = Find(hwnd);
  if (!w) return FALSE;
  if (!(flags & SWP_NOMOVE) && (x != w->x || y != w->y)) {
    w->x = x;
    w->y = y;
    SDL_SetWindowPosition(w->sdl, x, y);
  }
  if (!(flags & SWP_NOSIZE)) {
    if (cx < 1) cx = 1;
    if (cy < 1) cy = 1;
    if (cx != w->width || cy != w->height) {
      const bool clientChanges = !w->fullscreen;
      w->width = cx;
      w->height = cy;
      platform::detail::ResizeSdlWindow(*w, cx, cy);
      if (clientChanges) platform::detail::SendSize(*w, SIZE_RESTORED);
      w = Find(hwnd);
      if (!w) return TRUE;
    }
  }
  if (flags & SWP_SHOWWINDOW) {
    SDL_ShowWindow(w->sdl);
    w->paintPending = true;
  }
  if (flags & SWP_HIDEWINDOW) SDL_HideWindow(w->sdl);
  return TRUE;
}

LONG GetWindowLongA(HWND hwnd, int index) {
  const WindowRecord* w = Find(hwnd);
  if (!w) return 0;
  if (index == GWL_STYLE) return static_cast<LONG>(w->style);
  if (index == GWL_EXSTYLE) return static_cast<LONG>(w->exStyle);
  return 0;
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  WindowRecord* w = Find(hwnd);
  if (!w) return 0;
  DWORD* slot = index == GWL_STYLE ? &w->style : (index == GWL_EXSTYLE ? &w->exStyle : nullptr);
  if (!slot) return 0;
  const LONG previous = static_cast<LONG>(*slot);
  *slot = static_cast<DWORD>(value);
  return previous;
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  const WindowRecord* w = Find(hwnd);
  if (!w || index != GCLP_HCURSOR) return 0;
  return reinterpret_cast<ULONG_PTR>(w->classCursor);
}

int GetSystemMetrics(int index) {
  int width = 0, height = 0;
  switch (index) {
    case SM_CXSCREEN: platform::detail::ScreenSize(&width, &height); return width;
    case SM_CYSCREEN: platform::detail::ScreenSize(&width, &height); return height;
    case SM_CYMENU: return platform::detail::kMenuBarHeight;
    default: return 0;
  }
}

HMENU LoadMenuA(HINSTANCE, LPCSTR) { return nullptr; }
HMENU GetMenu(HWND) { return nullptr; }
BOOL SetMenu(HWND, HMENU) { return FALSE; }
BOOL DestroyMenu(HMENU) { return FALSE; }
INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) { return -1; }

namespace platform {

SDL_Window* SdlWindowOf(HWND hwnd) {
  const WindowRecord* w = Find(hwnd);
  return w ? w->sdl : nullptr;
}

bool SetWindowFullscreen(HWND hwnd, bool fullscreen, int modeWidth, int modeHeight) {
  WindowRecord* w = Find(hwnd);
  if (!w) return false;
  if (fullscreen && (modeWidth < 1 || modeHeight < 1)) return false;
  const int oldWidth = ClientWidth(*w);
  const int oldHeight = ClientHeight(*w);
  if (fullscreen) {
    if (SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      DiagError("win32", "SetWindowFullscreen: %s", SDL_GetError());
      return false;
    }
    w->fullscreen = true;
    w->modeWidth = modeWidth;
    w->modeHeight = modeHeight;
  } else if (w->fullscreen) {
    if (SDL_SetWindowFullscreen(w->sdl, 0) != 0) {
      DiagError("win32", "SetWindowFullscreen: %s", SDL_GetError());
      return false;
    }
    w->fullscreen = false;
    // Put back the windowed place and size (without a window manager SDL
    // does not restore the size); the events this brings are ours.
    detail::ResizeSdlWindow(*w, w->width, w->height);
    SDL_SetWindowPosition(w->sdl, w->x, w->y);
  }
  w->presentWidth = 0;
  w->presentHeight = 0;
  detail::UpdateCursorVisibility();
  if (ClientWidth(*w) != oldWidth || ClientHeight(*w) != oldHeight) detail::SendSize(*w, SIZE_RESTORED);
  return true;
}

bool IsWindowFullscreen(HWND hwnd) {
  const WindowRecord* w = Find(hwnd);
  return w && w->fullscreen;
}

void SetPresentRect(HWND hwnd, int x, int y, int width, int height) {
  WindowRecord* w = Find(hwnd);
  if (!w) return;
  w->presentX = x;
  w->presentY = y;
  w->presentWidth = width;
  w->presentHeight = height;
}

}  // namespace platform
