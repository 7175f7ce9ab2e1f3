// A stand-in Direct3D device with a harmless answer to every call, for tests to override what they record or script.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "tests/support/counted.h"

namespace test_support {

// Calls that set or draw succeed and change nothing; calls that must hand
// something back (getters, creation, state blocks) return E_NOTIMPL and leave
// their outputs alone.
class BaseDevice : public Counted<IDirect3DDevice8> {
 public:
  virtual ~BaseDevice() = default;

  HRESULT TestCooperativeLevel() override { return D3D_OK; }
  UINT GetAvailableTextureMem() override { return 64u << 20; }
  HRESULT GetDirect3D(IDirect3D8**) override { return E_NOTIMPL; }
  HRESULT GetDeviceCaps(D3DCAPS8*) override { return E_NOTIMPL; }
  HRESULT GetDisplayMode(D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  HRESULT SetCursorProperties(UINT, UINT, IDirect3DSurface8*) override { return D3D_OK; }
  void SetCursorPosition(int, int, DWORD) override {}
  BOOL ShowCursor(BOOL) override { return FALSE; }
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return D3D_OK; }
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return D3D_OK; }
  HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT GetFrontBuffer(IDirect3DSurface8*) override { return E_NOTIMPL; }

  HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture8**) override { return E_NOTIMPL; }
  HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer8**) override { return E_NOTIMPL; }
  HRESULT CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer8**) override { return E_NOTIMPL; }
  HRESULT CreateImageSurface(UINT, UINT, D3DFORMAT, IDirect3DSurface8**) override { return E_NOTIMPL; }

  HRESULT BeginScene() override { return D3D_OK; }
  HRESULT EndScene() override { return D3D_OK; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT SetViewport(const D3DVIEWPORT8*) override { return D3D_OK; }
  HRESULT GetViewport(D3DVIEWPORT8*) override { return E_NOTIMPL; }
  HRESULT SetMaterial(const D3DMATERIAL8*) override { return D3D_OK; }
  HRESULT GetMaterial(D3DMATERIAL8*) override { return E_NOTIMPL; }
  HRESULT SetLight(DWORD, const D3DLIGHT8*) override { return D3D_OK; }
  HRESULT GetLight(DWORD, D3DLIGHT8*) override { return E_NOTIMPL; }
  HRESULT LightEnable(DWORD, BOOL) override { return D3D_OK; }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return E_NOTIMPL; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return D3D_OK; }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetTexture(DWORD, IDirect3DBaseTexture8*) override { return D3D_OK; }
  HRESULT GetTexture(DWORD, IDirect3DBaseTexture8**) override { return E_NOTIMPL; }
  HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return D3D_OK; }
  HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT ValidateDevice(DWORD*) override { return E_NOTIMPL; }

  HRESULT BeginStateBlock() override { return E_NOTIMPL; }
  HRESULT EndStateBlock(DWORD*) override { return E_NOTIMPL; }
  HRESULT ApplyStateBlock(DWORD) override { return E_NOTIMPL; }
  HRESULT CaptureStateBlock(DWORD) override { return E_NOTIMPL; }
  HRESULT DeleteStateBlock(DWORD) override { return E_NOTIMPL; }

  HRESULT SetVertexShader(DWORD) override { return D3D_OK; }
  HRESULT GetVertexShader(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetPixelShader(DWORD) override { return D3D_OK; }
  HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override { return D3D_OK; }
  HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer8**, UINT*) override { return E_NOTIMPL; }
  HRESULT SetIndices(IDirect3DIndexBuffer8*, UINT) override { return D3D_OK; }
  HRESULT GetIndices(IDirect3DIndexBuffer8**, UINT*) override { return E_NOTIMPL; }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return D3D_OK; }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, UINT, UINT, UINT, UINT) override { return D3D_OK; }
};

}  // namespace test_support
