// GDI device contexts, DIB sections, fonts, text output and cursor bitmaps, as the game's code calls them.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/win_types.h"

using COLORREF = DWORD;

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | (((WORD)((BYTE)(g))) << 8) | (((DWORD)((BYTE)(b))) << 16)))
#define GetRValue(c) ((BYTE)((c)&0xFF))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xFF))

#define CLR_INVALID ((COLORREF)0xFFFFFFFF)
#define GDI_ERROR 0xFFFFFFFFu

// Map modes.
#define MM_TEXT 1

// GetDeviceCaps indices.
#define LOGPIXELSY 90

// Text alignment.
#define TA_NOUPDATECP 0
#define TA_LEFT 0
#define TA_TOP 0

// ExtTextOut options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// Font weights.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

// Character sets, precisions, qualities and pitches (accepted; the layer
// renders every font antialiased).
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2

// Bitmap formats.
#define BI_RGB 0
#define DIB_RGB_COLORS 0

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};

// Device contexts. GetDC accepts only NULL (the screen); a memory context
// starts with a 1 x 1 monochrome bitmap and the system font selected.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// FALSE, with nothing done, for an object still selected into a context.
BOOL DeleteObject(HGDIOBJ object);

int SetMapMode(HDC dc, int mode);      // MM_TEXT only; 0 for any other mode
int GetDeviceCaps(HDC dc, int index);  // LOGPIXELSY = 96; 0 for anything else
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
UINT SetTextAlign(HDC dc, UINT align);  // TA_TOP | TA_LEFT only; GDI_ERROR otherwise

// (a × b) ÷ c with a 64-bit product, rounded half away from zero; −1 when c
// is 0 or the result does not fit.
int MulDiv(int a, int b, int c);

// Bitmaps. Only 32-bit BI_RGB DIB sections; the pixels are zero-filled and
// rows are width × 4 bytes; a negative height gives a top-down section.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
int GetObjectA(HGDIOBJ object, int size, LPVOID out);  // bitmaps only
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
BOOL GetIconInfo(HICON icon, ICONINFO* info);

// Fonts and text. Width, escapement, orientation, underline, strike-out,
// character set, precisions, quality and pitch are accepted and not used.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size);
// Options 0 or ETO_OPAQUE, no rectangle, no spacing array.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);

namespace platform::gdi {

// Device contexts, bitmaps and fonts alive now, stock objects not counted.
size_t LiveObjectCount();

// The family name of the installed face a font resolved to ("" for none).
std::string FontFamilyName(HFONT font);

}  // namespace platform::gdi
