// What the Direct3D, DirectSound and GDI modules of the layer need of the window module.
#pragma once

#include "platform/internal_only.h"

#include "platform/win32/win_types.h"

struct SDL_Window;
struct SDL_Cursor;

namespace platform {

// The SDL window behind a window handle; null for a stale or unknown handle.
SDL_Window* SdlWindowOf(HWND hwnd);

// Enters or leaves desktop fullscreen for a back buffer of modeWidth x
// modeHeight. While fullscreen the "screen" is the mode: GetSystemMetrics,
// GetWindowRect, GetClientRect and the cursor functions answer in mode
// pixels. The SDL events this switch causes are absorbed (only WM_SIZE is
// sent, and only when the client size changes). Returns false on failure.
bool SetWindowFullscreen(HWND hwnd, bool fullscreen, int modeWidth, int modeHeight);
bool IsWindowFullscreen(HWND hwnd);

// Where Present last put the back buffer inside the window's drawable, in
// window pixels (the letterbox in fullscreen); the cursor functions map
// SDL positions through it while fullscreen.
void SetPresentRect(HWND hwnd, int x, int y, int width, int height);

// The device's cursor (from SetCursorProperties) and its ShowCursor flag;
// the window module decides what cursor is visible (device cursor in
// fullscreen, else the class or SetCursor shape when the counter is >= 0).
void SetDeviceCursor(SDL_Cursor* cursor, bool show);

// Called on every focus change of a layer window (the mixer mutes while
// unfocused). Listeners are kept for the whole process.
using FocusListener = void (*)(bool focused);
void AddFocusListener(FocusListener listener);

}  // namespace platform
