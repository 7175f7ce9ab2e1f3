// Device creation, reset, back buffer, Present, Clear, cursor and read-back.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/d3d8/internal/device.h"
#include "platform/d3d8/internal/gl_context.h"
#include "platform/d3d8/internal/gl_state.h"
#include "platform/d3d8/internal/present_rect.h"
#include "platform/d3d8/internal/resources.h"
#include "platform/d3d8/test_support.h"
#include "platform/win32/clock.h"
#include "platform/win32/internal/window_bridge.h"

namespace platform::d3d8 {
namespace {

Device* liveDevice = nullptr;

// The last presented window picture, kept only while tests ask for it.
bool keepPresented = false;
std::vector<uint8_t> presented;
int presentedWidth = 0, presentedHeight = 0;

}  // namespace

Device* Device::Live() { return liveDevice; }

Device::Device(IDirect3D8* d3d, HWND window, SDL_Window* sdlWindow)
    : d3d_(d3d), window_(window), sdlWindow_(sdlWindow) {
  d3d_->AddRef();
}

Device::~Device() {
  FlushDraws();
  if (liveDevice == this) liveDevice = nullptr;
  ReleaseBindings();
  ForgetDrawer();
  if (cursor_) {
    platform::SetDeviceCursor(nullptr, false);
    SDL_FreeCursor(cursor_);
  }
  DestroyBackBuffer();
  if (whiteTexture_) {
    ContextState().TextureDeleted(whiteTexture_);
    glDeleteTextures(1, &whiteTexture_);
  }
  d3d_->Release();
}

HRESULT Device::CheckPresentParameters(const D3DPRESENT_PARAMETERS& p) {
  if (p.BackBufferCount > 1 || p.MultiSampleType != D3DMULTISAMPLE_NONE || p.SwapEffect != D3DSWAPEFFECT_DISCARD)
    return D3DERR_INVALIDCALL;
  switch (p.BackBufferFormat) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_R5G6B5: break;
    case D3DFMT_UNKNOWN:
      if (!p.Windowed) return D3DERR_INVALIDCALL;
      break;
    default: return D3DERR_INVALIDCALL;
  }
  if (!p.Windowed && (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)) return D3DERR_INVALIDCALL;
  if (p.BackBufferWidth > 8192 || p.BackBufferHeight > 8192) return D3DERR_INVALIDCALL;
  // A window presents at the default interval; fullscreen at the default or
  // at exactly one of the intervals the caps list.
  const DWORD interval = p.FullScreen_PresentationInterval;
  if (interval != D3DPRESENT_INTERVAL_DEFAULT &&
      (p.Windowed || (interval & (interval - 1)) != 0 || (interval & kPresentationIntervals) == 0))
    return D3DERR_INVALIDCALL;
  if (p.EnableAutoDepthStencil && p.AutoDepthStencilFormat != D3DFMT_D16 && p.AutoDepthStencilFormat != D3DFMT_D24X8 &&
      p.AutoDepthStencilFormat != D3DFMT_D24S8)
    return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT Device::Initialize(D3DPRESENT_PARAMETERS* params) {
  FlushDraws();
  if (!MakeContextCurrent(sdlWindow_)) return D3DERR_NOTAVAILABLE;
  FixedFunctionState initial;
  initial.depthFix = !HasClipControl();
  if (!ProgramFor(initial)) return D3DERR_DRIVERINTERNALERROR;
  glGenTextures(1, &whiteTexture_);
  ContextState().BindTexture(0, whiteTexture_);
  ContextState().PixelStore(GL_UNPACK_ALIGNMENT, 4);
  ContextState().PixelStore(GL_UNPACK_ROW_LENGTH, 0);
  const uint32_t white = 0xffffffffu;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  HRESULT hr = CreateBackBuffer(params);
  if (FAILED(hr)) return hr;
  liveDevice = this;
  return D3D_OK;
}

HRESULT Device::CreateBackBuffer(D3DPRESENT_PARAMETERS* params) {
  DestroyBackBuffer();
  if (!params->Windowed) {
    if (!platform::SetWindowFullscreen(window_, true, static_cast<int>(params->BackBufferWidth),
                                       static_cast<int>(params->BackBufferHeight)))
      return D3DERR_NOTAVAILABLE;
  } else if (platform::IsWindowFullscreen(window_)) {
    platform::SetWindowFullscreen(window_, false, 0, 0);
  }
  if (params->Windowed && (params->BackBufferWidth == 0 || params->BackBufferHeight == 0)) {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow_, &w, &h);
    if (params->BackBufferWidth == 0) params->BackBufferWidth = static_cast<UINT>(std::max(1, w));
    if (params->BackBufferHeight == 0) params->BackBufferHeight = static_cast<UINT>(std::max(1, h));
  }
  if (params->BackBufferFormat == D3DFMT_UNKNOWN) params->BackBufferFormat = D3DFMT_X8R8G8B8;
  if (params->BackBufferCount == 0) params->BackBufferCount = 1;
  params_ = *params;
  width_ = static_cast<int>(params->BackBufferWidth);
  height_ = static_cast<int>(params->BackBufferHeight);
  hasDepth_ = params->EnableAutoDepthStencil != 0;

  glGenFramebuffers(1, &framebuffer_);
  ContextState().BindFramebuffer(framebuffer_);
  glGenRenderbuffers(1, &colorBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  if (hasDepth_) {
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    DestroyBackBuffer();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  pacing_.Configure(sdlWindow_, params->FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE);
  ResetState();
  ready_ = true;
  return D3D_OK;
}

void Device::DestroyBackBuffer() {
  ready_ = false;
  if (framebuffer_) {
    glDeleteFramebuffers(1, &framebuffer_);
    // GL binds the default framebuffer in place of a deleted one.
    ContextState().FramebufferDeleted(framebuffer_);
  }
  if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
  if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
  framebuffer_ = colorBuffer_ = depthBuffer_ = 0;
}

void Device::BindTargetFramebuffer() { ContextState().BindFramebuffer(framebuffer_); }

HRESULT Device::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Device::AddRef() { return ++references_; }

ULONG Device::Release() {
  if (references_ == 0) return 0;
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT Device::GetDirect3D(IDirect3D8** d3d) {
  if (!d3d) return D3DERR_INVALIDCALL;
  d3d_->AddRef();
  *d3d = d3d_;
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) { return d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, caps); }

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (!mode) return D3DERR_INVALIDCALL;
  if (!params_.Windowed) {
    *mode = {params_.BackBufferWidth, params_.BackBufferHeight, 60, params_.BackBufferFormat};
    return D3D_OK;
  }
  return d3d_->GetAdapterDisplayMode(0, mode);
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  FlushDraws();
  if (!params) return D3DERR_INVALIDCALL;
  HRESULT hr = CheckPresentParameters(*params);
  if (FAILED(hr)) return hr;
  if (recording_) return D3DERR_INVALIDCALL;
  if (params->hDeviceWindow && params->hDeviceWindow != window_) {
    SDL_Window* other = platform::SdlWindowOf(params->hDeviceWindow);
    if (!other || !MakeContextCurrent(other)) return D3DERR_INVALIDCALL;
    window_ = params->hDeviceWindow;
    sdlWindow_ = other;
  }
  inScene_ = false;
  return CreateBackBuffer(params);
}

HRESULT Device::BeginScene() {
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  FlushDraws();
  if (!ready_) return D3DERR_INVALIDCALL;
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !hasDepth_) return D3DERR_INVALIDCALL;
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
  if (flags & D3DCLEAR_ZBUFFER) mask |= GL_DEPTH_BUFFER_BIT;
  if (flags & D3DCLEAR_STENCIL) mask |= GL_STENCIL_BUFFER_BIT;
  if (!mask) return D3D_OK;
  GlState& gl = ContextState();
  BindTargetFramebuffer();
  // Direct3D's clear ignores the write masks that GL's obeys.
  gl.ColorMask(true, true, true, true);
  if (mask & GL_DEPTH_BUFFER_BIT) {
    gl.DepthMask(true);
    dirty_ |= kDirtyDepth;
  }
  if (mask & GL_STENCIL_BUFFER_BIT) gl.StencilMask(0xffffffffu);
  if (mask & GL_COLOR_BUFFER_BIT)
    gl.ClearColor(((color >> 16) & 0xff) / 255.0f, ((color >> 8) & 0xff) / 255.0f, (color & 0xff) / 255.0f,
                  ((color >> 24) & 0xff) / 255.0f);
  if (mask & GL_DEPTH_BUFFER_BIT) gl.ClearDepth(std::clamp(z, 0.0f, 1.0f));
  if (mask & GL_STENCIL_BUFFER_BIT) gl.ClearStencil(static_cast<GLint>(stencil));
  gl.ScissorTest(true);
  const LONG vx1 = static_cast<LONG>(viewport_.X), vy1 = static_cast<LONG>(viewport_.Y);
  const LONG vx2 = vx1 + static_cast<LONG>(viewport_.Width), vy2 = vy1 + static_cast<LONG>(viewport_.Height);
  auto clearRect = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
    x1 = std::max(x1, vx1);
    y1 = std::max(y1, vy1);
    x2 = std::min(x2, vx2);
    y2 = std::min(y2, vy2);
    if (x1 >= x2 || y1 >= y2) return;
    gl.Scissor(x1, height_ - y2, x2 - x1, y2 - y1);
    glClear(mask);
  };
  // No list means the whole viewport, whatever the count; a list of none clears nothing.
  if (!rects) {
    clearRect(vx1, vy1, vx2, vy2);
  } else {
    for (DWORD i = 0; i < count; ++i) clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  }
  gl.ScissorTest(false);
  return D3D_OK;
}

HRESULT Device::Present(const RECT* src, const RECT* dest, HWND, const RGNDATA*) {
  FlushDraws();
  if (!ready_) return D3DERR_INVALIDCALL;
  if (DrawSettingLog* log = KeptDrawSettings()) log->SaveIfChanged();
  int drawableW = 0, drawableH = 0, windowW = 0, windowH = 0;
  SDL_GL_GetDrawableSize(sdlWindow_, &drawableW, &drawableH);
  SDL_GetWindowSize(sdlWindow_, &windowW, &windowH);
  if (drawableW <= 0 || drawableH <= 0) return D3D_OK;
  // Where the source goes: the destination asked for, else the whole
  // drawable (letterboxed in fullscreen).
  PresentRect placed = ComputePresentRect(!params_.Windowed, width_, height_, drawableW, drawableH);
  if (dest) {
    // Client coordinates count window points; the drawable may have more pixels.
    RECT scaled = *dest;
    if (windowW > 0 && windowH > 0) {
      auto scale = [](LONG v, int to, int from) { return static_cast<LONG>(static_cast<long long>(v) * to / from); };
      scaled = {scale(dest->left, drawableW, windowW), scale(dest->top, drawableH, windowH),
                scale(dest->right, drawableW, windowW), scale(dest->bottom, drawableH, windowH)};
    }
    placed = FromRect(scaled);
  }
  const PresentRect source = src ? FromRect(*src) : PresentRect{0, 0, width_, height_};
  // A rectangle reaching outside is cut, not squeezed: the source to the
  // back buffer here, the destination to the drawable by the copy itself.
  const PresentCopy copy = CropToBackBuffer(source, placed, width_, height_);
  const PresentRect& from = copy.from;
  const int x = copy.to.x, y = copy.to.y, w = copy.to.width, h = copy.to.height;
  GlState& gl = ContextState();
  gl.BindDrawFramebuffer(0);
  // Setting the viewport makes some drivers pick up a resized window now
  // rather than a frame later.
  gl.Viewport(0, 0, drawableW, drawableH, true);
  dirty_ |= kDirtyViewport;
  gl.BindReadFramebuffer(framebuffer_);
  gl.ScissorTest(false);
  gl.ColorMask(true, true, true, true);
  // Black where the picture does not cover the window.
  if (w <= 0 || h <= 0 || x > 0 || y > 0 || static_cast<long long>(x) + w < drawableW ||
      static_cast<long long>(y) + h < drawableH) {
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (w > 0 && h > 0 && from.width > 0 && from.height > 0) {
    const bool scaled = w != from.width || h != from.height;
    int fromX = from.x, fromY = height_ - from.y - from.height;
    unsigned part = 0, partColor = 0;
    if (scaled && (from.width != width_ || from.height != height_)) {
      // Linear filtering would read past the edges of a part of the back
      // buffer: the part is copied alone first, and its copy stretched.
      glGenFramebuffers(1, &part);
      gl.BindDrawFramebuffer(part);
      glGenRenderbuffers(1, &partColor);
      glBindRenderbuffer(GL_RENDERBUFFER, partColor);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, from.width, from.height);
      glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, partColor);
      glBlitFramebuffer(fromX, fromY, fromX + from.width, fromY + from.height, 0, 0, from.width, from.height,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
      gl.BindReadFramebuffer(part);
      gl.BindDrawFramebuffer(0);
      fromX = fromY = 0;
    }
    glBlitFramebuffer(fromX, fromY, fromX + from.width, fromY + from.height, x, drawableH - y - h, x + w, drawableH - y,
                      GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    if (part) {
      glDeleteFramebuffers(1, &part);
      gl.FramebufferDeleted(part);
      glDeleteRenderbuffers(1, &partColor);
    }
  }
  // The window's alpha is one throughout.
  gl.ColorMask(false, false, false, true);
  gl.ClearAlpha(1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  gl.ColorMask(true, true, true, true);
  if (keepPresented) {
    presentedWidth = drawableW;
    presentedHeight = drawableH;
    presented.assign(static_cast<size_t>(drawableW) * drawableH * 4, 0);
    gl.BindReadFramebuffer(0);
    gl.PixelStore(GL_PACK_ALIGNMENT, 4);
    gl.PixelStore(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, drawableW, drawableH, GL_BGRA, GL_UNSIGNED_BYTE, presented.data());
  }
  pacing_.WaitForFrame();
  SDL_GL_SwapWindow(sdlWindow_);
  platform::AdvanceClockStep();
  BindTargetFramebuffer();
  if (windowW > 0 && windowH > 0 && source.width > 0 && source.height > 0) {
    // Where the whole back buffer lands, in window points.
    const double px = static_cast<double>(placed.width) / source.width;
    const double py = static_cast<double>(placed.height) / source.height;
    const double sx = static_cast<double>(windowW) / drawableW, sy = static_cast<double>(windowH) / drawableH;
    platform::SetPresentRect(window_, static_cast<int>((placed.x - source.x * px) * sx),
                             static_cast<int>((placed.y - source.y * py) * sy), static_cast<int>(width_ * px * sx),
                             static_cast<int>(height_ * py * sy));
  }
  return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (index != 0 || type != D3DBACKBUFFER_TYPE_MONO || !ready_) return D3DERR_INVALIDCALL;
  *surface = new Surface(this, params_.BackBufferWidth, params_.BackBufferHeight, params_.BackBufferFormat, true);
  return D3D_OK;
}

HRESULT Device::GetFrontBuffer(IDirect3DSurface8* destination) {
  FlushDraws();
  auto* surface = dynamic_cast<Surface*>(destination);
  if (!surface || surface->isBackBuffer() || surface->format() != D3DFMT_A8R8G8B8 || !ready_ ||
      surface->width() < static_cast<UINT>(width_) || surface->height() < static_cast<UINT>(height_))
    return D3DERR_INVALIDCALL;
  std::vector<uint8_t> pixels(static_cast<size_t>(width_) * height_ * 4);
  ContextState().BindReadFramebuffer(framebuffer_);
  ContextState().PixelStore(GL_PACK_ALIGNMENT, 4);
  ContextState().PixelStore(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  const size_t row = static_cast<size_t>(width_) * 4;
  for (int yRow = 0; yRow < height_; ++yRow)
    std::memcpy(surface->bits() + static_cast<size_t>(yRow) * surface->pitch(),
                &pixels[static_cast<size_t>(height_ - 1 - yRow) * row], row);
  return D3D_OK;
}

DWORD Device::ReadPixel(int x, int y) {
  FlushDraws();
  if (!ready_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  uint8_t bgra[4] = {0, 0, 0, 0};
  ContextState().BindReadFramebuffer(framebuffer_);
  ContextState().PixelStore(GL_PACK_ALIGNMENT, 4);
  ContextState().PixelStore(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(x, height_ - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
  return static_cast<DWORD>(bgra[0]) | (static_cast<DWORD>(bgra[1]) << 8) | (static_cast<DWORD>(bgra[2]) << 16) |
         (static_cast<DWORD>(bgra[3]) << 24);
}

HRESULT Device::SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface8* bitmap) {
  FlushDraws();
  auto* surface = dynamic_cast<Surface*>(bitmap);
  if (!surface || surface->isBackBuffer() || surface->format() != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
  UINT w = surface->width(), h = surface->height();
  if (w == 0 || h == 0 || (w & (w - 1)) || (h & (h - 1)) || hotSpotX >= w || hotSpotY >= h) return D3DERR_INVALIDCALL;
  SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(surface->bits(), static_cast<int>(w), static_cast<int>(h), 32,
                                                          static_cast<int>(surface->pitch()), SDL_PIXELFORMAT_ARGB8888);
  if (!image) return D3DERR_INVALIDCALL;
  SDL_Cursor* created = SDL_CreateColorCursor(image, static_cast<int>(hotSpotX), static_cast<int>(hotSpotY));
  SDL_FreeSurface(image);
  if (!created) return D3DERR_INVALIDCALL;
  platform::SetDeviceCursor(created, cursorShown_);
  if (cursor_) SDL_FreeCursor(cursor_);
  cursor_ = created;
  return D3D_OK;
}

BOOL Device::ShowCursor(BOOL show) {
  // Without a cursor picture there is nothing to show, and the request is
  // not kept: a picture set later stays hidden until the next ShowCursor.
  const BOOL previous = cursorShown_ ? TRUE : FALSE;
  cursorShown_ = show != FALSE && cursor_ != nullptr;
  platform::SetDeviceCursor(cursor_, cursorShown_);
  return previous;
}

}  // namespace platform::d3d8

DWORD platform::test::ReadBackBuffer(int x, int y) {
  platform::d3d8::Device* device = platform::d3d8::Device::Live();
  return device ? device->ReadPixel(x, y) : 0;
}

void platform::test::KeepPresentedFrames(bool keep) {
  platform::d3d8::keepPresented = keep;
  if (!keep) {
    platform::d3d8::presented.clear();
    platform::d3d8::presentedWidth = platform::d3d8::presentedHeight = 0;
  }
}

DWORD platform::test::ReadPresentedPixel(int x, int y) {
  using namespace platform::d3d8;
  if (x < 0 || y < 0 || x >= presentedWidth || y >= presentedHeight) return 0;
  const uint8_t* p = &presented[(static_cast<size_t>(presentedHeight - 1 - y) * presentedWidth + x) * 4];
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}
