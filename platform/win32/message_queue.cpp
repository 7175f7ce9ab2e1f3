// The message queue: SDL events become window messages in one private FIFO; sending, dispatching, quitting.
#include <deque>
#include <vector>

#include "platform/win32/cursor.h"
#include "platform/win32/internal/focus_listeners.h"
#include "platform/win32/keys.h"
#include "platform/win32/window.h"
#include "platform/win32/internal/window_state.h"

namespace platform::detail {
namespace {

struct Entry {
  MSG msg;
  Uint16 modifiers;  // keyboard modifiers when the message was made
};

struct QueueState {
  std::deque<Entry> fifo;
  bool quitPosted = false;
  int quitCode = 0;
  Uint16 modifiers = 0;       // modifiers of the last SDL keyboard event
  Uint16 takenModifiers = 0;  // modifiers of the last message taken from the queue
  Uint32 buttons = 0;         // SDL button mask
};

QueueState& State() {
  static QueueState state;
  return state;
}

// User moves and resizes seen in one pump, merged into one
// WM_ENTERSIZEMOVE / WM_SIZE / WM_EXITSIZEMOVE triple per window.
struct SizeMove {
  HWND hwnd;
  int oldWidth, oldHeight;
};

WPARAM MouseKeyFlags() {
  const QueueState& s = State();
  WPARAM flags = 0;
  if (s.buttons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
  if (s.buttons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
  if (s.buttons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
  if (s.modifiers & KMOD_SHIFT) flags |= MK_SHIFT;
  if (s.modifiers & KMOD_CTRL) flags |= MK_CONTROL;
  return flags;
}

// Keyboard events without a focus window go to the program's window.
WindowRecord* KeyboardWindow(Uint32 id) {
  WindowRecord* w = FindBySdlId(id);
  return w ? w : CursorWindow();
}

void NoteUserChange(std::vector<SizeMove>& changes, WindowRecord& w) {
  const HWND hwnd = HandleOf(w);
  for (const SizeMove& c : changes)
    if (c.hwnd == hwnd) return;
  changes.push_back({hwnd, w.width, w.height});
}

// Whether a size event belongs to a change the layer asked for:
// the requested state itself, or one the window system passes through on
// the way there (a late answer to an earlier request). Such events update
// the rectangle and bring WM_SIZE only, never a move/size triple.
bool AnswersRequest(bool& requested, int& passing, bool matches) {
  if (!requested) return false;
  if (matches) {
    requested = false;
    return true;
  }
  if (++passing <= kMaxPassingEvents) return true;
  requested = false;
  return false;
}

void ConvertWindowEvent(const SDL_WindowEvent& e, std::vector<SizeMove>& changes) {
  WindowRecord* w = FindBySdlId(e.windowID);
  if (!w) return;
  const HWND hwnd = HandleOf(*w);
  switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED: w->paintPending = true; break;
    case SDL_WINDOWEVENT_MINIMIZED:
      w->minimized = true;
      QueueMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      w->minimized = false;
      QueueMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(ClientWidth(*w), ClientHeight(*w)));
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      w->minimized = false;
      QueueMessage(hwnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(ClientWidth(*w), ClientHeight(*w)));
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      // While fullscreen the client is the mode, whatever SDL's window does.
      if (w->fullscreen || e.data1 < 1 || e.data2 < 1) break;
      const bool ours = AnswersRequest(w->sizeRequested, w->passingSizes,
                                       e.data1 == w->requestedWidth && e.data2 == w->requestedHeight);
      if (e.data1 == w->width && e.data2 == w->height) break;
      if (!ours) NoteUserChange(changes, *w);
      w->width = e.data1;
      w->height = e.data2;
      if (ours) QueueMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->width, w->height));
      break;
    }
    case SDL_WINDOWEVENT_MOVED:
      // The layer's own moves are in the record already and match.
      if (w->fullscreen || (e.data1 == w->x && e.data2 == w->y)) break;
      NoteUserChange(changes, *w);
      w->x = e.data1;
      w->y = e.data2;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      if (!w->closeSent) {
        w->closeSent = true;
        QueueMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      w->focusLost = false;
      if (UseVirtualCursor()) SDL_SetRelativeMouseMode(SDL_TRUE);
      NotifyFocusChanged(true);
      QueueMessage(hwnd, WM_SETFOCUS, 0, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      w->focusLost = true;
      NotifyFocusChanged(false);
      QueueMessage(hwnd, WM_KILLFOCUS, 0, 0);
      break;
    default: break;
  }
}

void ConvertMotion(const SDL_MouseMotionEvent& e) {
  WindowRecord* w = FindBySdlId(e.windowID);
  if (!w) return;
  State().buttons = e.state;
  POINT client;
  if (UseVirtualCursor()) {
    const POINT origin = ClientOrigin(*w);
    const POINT model = CursorModel();
    client.x = model.x - origin.x + e.xrel;
    client.y = model.y - origin.y + e.yrel;
    client.x = client.x < 0 ? 0 : (client.x >= ClientWidth(*w) ? ClientWidth(*w) - 1 : client.x);
    client.y = client.y < 0 ? 0 : (client.y >= ClientHeight(*w) ? ClientHeight(*w) - 1 : client.y);
  } else {
    if (!w->fullscreen && (e.x < 0 || e.y < 0 || e.x >= w->width || e.y >= w->height)) return;
    client = WindowToClient(*w, e.x, e.y);
  }
  const POINT origin = ClientOrigin(*w);
  SetCursorModel(POINT{origin.x + client.x, origin.y + client.y});
  QueueMessage(HandleOf(*w), WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(client.x, client.y));
}

void ConvertButton(const SDL_MouseButtonEvent& e) {
  WindowRecord* w = FindBySdlId(e.windowID);
  if (!w) return;
  UINT down, up;
  switch (e.button) {
    case SDL_BUTTON_LEFT:
      down = WM_LBUTTONDOWN;
      up = WM_LBUTTONUP;
      break;
    case SDL_BUTTON_RIGHT:
      down = WM_RBUTTONDOWN;
      up = WM_RBUTTONUP;
      break;
    case SDL_BUTTON_MIDDLE:
      down = WM_MBUTTONDOWN;
      up = WM_MBUTTONUP;
      break;
    default: return;
  }
  const bool pressed = e.state == SDL_PRESSED;
  if (pressed)
    State().buttons |= SDL_BUTTON(e.button);
  else
    State().buttons &= ~SDL_BUTTON(e.button);
  POINT client;
  if (UseVirtualCursor()) {
    const POINT origin = ClientOrigin(*w);
    const POINT model = CursorModel();
    client = POINT{model.x - origin.x, model.y - origin.y};
  } else {
    client = WindowToClient(*w, e.x, e.y);
  }
  QueueMessage(HandleOf(*w), pressed ? down : up, MouseKeyFlags(), MAKELPARAM(client.x, client.y));
}

void ConvertKey(const SDL_KeyboardEvent& e) {
  State().modifiers = e.keysym.mod;
  WindowRecord* w = KeyboardWindow(e.windowID);
  if (!w) return;
  bool extended = false;
  int scanCode = 0;
  const UINT vk = platform::VirtualKeyFromSdl(e.keysym.scancode, e.keysym.sym, &scanCode, &extended);
  if (vk == 0) return;
  const bool release = e.state == SDL_RELEASED;
  const bool alt = (e.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
  UINT message;
  if (release)
    message = alt ? WM_SYSKEYUP : WM_KEYUP;
  else
    message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
  const LPARAM lParam = platform::KeyMessageLParam(scanCode, extended, alt, e.repeat != 0, release);
  QueueMessage(HandleOf(*w), message, vk, lParam);
}

void ConvertQuit() {
  WindowRecord* w = CursorWindow();
  if (!w || w->closeSent) return;
  w->closeSent = true;
  QueueMessage(HandleOf(*w), WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Moves every waiting SDL event into the FIFO.
void Pump() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  std::vector<SizeMove> changes;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_WINDOWEVENT: ConvertWindowEvent(e.window, changes); break;
      case SDL_MOUSEMOTION: ConvertMotion(e.motion); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: ConvertButton(e.button); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: ConvertKey(e.key); break;
      case SDL_QUIT: ConvertQuit(); break;
      default: break;
    }
  }
  for (const SizeMove& c : changes) {
    WindowRecord* w = Find(c.hwnd);
    if (!w) continue;
    QueueMessage(c.hwnd, WM_ENTERSIZEMOVE, 0, 0);
    if (w->width != c.oldWidth || w->height != c.oldHeight)
      QueueMessage(c.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(ClientWidth(*w), ClientHeight(*w)));
    QueueMessage(c.hwnd, WM_EXITSIZEMOVE, 0, 0);
  }
}

bool Matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (hwnd && msg.hwnd != hwnd) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

void Stamp(MSG* msg) {
  msg->time = SDL_WasInit(SDL_INIT_TIMER | SDL_INIT_VIDEO) ? SDL_GetTicks() : 0;
  msg->pt = CursorModel();
}

}  // namespace

void QueueMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Entry entry{};
  entry.msg.hwnd = hwnd;
  entry.msg.message = message;
  entry.msg.wParam = wParam;
  entry.msg.lParam = lParam;
  Stamp(&entry.msg);
  entry.modifiers = State().modifiers;
  State().fifo.push_back(entry);
}

void DropMessagesFor(HWND hwnd) {
  auto& fifo = State().fifo;
  for (auto it = fifo.begin(); it != fifo.end();) {
    if (it->msg.hwnd == hwnd)
      it = fifo.erase(it);
    else
      ++it;
  }
}

Uint16 TakenModifiers() { return State().takenModifiers; }

}  // namespace platform::detail

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  using namespace platform::detail;
  if (!msg) return FALSE;
  Pump();
  QueueState& s = State();
  for (auto it = s.fifo.begin(); it != s.fifo.end(); ++it) {
    if (!Matches(it->msg, hwnd, filterMin, filterMax)) continue;
    *msg = it->msg;
    if (removeFlags & PM_REMOVE) {
      s.takenModifiers = it->modifiers;
      s.fifo.erase(it);
      // As on Windows, the window sets its cursor before it sees the move.
      if (msg->message == WM_MOUSEMOVE)
        SendMessageA(msg->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg->hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
    return TRUE;
  }
  const bool wantsPaint = (filterMin == 0 && filterMax == 0) || (WM_PAINT >= filterMin && WM_PAINT <= filterMax);
  if (wantsPaint) {
    // A paint comes only when nothing else waits, and until it is validated.
    if (WindowRecord* w = PendingPaint(hwnd)) {
      *msg = MSG{};
      msg->hwnd = HandleOf(*w);
      msg->message = WM_PAINT;
      Stamp(msg);
      return TRUE;
    }
  }
  // As on Windows, the quit message ignores the filters.
  if (s.quitPosted) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(s.quitCode);
    Stamp(msg);
    if (removeFlags & PM_REMOVE) s.quitPosted = false;
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  while (!PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE)) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return -1;
    SDL_WaitEvent(nullptr);
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const platform::detail::WindowRecord* w = platform::detail::Find(hwnd);
  if (!w) return 0;
  const WNDPROC proc = w->proc;
  return proc(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  platform::detail::QueueState& s = platform::detail::State();
  s.quitPosted = true;
  s.quitCode = exitCode;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  platform::detail::WindowRecord* w = platform::detail::Find(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & (LPARAM{1} << 29))) SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(w->classCursor);
        return TRUE;
      }
      return 0;
    case WM_PAINT: w->paintPending = false; return 0;
    default: return 0;
  }
}
