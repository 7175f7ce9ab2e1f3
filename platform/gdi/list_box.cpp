// The list box window procedure: items, the current item and the top line, painted into the window's SDL surface.
#include "platform/gdi/list_box.h"

#include <SDL.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/win32/internal/window_bridge.h"

namespace {

// Pixel height passed to CreateFontA as a negative number, which asks for that character height;
// LineHeight adds 5 to it for the row pitch.
constexpr int kFontPixels = 13;
// Left inset of each line's text, in pixels.
constexpr int kMargin = 2;

// The state of one list box window, kept in Boxes() under its handle.
struct ListBox {
  std::deque<std::string> items;
  // Index of the first visible item; Paint draws from here and ScrollIntoView and LB_DELETESTRING
  // move it.
  int top = 0;
  // Index of the current item, or -1 for none, as LB_GETCURSEL reports it.
  int current = -1;
  // Stored by LB_SETHORIZONTALEXTENT and returned by LB_GETHORIZONTALEXTENT; nothing else reads
  // it.
  int horizontalExtent = 0;
};

std::map<HWND, ListBox>& Boxes() {
  // Allocated once and never deleted, so the map stays usable even while static objects are being
  // destroyed.
  static auto* boxes = new std::map<HWND, ListBox>();
  return *boxes;
}

// The text as shown: control characters (line ends above all) left out.
std::string Shown(const std::string& text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32) out += c;
  return out;
}

// A text cell of the 13-pixel font is 17 pixels high (ascent plus descent).
int LineHeight() { return kFontPixels + 5; }

int VisibleLines(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // Whole rows only: a 100-pixel client area holds 100 / 18 = 5 lines.
  const int lines = (client.bottom - client.top) / LineHeight();
  // At least one line, so a window shorter than a row still shows, and scrolls to, its current
  // item.
  return lines > 0 ? lines : 1;
}

void Paint(HWND window, const ListBox& box) {
  SDL_Window* sdl = platform::SdlWindowOf(window);
  if (!sdl) return;
  // The window surface is drawn by the CPU; the GL context stays with its window.
  SDL_Window* glWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext glContext = SDL_GL_GetCurrentContext();
  SDL_Surface* surface = SDL_GetWindowSurface(sdl);
  if (!surface) return;
  const int width = surface->w, height = surface->h;

  // The text is drawn with GDI into a 32-bit top-down DIB section, then converted into the SDL
  // window surface.
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    // 0xFF in every byte makes the whole bitmap white before any text is drawn.
    std::memset(bits, 0xFF, static_cast<size_t>(width) * height * 4);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT font = CreateFontA(-kFontPixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Sans");
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    const int lines = VisibleLines(window);
    // Only items from top onward that fit the visible lines are drawn; item i goes on row i - top,
    // at y = (i - top) * 18 + 1.
    for (int i = box.top; i < static_cast<int>(box.items.size()) && i < box.top + lines; ++i) {
      const std::string text = Shown(box.items[static_cast<size_t>(i)]);
      // A line whose shown text is empty draws nothing; its row is already white.
      if (!text.empty())
        ExtTextOutA(dc, kMargin, (i - box.top) * LineHeight() + 1, ETO_OPAQUE, nullptr, text.c_str(),
                    static_cast<UINT>(text.size()), nullptr);
    }
    if (font) {
      SelectObject(dc, oldFont);
      DeleteObject(font);
    }
    // Some surfaces must be locked before their pixels are written.
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    // Each DIB pixel is a 32-bit 0x00RRGGBB word, which SDL reads as ARGB8888 and converts to
    // whatever format the window surface uses.
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, bits, width * 4, surface->format->format,
                      surface->pixels, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(sdl);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
  // Restores the GL context that was current on entry if the surface work left another one
  // current.
  if (glWindow && glContext && SDL_GL_GetCurrentContext() != glContext) SDL_GL_MakeCurrent(glWindow, glContext);
}

void ScrollIntoView(HWND window, ListBox& box, int index) {
  const int lines = VisibleLines(window);
  // An index above the top line becomes the new top line; an index below the last visible line
  // makes it the last one.
  if (index < box.top) box.top = index;
  // Example: 5 visible lines, top 0, index 7: top becomes 7 - 5 + 1 = 3, so item 7 is the bottom
  // row.
  if (index >= box.top + lines) box.top = index - lines + 1;
}

LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The state is dropped before the default handling; the lookup below would otherwise create it
  // anew.
  if (message == WM_DESTROY) {
    Boxes().erase(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  // operator[] creates an empty box the first time a window gets any other message.
  ListBox& box = Boxes()[window];
  const int count = static_cast<int>(box.items.size());
  // WPARAM is read as signed, so (WPARAM)-1 becomes -1.
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  switch (message) {
    case LB_ADDSTRING: {
      const char* text = reinterpret_cast<const char*>(lParam);
      if (!text) return LB_ERR;
      if (count >= platform::kListBoxMaxItems) return LB_ERRSPACE;
      box.items.emplace_back(text);
      InvalidateRect(window, nullptr, FALSE);
      // The new item's index is the old count.
      return count;
    }
    case LB_DELETESTRING:
      if (index < 0 || index >= count) return LB_ERR;
      box.items.erase(box.items.begin() + index);
      if (box.current == index)
        box.current = -1;
      else if (box.current > index)
        --box.current;
      // Items after the deleted one shift up by one, so a top past the deletion moves with them.
      // Example: top 5, delete 2: top becomes 4.
      if (box.top > index) --box.top;
      // Then top is clamped to the last remaining item, or 0 when the list is empty.
      if (const int left = static_cast<int>(box.items.size()); box.top >= left) box.top = left > 0 ? left - 1 : 0;
      InvalidateRect(window, nullptr, FALSE);
      return static_cast<LRESULT>(box.items.size());
    case LB_RESETCONTENT:
      box.items.clear();
      box.top = 0;
      box.current = -1;
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case LB_SETCURSEL:
      // -1 clears the current item; the answer is still LB_ERR.
      if (index == -1) {
        box.current = -1;
        return LB_ERR;
      }
      if (index < 0 || index >= count) return LB_ERR;
      box.current = index;
      ScrollIntoView(window, box, index);
      InvalidateRect(window, nullptr, FALSE);
      return index;
    case LB_GETCURSEL: return box.current;
    case LB_GETCOUNT: return count;
    case LB_GETTOPINDEX: return box.top;
    case LB_GETTEXTLEN:
      if (index < 0 || index >= count) return LB_ERR;
      return static_cast<LRESULT>(box.items[static_cast<size_t>(index)].size());
    case LB_GETTEXT: {
      if (index < 0 || index >= count || !lParam) return LB_ERR;
      const std::string& text = box.items[static_cast<size_t>(index)];
      std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
      return static_cast<LRESULT>(text.size());
    }
    case LB_SETHORIZONTALEXTENT: box.horizontalExtent = index; return 0;
    case LB_GETHORIZONTALEXTENT: return box.horizontalExtent;
    case WM_PAINT: Paint(window, box); return DefWindowProcA(window, message, wParam, lParam);  // validates the window
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

namespace platform {

void RegisterSystemControls() {
  static bool registered = false;
  if (registered) return;
  // The framebuffer of a window surface is the X server's, never a GL
  // texture that would need a context of its own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  WNDCLASSA list{};
  list.lpfnWndProc = &ListBoxProc;
  list.lpszClassName = "LISTBOX";
  // registered is set only on success, so a failed registration is tried again on the next call.
  registered = RegisterClassA(&list) != 0;
}

}  // namespace platform
