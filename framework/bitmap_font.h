// A text font rendered once with GDI into one alpha texture and drawn as textured quads.
#pragma once

#include <cstddef>

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx_math.h"

// The vertex of BitmapFont::DrawText3D: position, normal, one pair of
// texture coordinates. Default construction leaves the fields unset.
struct TextMeshVertex {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;
  float tu, tv;
};

constexpr DWORD kTextMeshVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
static_assert(sizeof(TextMeshVertex) == 32);
static_assert(kTextMeshVertexFvf == 0x112);

TextMeshVertex MakeTextMeshVertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, float tu, float tv);

// Characters 32 to 126 of one Windows font, laid out left to right and top
// to bottom in one square A4R4G4B4 texture (white, the glyph coverage as
// alpha). Measuring works after CreateDeviceResources, drawing after
// RestoreDeviceResources. The font owns its texture, vertex buffer and state
// blocks; the device is borrowed.
class BitmapFont {
 public:
  // Font flags.
  static constexpr DWORD kBold = 1;
  static constexpr DWORD kItalic = 2;
  static constexpr DWORD kDepthTest = 4;

  // Draw flags: centred and two-sided apply to DrawText3D only; filtered
  // samples the glyphs with linear filtering for that draw.
  static constexpr DWORD kDrawCentred = 1;
  static constexpr DWORD kDrawTwoSided = 2;
  static constexpr DWORD kDrawFiltered = 4;

  static constexpr size_t kFaceNameSize = 80;
  static constexpr int kFirstChar = 32;
  static constexpr int kLastChar = 126;
  static constexpr size_t kGlyphCount = 96;  // 32 to 127; 127 stays empty
  // The dynamic vertex buffer: room for 300 screen vertices (50 characters).
  static constexpr UINT kVertexBufferBytes = 8400;

  // faceName is copied and cut to 79 characters; height is in points.
  BitmapFont(const char* faceName, DWORD height, DWORD flags);
  ~BitmapFont();

  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;

  // Builds the glyph texture and the glyph rectangles.
  HRESULT CreateDeviceResources(IDirect3DDevice8* device);
  // Creates the vertex buffer and records the saved and the drawing state block.
  HRESULT RestoreDeviceResources();
  HRESULT ReleaseVolatileResources();
  HRESULT DestroyDeviceResources();

  // The size of text in texels of the glyph texture: the widest row, and one
  // line height per row.
  HRESULT MeasureText(const char* text, SIZE* extent) const;

  // Text at viewport-relative (x, y), −1 the left or top edge and +1 the
  // right or bottom one; a line is viewport height × yScale pixels high.
  HRESULT DrawTextRelative(float x, float y, float z, float xScale, float yScale, D3DCOLOR colour, const char* text,
                           DWORD drawFlags);
  // Text at (x, y) in pixels, each glyph at its unscaled size.
  HRESULT DrawTextAt(float x, float y, D3DCOLOR colour, const char* text, DWORD drawFlags);
  // Text as geometry in the plane z = 0 of the current transforms, ten
  // texels to one unit, y upwards.
  HRESULT DrawText3D(const char* text, DWORD drawFlags);

  char faceName[kFaceNameSize];
  DWORD height;
  DWORD flags;
  IDirect3DDevice8* device = nullptr;
  IDirect3DTexture8* texture = nullptr;
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  DWORD textureWidth = 0;
  DWORD textureHeight = 0;
  float textScale = 1.0f;
  // Texture rectangle (left, top, right, bottom) of each character from 32,
  // in texture coordinates 0 to 1.
  float glyphCoords[kGlyphCount][4] = {};
  DWORD savedState = 0;
  DWORD drawState = 0;

 private:
  static bool IsDrawable(unsigned char c) { return c >= kFirstChar && c <= kLastChar; }
  const float* Glyph(unsigned char c) const { return glyphCoords[c - kFirstChar]; }
  // Height of the space character's rectangle in texels.
  float LineHeight() const;
  // Writes and draws the quads of the screen-space calls, 50 characters per
  // draw call, then restores the saved state. A glyph's size in pixels is
  // its size in texels times the two scales; a newline goes back to startX
  // and down by lineAdvance.
  HRESULT DrawScreenText(float startX, float startY, float z, D3DCOLOR colour, const char* text, float glyphScaleX,
                         float glyphScaleY, float lineAdvance);
  // Selects the drawing state, the vertex format and the stream.
  void BeginDraw(DWORD fvf, UINT stride, DWORD drawFlags);
};
