// The OpenGL-backed IDirect3DDevice8: its state shadow, back buffer and draw path.
#pragma once

#include "platform/internal_only.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/draw_settings.h"
#include "platform/d3d8/internal/frame_pacing.h"
#include "platform/d3d8/internal/fvf.h"
#include "platform/d3d8/internal/gl_state.h"
#include "platform/d3d8/internal/shaders.h"

struct SDL_Window;
struct SDL_Cursor;

namespace platform::d3d8 {

class Texture;
class VertexBuffer;
class IndexBuffer;

// Settings one state block holds; a setting recorded twice keeps its last value.
// The textures and buffers it names stay bound to it until Release.
struct StateBlock {
  struct RenderValue {
    DWORD state, value;
  };
  struct StageValue {
    DWORD stage, type, value;
  };
  struct StageTexture {
    DWORD stage;
    Texture* texture;
  };
  struct Transform {
    D3DTRANSFORMSTATETYPE state;
    D3DMATRIX matrix;
  };
  struct Light {
    DWORD index;
    D3DLIGHT8 light;
  };
  struct LightSwitch {
    DWORD index;
    BOOL enable;
  };
  std::vector<RenderValue> renderStates;
  std::vector<StageValue> stageStates;
  std::vector<StageTexture> textures;
  std::vector<Transform> transforms;
  std::vector<Light> lights;
  std::vector<LightSwitch> lightSwitches;
  std::optional<D3DMATERIAL8> material;
  std::optional<D3DVIEWPORT8> viewport;
  std::optional<DWORD> fvf;
  bool hasStream = false, hasIndices = false;
  VertexBuffer* stream = nullptr;
  UINT streamStride = 0;
  IndexBuffer* indices = nullptr;
  UINT baseVertexIndex = 0;

  // Unbinds every texture and buffer the block holds.
  void Release();
};

// The presentation intervals a fullscreen device takes besides the default
// (a window takes only the default).
constexpr DWORD kPresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;

class Device final : public IDirect3DDevice8 {
 public:
  Device(IDirect3D8* d3d, HWND window, SDL_Window* sdlWindow);
  ~Device() override;

  // Completes creation; a failure code leaves the device unusable.
  HRESULT Initialize(D3DPRESENT_PARAMETERS* params);
  static HRESULT CheckPresentParameters(const D3DPRESENT_PARAMETERS& params);

  HRESULT QueryInterface(REFIID, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT TestCooperativeLevel() override { return D3D_OK; }
  UINT GetAvailableTextureMem() override { return 256u << 20; }
  HRESULT GetDirect3D(IDirect3D8** d3d) override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface8* bitmap) override;
  void SetCursorPosition(int, int, DWORD) override {}
  BOOL ShowCursor(BOOL show) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow, const RGNDATA* dirty) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
  HRESULT GetFrontBuffer(IDirect3DSurface8* destination) override;

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;

  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT GetMaterial(D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT ValidateDevice(DWORD* numPasses) override;

  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(DWORD* token) override;
  HRESULT ApplyStateBlock(DWORD token) override;
  HRESULT CaptureStateBlock(DWORD token) override;
  HRESULT DeleteStateBlock(DWORD token) override;

  HRESULT SetVertexShader(DWORD fvf) override;
  HRESULT GetVertexShader(DWORD* fvf) override;
  HRESULT SetPixelShader(DWORD handle) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
  HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                               UINT primitiveCount) override;

  // The pixel at (x, y) of the back buffer as 0xAARRGGBB (top-left origin).
  DWORD ReadPixel(int x, int y);
  // The device the test read-back addresses: the one created last and alive.
  static Device* Live();
  // How its presented frames are paced.
  const FramePacing& pacing() const { return pacing_; }
  // Forgets this device as the last one that drew (it is going away).
  void ForgetDrawer();
  // Sends the indexed draws still waiting to be joined; every GL call
  // outside the draw path comes after it.
  static void FlushDraws();

  // Builds the GL code each setting needs with draws that cover no pixel,
  // leaving the device's settings as they were; returns the settings drawn.
  int WarmUp(const std::vector<DrawSetting>& settings);

 private:
  struct LightSlot {
    D3DLIGHT8 light{};
    bool defined = false;
    bool enabled = false;
  };
  enum Dirty : unsigned {
    kDirtyTransforms = 1u << 0,
    kDirtyLights = 1u << 1,
    kDirtyMaterial = 1u << 2,
    kDirtyFog = 1u << 3,
    kDirtyAlphaTest = 1u << 4,
    kDirtyStageOps = 1u << 5,
    kDirtyVertexInput = 1u << 6,
    kDirtyViewport = 1u << 7,
    kDirtyBlend = 1u << 8,
    kDirtyDepth = 1u << 9,
    kDirtyCull = 1u << 10,
    kDirtySampler = 1u << 11,
    kDirtyTexture = 1u << 12,
    kDirtyAll = 0xffffffffu
  };

  HRESULT CreateBackBuffer(D3DPRESENT_PARAMETERS* params);
  void DestroyBackBuffer();
  void ResetState();
  void ApplyRenderState(DWORD state, DWORD value);
  void ApplyStageState(DWORD stage, DWORD type, DWORD value);
  void ApplyTexture(DWORD stage, Texture* texture);
  void BindTargetFramebuffer();
  HRESULT PrepareDraw(DWORD vertexOffsetBytes);
  void FlushGlState();
  void BindStageTexture();
  void FlushUniforms();
  bool SelectProgram();
  void SendUniforms();
  unsigned SamplerFor(DWORD minFilter, DWORD magFilter, DWORD mipFilter, DWORD addressU, DWORD addressV);
  D3DMATRIX& TransformSlot(D3DTRANSFORMSTATETYPE state, bool* valid);
  void ReleaseBindings();
  void NoteDrawSetting(DrawSettingLog* log);
  // A texture-stage setting in effect that the programs do not draw, and
  // the code ValidateDevice gives for it.
  struct UndrawnStageSetting {
    DWORD stage, type, value;
    HRESULT code;
  };
  std::vector<UndrawnStageSetting> UndrawnStageSettings() const;
  // Warns of each such setting, once per setting for the process.
  void WarnUndrawnStageSettings() const;

  ULONG references_ = 1;
  IDirect3D8* d3d_;
  HWND window_;
  SDL_Window* sdlWindow_;
  D3DPRESENT_PARAMETERS params_{};
  bool ready_ = false;
  bool inScene_ = false;

  // Back buffer.
  unsigned framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
  int width_ = 0, height_ = 0;
  bool hasDepth_ = false;
  FramePacing pacing_;

  // State shadow.
  std::array<DWORD, D3DRS_STATE_COUNT> renderStates_{};
  std::array<std::array<DWORD, D3DTSS_STATE_COUNT>, D3D_STAGE_COUNT> stageStates_{};
  std::array<Texture*, D3D_STAGE_COUNT> textures_{};
  D3DMATRIX view_{}, projection_{};
  std::array<D3DMATRIX, 4> world_{};
  std::array<D3DMATRIX, D3D_STAGE_COUNT> textureTransforms_{};
  D3DVIEWPORT8 viewport_{};
  D3DMATERIAL8 material_{};
  std::vector<LightSlot> lights_;
  DWORD fvf_ = 0;
  VertexBuffer* stream_ = nullptr;
  UINT streamStride_ = 0;
  IndexBuffer* indices_ = nullptr;
  UINT baseVertexIndex_ = 0;

  // State blocks.
  std::unique_ptr<StateBlock> recording_;
  std::map<DWORD, StateBlock> blocks_;
  DWORD nextBlock_ = 1;

  // Cursor.
  SDL_Cursor* cursor_ = nullptr;
  bool cursorShown_ = false;  // shown by ShowCursor, with a picture set

  // The settings changed since this device last drew (what GL holds is the
  // context's state mirror's business).
  unsigned dirty_ = kDirtyAll;
  GlState::VertexArray* vertexArray_ = nullptr;  // the one the current vertex input uses
  unsigned whiteTexture_ = 0;
  unsigned sampler_ = 0;  // the sampler object of stage 0's filters and addressing
  FvfLayout layout_{};
  unsigned layoutBuffer_ = 0;
  DWORD layoutFvf_ = 0xffffffffu;
  UINT layoutStride_ = 0;
  DWORD layoutOffset_ = 0xffffffffu;

  struct LightUniforms {
    int lighting, colorVertex, count;
    float ambient[3], directions[kMaxLights][3], diffuse[kMaxLights][3];
  };
  // The uniform values of the current state. Each group carries a stamp,
  // new (process-wide) whenever its values change; a program whose stamp for
  // a group differs is sent that group before it draws.
  struct UniformValues {
    float screen[4];
    float worldView[4][16];
    float projection[16];
    LightUniforms lights;
    float material[3][4];  // diffuse, ambient, emissive
    float fogColor[3], fogParams[3];
    float alphaRef;
  };
  UniformValues uniforms_{};
  uint64_t stamps_[kGroupCount] = {};
  FixedFunctionState programState_{};
  FixedFunctionProgram* program_ = nullptr;
  uint64_t programKey_ = 0;
};

}  // namespace platform::d3d8
