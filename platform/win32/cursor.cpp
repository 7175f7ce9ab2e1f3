// The system cursor over SDL: show counter, shape, device cursor, the position model and warping.
#include "platform/win32/cursor.h"

#include <cstring>

#include "platform/win32/internal/cursor_art.h"
#include "platform/win32/internal/window_bridge.h"
#include "platform/win32/internal/window_state.h"

namespace platform::detail {
namespace {

struct CursorState {
  int counter = 0;
  HCURSOR shape = nullptr;
  SDL_Cursor* deviceCursor = nullptr;
  bool deviceShow = false;
  POINT model{0, 0};
  SDL_Cursor* arrow = nullptr;
  // What was last handed to SDL, so that repeated calls cost nothing.
  SDL_Cursor* applied = nullptr;
  int appliedShown = -1;
};

CursorState& State() {
  static CursorState state;
  return state;
}

// SDL's cursor for the layer's arrow, made once from its monochrome art.
SDL_Cursor* ArrowSdlCursor() {
  CursorState& s = State();
  if (s.arrow) return s.arrow;
  const CursorArt& art = ArrowCursorArt();
  // Windows AND/XOR masks to SDL's data/mask: mask = NOT and; data = NOT and XOR xor.
  Uint8 data[sizeof art.andMask];
  Uint8 mask[sizeof art.andMask];
  for (size_t i = 0; i < sizeof art.andMask; ++i) {
    mask[i] = static_cast<Uint8>(~art.andMask[i]);
    data[i] = static_cast<Uint8>(mask[i] ^ art.xorMask[i]);
  }
  s.arrow = SDL_CreateCursor(data, mask, art.width, art.height, art.hotspotX, art.hotspotY);
  return s.arrow;
}

}  // namespace

void SetCursorModel(POINT screen) { State().model = screen; }
POINT CursorModel() { return State().model; }

bool UseVirtualCursor() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "wayland") == 0;
}

void UpdateCursorVisibility() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  CursorState& s = State();
  const WindowRecord* w = CursorWindow();
  SDL_Cursor* cursor = nullptr;
  if (w && w->fullscreen && s.deviceShow && s.deviceCursor) {
    cursor = s.deviceCursor;
  } else if (s.counter >= 0 && s.shape) {
    cursor = s.shape == ArrowCursor() ? ArrowSdlCursor() : SDL_GetDefaultCursor();
  }
  const int shown = cursor ? 1 : 0;
  if (cursor && cursor != s.applied) {
    SDL_SetCursor(cursor);
    s.applied = cursor;
  }
  if (shown != s.appliedShown) {
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    s.appliedShown = shown;
  }
}

}  // namespace platform::detail

using platform::detail::Find;
using platform::detail::WindowRecord;

int ShowCursor(BOOL show) {
  platform::detail::CursorState& s = platform::detail::State();
  s.counter += show ? 1 : -1;
  platform::detail::UpdateCursorVisibility();
  return s.counter;
}

HCURSOR SetCursor(HCURSOR cursor) {
  platform::detail::CursorState& s = platform::detail::State();
  const HCURSOR previous = s.shape;
  s.shape = cursor;
  platform::detail::UpdateCursorVisibility();
  return previous;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = platform::detail::CursorModel();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  using namespace platform::detail;
  SetCursorModel(POINT{x, y});
  WindowRecord* w = CursorWindow();
  // Another window has the input focus: the pointer is the user's, as with
  // every program on the desktop, and only the model moves.
  if (!w || w->focusLost || UseVirtualCursor()) return TRUE;
  const POINT origin = ClientOrigin(*w);
  const POINT target = ClientToWindow(*w, x - origin.x, y - origin.y);
  SDL_WarpMouseInWindow(w->sdl, target.x, target.y);
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  const WindowRecord* w = Find(hwnd);
  if (!w || !point) return FALSE;
  const POINT origin = platform::detail::ClientOrigin(*w);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  const WindowRecord* w = Find(hwnd);
  if (!w || !point) return FALSE;
  const POINT origin = platform::detail::ClientOrigin(*w);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

namespace platform {

void SetDeviceCursor(SDL_Cursor* cursor, bool show) {
  detail::CursorState& s = detail::State();
  s.deviceCursor = cursor;
  s.deviceShow = show;
  // The device may have freed the cursor it gave before: apply afresh.
  s.applied = nullptr;
  detail::UpdateCursorVisibility();
}

}  // namespace platform
