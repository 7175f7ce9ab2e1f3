#include "framework/bitmap_font.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/overlay_render_states.h"
#include "framework/screen_vertex.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr UINT kScreenVertexCapacity = BitmapFont::kVertexBufferBytes / sizeof(ScreenVertex);  // 300
constexpr UINT kTextMeshVertexStride = sizeof(TextMeshVertex);

// The glyph texture's side for a font height in points.
DWORD TextureSideForHeight(DWORD points) {
  if (points > 40) return 1024;
  if (points > 20) return 512;
  return 256;
}

// The A4R4G4B4 texel for one pixel of the white-on-black rendering: white
// with the coverage (the blue byte) as alpha, fully transparent where none.
WORD TexelFromCoverage(DWORD pixel) {
  const WORD alpha = static_cast<WORD>((pixel & 0xFF) / 16);
  return alpha > 0 ? static_cast<WORD>((alpha << 12) | 0x0FFF) : 0;
}

}  // namespace

TextMeshVertex MakeTextMeshVertex(const D3DXVECTOR3& position, const D3DXVECTOR3& normal, float tu, float tv) {
  TextMeshVertex vertex;
  vertex.position = position;
  vertex.normal = normal;
  vertex.tu = tu;
  vertex.tv = tv;
  return vertex;
}

BitmapFont::BitmapFont(const char* name, DWORD heightInPoints, DWORD fontFlags)
    : height(heightInPoints), flags(fontFlags) {
  std::memset(faceName, 0, sizeof(faceName));
  if (name != nullptr) std::strncpy(faceName, name, kFaceNameSize - 1);
}

BitmapFont::~BitmapFont() {
  ReleaseVolatileResources();
  DestroyDeviceResources();
}

HRESULT BitmapFont::CreateDeviceResources(IDirect3DDevice8* newDevice) {
  device = newDevice;
  textScale = 1.0f;
  // A new build starts from empty rectangles, so a font whose build fails
  // draws nothing visible.
  std::memset(glyphCoords, 0, sizeof(glyphCoords));
  if (device == nullptr) return E_FAIL;

  textureWidth = textureHeight = TextureSideForHeight(height);
  D3DCAPS8 caps{};
  if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth > 0 && caps.MaxTextureWidth < textureWidth) {
    textScale = static_cast<float>(caps.MaxTextureWidth) / static_cast<float>(textureWidth);
    textureWidth = textureHeight = caps.MaxTextureWidth;
  }

  HRESULT hr = device->CreateTexture(textureWidth, textureHeight, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture);
  if (FAILED(hr)) {
    texture = nullptr;
    return hr;
  }

  // A white-on-black rendering of the glyphs into a top-down 32-bit DIB.
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return E_FAIL;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(textureWidth);
  info.bmiHeader.biHeight = -static_cast<LONG>(textureHeight);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(dc);
    return E_FAIL;
  }
  SetMapMode(dc, MM_TEXT);

  const int pixelsPerInch = static_cast<int>(static_cast<float>(GetDeviceCaps(dc, LOGPIXELSY)) * textScale);
  HFONT font =
      CreateFontA(-MulDiv(static_cast<int>(height), pixelsPerInch, 72), 0, 0, 0, (flags & kBold) ? FW_BOLD : FW_NORMAL,
                  (flags & kItalic) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, faceName);
  if (font == nullptr) {
    DeleteObject(bitmap);
    DeleteDC(dc);
    return E_FAIL;
  }

  HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
  HGDIOBJ previousFont = SelectObject(dc, font);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, RGB(0, 0, 0));
  SetTextAlign(dc, TA_TOP);

  // Left to right, top to bottom, one blank texel right of each glyph and
  // one blank row below each line.
  const float width = static_cast<float>(textureWidth);
  const float heightTexels = static_cast<float>(textureHeight);
  LONG x = 0;
  LONG y = 0;
  for (int c = kFirstChar; c <= kLastChar; ++c) {
    const char text[2] = {static_cast<char>(c), '\0'};
    SIZE size{};
    GetTextExtentPoint32A(dc, text, 1, &size);
    if (static_cast<int64_t>(x) + size.cx + 1 > static_cast<int64_t>(textureWidth)) {
      x = 0;
      y += size.cy + 1;
    }
    ExtTextOutA(dc, x, y, ETO_OPAQUE, nullptr, text, 1, nullptr);
    float* glyph = glyphCoords[c - kFirstChar];
    glyph[0] = static_cast<float>(x) / width;
    glyph[1] = static_cast<float>(y) / heightTexels;
    glyph[2] = static_cast<float>(x + size.cx) / width;
    glyph[3] = static_cast<float>(y + size.cy) / heightTexels;
    x += size.cx + 1;
  }

  // The coverage becomes the texture's alpha; rows are addressed by the
  // pitch the lock returns.
  D3DLOCKED_RECT locked{};
  hr = texture->LockRect(0, &locked, nullptr, 0);
  if (SUCCEEDED(hr)) {
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (DWORD row = 0; row < textureHeight; ++row) {
      BYTE* rowStart = static_cast<BYTE*>(locked.pBits) + static_cast<ptrdiff_t>(row) * locked.Pitch;
      auto* texels = reinterpret_cast<WORD*>(rowStart);
      const DWORD* source = pixels + static_cast<size_t>(row) * textureWidth;
      for (DWORD column = 0; column < textureWidth; ++column) texels[column] = TexelFromCoverage(source[column]);
    }
    texture->UnlockRect(0);
  }

  SelectObject(dc, previousFont);
  SelectObject(dc, previousBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DeleteObject(font);
  return SUCCEEDED(hr) ? S_OK : hr;
}

HRESULT BitmapFont::RestoreDeviceResources() {
  if (device == nullptr) return E_FAIL;
  HRESULT hr = device->CreateVertexBuffer(kVertexBufferBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                                          &vertexBuffer);
  if (FAILED(hr)) {
    vertexBuffer = nullptr;
    return hr;
  }
  const DWORD zEnable = (flags & kDepthTest) ? TRUE : FALSE;
  for (DWORD* block : {&savedState, &drawState}) {
    device->BeginStateBlock();
    device->SetTexture(0, texture);
    RecordOverlayRenderStates(device, zEnable);
    device->EndStateBlock(block);
  }
  return S_OK;
}

HRESULT BitmapFont::ReleaseVolatileResources() {
  if (vertexBuffer != nullptr) {
    vertexBuffer->Release();
    vertexBuffer = nullptr;
  }
  if (device != nullptr) {
    if (savedState != 0) device->DeleteStateBlock(savedState);
    if (drawState != 0) device->DeleteStateBlock(drawState);
  }
  savedState = 0;
  drawState = 0;
  return S_OK;
}

HRESULT BitmapFont::DestroyDeviceResources() {
  if (texture != nullptr) {
    texture->Release();
    texture = nullptr;
  }
  device = nullptr;
  return S_OK;
}

float BitmapFont::LineHeight() const {
  const float* space = Glyph(' ');
  return (space[3] - space[1]) * static_cast<float>(textureHeight);
}

HRESULT BitmapFont::MeasureText(const char* text, SIZE* extent) const {
  if (text == nullptr || extent == nullptr) return E_FAIL;
  const float lineHeight = LineHeight();
  float width = 0.0f;
  float rowWidth = 0.0f;
  float textHeight = lineHeight;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      textHeight += lineHeight;
      rowWidth = 0.0f;
    } else if (IsDrawable(c)) {
      const float* glyph = Glyph(c);
      rowWidth += (glyph[2] - glyph[0]) * static_cast<float>(textureWidth);
      width = std::max(width, rowWidth);
    }
  }
  extent->cx = static_cast<LONG>(width);
  extent->cy = static_cast<LONG>(textHeight);
  return S_OK;
}

void BitmapFont::BeginDraw(DWORD fvf, UINT stride, DWORD drawFlags) {
  device->CaptureStateBlock(savedState);
  device->ApplyStateBlock(drawState);
  device->SetVertexShader(fvf);
  device->SetPixelShader(0);
  device->SetStreamSource(0, vertexBuffer, stride);
  if (drawFlags & kDrawFiltered) {
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  }
}

HRESULT BitmapFont::DrawScreenText(float startX, float startY, float z, D3DCOLOR colour, const char* text,
                                   float glyphScaleX, float glyphScaleY, float lineAdvance) {
  BYTE* data = nullptr;
  HRESULT hr = vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
  if (FAILED(hr)) {
    device->ApplyStateBlock(savedState);
    return hr;
  }
  auto* vertices = reinterpret_cast<ScreenVertex*>(data);
  UINT triangles = 0;
  float sx = startX;
  float sy = startY;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      sx = startX;
      sy += lineAdvance;
      continue;
    }
    if (!IsDrawable(c)) continue;
    const float* glyph = Glyph(c);
    const float left = glyph[0], top = glyph[1], right = glyph[2], bottom = glyph[3];
    const float w = (right - left) * static_cast<float>(textureWidth) * glyphScaleX;
    const float h = (bottom - top) * static_cast<float>(textureHeight) * glyphScaleY;
    if (c != ' ') {
      ScreenVertex* v = vertices + triangles * 3;
      v[0] = MakeScreenVertex(D3DXVECTOR4(sx - 0.5f, sy + h - 0.5f, z, 1.0f), colour, left, bottom);
      v[1] = MakeScreenVertex(D3DXVECTOR4(sx - 0.5f, sy - 0.5f, z, 1.0f), colour, left, top);
      v[2] = MakeScreenVertex(D3DXVECTOR4(sx + w - 0.5f, sy + h - 0.5f, z, 1.0f), colour, right, bottom);
      v[3] = MakeScreenVertex(D3DXVECTOR4(sx + w - 0.5f, sy - 0.5f, z, 1.0f), colour, right, top);
      v[4] = MakeScreenVertex(D3DXVECTOR4(sx + w - 0.5f, sy + h - 0.5f, z, 1.0f), colour, right, bottom);
      v[5] = MakeScreenVertex(D3DXVECTOR4(sx - 0.5f, sy - 0.5f, z, 1.0f), colour, left, top);
      triangles += 2;
      if (triangles * 3 > kScreenVertexCapacity - 6) {
        vertexBuffer->Unlock();
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
        hr = vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
        if (FAILED(hr)) {
          device->ApplyStateBlock(savedState);
          return hr;
        }
        vertices = reinterpret_cast<ScreenVertex*>(data);
        triangles = 0;
      }
    }
    sx += w;
  }
  vertexBuffer->Unlock();
  if (triangles > 0) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
  device->ApplyStateBlock(savedState);
  return S_OK;
}

HRESULT BitmapFont::DrawTextRelative(float x, float y, float z, float xScale, float yScale, D3DCOLOR colour,
                                     const char* text, DWORD drawFlags) {
  if (device == nullptr || vertexBuffer == nullptr || text == nullptr) return E_FAIL;
  // Without glyphs (the font could not be built) there is nothing to scale by.
  const float lineHeight = LineHeight();
  if (!(lineHeight > 0.0f)) return S_OK;

  BeginDraw(kScreenVertexFvf, kScreenVertexStride, drawFlags);
  D3DVIEWPORT8 viewport{};
  device->GetViewport(&viewport);
  const float viewportWidth = static_cast<float>(viewport.Width);
  const float viewportHeight = static_cast<float>(viewport.Height);
  const float sx = (x + 1.0f) * viewportWidth / 2.0f;
  const float sy = (y + 1.0f) * viewportHeight / 2.0f;
  return DrawScreenText(sx, sy, z, colour, text, viewportWidth * xScale / lineHeight,
                        viewportHeight * yScale / lineHeight, viewportHeight * yScale);
}

HRESULT BitmapFont::DrawTextAt(float x, float y, D3DCOLOR colour, const char* text, DWORD drawFlags) {
  if (device == nullptr || vertexBuffer == nullptr || text == nullptr) return E_FAIL;
  BeginDraw(kScreenVertexFvf, kScreenVertexStride, drawFlags);
  const float unscale = 1.0f / textScale;
  return DrawScreenText(x, y, 0.9f, colour, text, unscale, unscale, LineHeight() * unscale);
}

HRESULT BitmapFont::DrawText3D(const char* text, DWORD drawFlags) {
  if (device == nullptr || vertexBuffer == nullptr || text == nullptr) return E_FAIL;
  BeginDraw(kTextMeshVertexFvf, kTextMeshVertexStride, drawFlags);

  float startX = 0.0f;
  float startY = 0.0f;
  if (drawFlags & kDrawCentred) {
    SIZE extent{};
    MeasureText(text, &extent);
    startX = -(static_cast<float>(extent.cx) / 10.0f) / 2.0f;
    startY = -(static_cast<float>(extent.cy) / 10.0f) / 2.0f;
  }
  if (drawFlags & kDrawTwoSided) device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

  BYTE* data = nullptr;
  HRESULT hr = vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
  if (FAILED(hr)) {
    device->ApplyStateBlock(savedState);
    return hr;
  }
  auto* vertices = reinterpret_cast<TextMeshVertex*>(data);
  const D3DXVECTOR3 normal(0.0f, 0.0f, -1.0f);
  const float unitsPerTexel = 1.0f / (textScale * 10.0f);
  const float lineDrop = LineHeight() * unitsPerTexel;
  UINT vertexCount = 0;
  float x = startX;
  float y = startY;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      x = startX;
      y -= lineDrop;
      continue;
    }
    if (!IsDrawable(c)) continue;
    const float* glyph = Glyph(c);
    const float left = glyph[0], top = glyph[1], right = glyph[2], bottom = glyph[3];
    const float w = (right - left) * static_cast<float>(textureWidth) * unitsPerTexel;
    const float h = (bottom - top) * static_cast<float>(textureHeight) * unitsPerTexel;
    if (c != ' ') {
      TextMeshVertex* v = vertices + vertexCount;
      v[0] = MakeTextMeshVertex(D3DXVECTOR3(x, y, 0.0f), normal, left, bottom);
      v[1] = MakeTextMeshVertex(D3DXVECTOR3(x, y + h, 0.0f), normal, left, top);
      v[2] = MakeTextMeshVertex(D3DXVECTOR3(x + w, y, 0.0f), normal, right, bottom);
      v[3] = MakeTextMeshVertex(D3DXVECTOR3(x + w, y + h, 0.0f), normal, right, top);
      v[4] = MakeTextMeshVertex(D3DXVECTOR3(x + w, y, 0.0f), normal, right, bottom);
      v[5] = MakeTextMeshVertex(D3DXVECTOR3(x, y + h, 0.0f), normal, left, top);
      vertexCount += 6;
      // Flush while the next character's six vertices would not fit.
      if ((vertexCount + 6) * kTextMeshVertexStride > kVertexBufferBytes) {
        vertexBuffer->Unlock();
        device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, vertexCount / 3);
        hr = vertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
        if (FAILED(hr)) {
          device->ApplyStateBlock(savedState);
          return hr;
        }
        vertices = reinterpret_cast<TextMeshVertex*>(data);
        vertexCount = 0;
      }
    }
    x += w;
  }
  vertexBuffer->Unlock();
  if (vertexCount > 0) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, vertexCount / 3);
  device->ApplyStateBlock(savedState);
  return S_OK;
}
