// The device's state shadow: defaults, render and stage states, transforms, lights, material, viewport, bindings.
#include <cmath>
#include <cstring>

#include "platform/d3d8/internal/device.h"
#include "platform/d3d8/internal/resources.h"

namespace platform::d3d8 {
namespace {

// Float-valued render states such as fog start or point size live in the same DWORD array as the
// others, so their bit pattern is copied in whole; memcpy is the well-defined way to reinterpret a
// float's bits in C++.
DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

// The matrix is value-initialized to all zeros first, so only the four diagonal entries need
// setting.
D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Row-by-column product r = a·b, with r[i][j] the sum over k of a[i][k]·b[k][j]. MultiplyTransform
// passes the incoming matrix as a and the stored one as b.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

// Records `entry` in place of the one `same` finds, or adds it.
template <typename Entry, typename Same>
void Record(std::vector<Entry>& entries, const Entry& entry, Same same) {
  // Linear search, so each key has at most one entry. A repeated set overwrites the value in the
  // entry's original position instead of appending a second one.
  for (Entry& e : entries)
    if (same(e)) {
      e = entry;
      return;
    }
  entries.push_back(entry);
}

}  // namespace

// Rebuilds every shadowed value to its startup default and releases the textures, stream and index
// buffer bound to it. The writes bypass the Apply* methods, so no dirty bits are set along the
// way; the assignment of kDirtyAll near the end makes the next draw resend everything.
void Device::ResetState() {
  // Any state not named below keeps 0, so switches such as alpha blending, alpha testing and fog
  // start out off.
  renderStates_.fill(0);
  auto rs = [&](D3DRENDERSTATETYPE s, DWORD v) { renderStates_[s] = v; };
  // Depth testing starts on only when the device was created with a depth buffer.
  rs(D3DRS_ZENABLE, hasDepth_ ? D3DZB_TRUE : D3DZB_FALSE);
  rs(D3DRS_FILLMODE, D3DFILL_SOLID);
  rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  rs(D3DRS_ZWRITEENABLE, TRUE);
  rs(D3DRS_LASTPIXEL, TRUE);
  rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
  rs(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  rs(D3DRS_CULLMODE, D3DCULL_CCW);
  rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  rs(D3DRS_FOGSTART, FloatBits(0.0f));
  rs(D3DRS_FOGEND, FloatBits(1.0f));
  rs(D3DRS_FOGDENSITY, FloatBits(1.0f));
  rs(D3DRS_STENCILFAIL, 1);
  rs(D3DRS_STENCILZFAIL, 1);
  rs(D3DRS_STENCILPASS, 1);
  rs(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  rs(D3DRS_STENCILMASK, 0xffffffffu);
  rs(D3DRS_STENCILWRITEMASK, 0xffffffffu);
  rs(D3DRS_TEXTUREFACTOR, 0xffffffffu);
  rs(D3DRS_CLIPPING, TRUE);
  rs(D3DRS_LIGHTING, TRUE);
  rs(D3DRS_COLORVERTEX, TRUE);
  rs(D3DRS_LOCALVIEWER, TRUE);
  rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
  rs(D3DRS_POINTSIZE, FloatBits(1.0f));
  rs(D3DRS_POINTSIZE_MIN, FloatBits(0.0f));
  rs(D3DRS_POINTSCALE_A, FloatBits(1.0f));
  rs(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
  rs(D3DRS_MULTISAMPLEMASK, 0xffffffffu);
  rs(D3DRS_PATCHSEGMENTS, FloatBits(1.0f));
  rs(D3DRS_POINTSIZE_MAX, FloatBits(64.0f));
  rs(D3DRS_COLORWRITEENABLE, 0xf);
  rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);

  // Stage 0 modulates its texture with the incoming colour and passes the texture's alpha through,
  // while every later stage starts disabled. TEXCOORDINDEX = stage makes stage n read coordinate
  // set n.
  for (DWORD stage = 0; stage < D3D_STAGE_COUNT; ++stage) {
    auto& s = stageStates_[stage];
    // Stage state types not set below keep 0.
    s.fill(0);
    s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    s[D3DTSS_TEXCOORDINDEX] = stage;
    s[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    s[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    s[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    s[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    s[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    s[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    s[D3DTSS_MAXANISOTROPY] = 1;
    s[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    s[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    s[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    // Passing nullptr unbinds whatever texture the stage held. For stage 0 it also raises
    // kDirtyTexture, though the kDirtyAll assignment covers that anyway.
    ApplyTexture(stage, nullptr);
  }
  view_ = projection_ = Identity();
  world_.fill(Identity());
  textureTransforms_.fill(Identity());
  // The viewport covers the whole width_ × height_ area with depth range 0..1.
  viewport_ = {0, 0, static_cast<DWORD>(width_), static_cast<DWORD>(height_), 0.0f, 1.0f};
  material_ = {};
  lights_.clear();
  fvf_ = 0;
  // The public setters are used so that any currently bound buffer gets its Unbind call.
  SetStreamSource(0, nullptr, 0);
  SetIndices(nullptr, 0);
  dirty_ = kDirtyAll;
  layoutFvf_ = 0xffffffffu;
  layoutOffset_ = 0xffffffffu;
  ForgetDrawer();
}

// Drops every reference the device holds on resources: the block being recorded, each stored
// block, each stage's texture, the stream and the index buffer.
void Device::ReleaseBindings() {
  // The recording goes first: the calls below would be recorded otherwise.
  if (recording_) recording_->Release();
  recording_.reset();
  for (auto& [token, block] : blocks_) block.Release();
  blocks_.clear();
  for (DWORD stage = 0; stage < D3D_STAGE_COUNT; ++stage) ApplyTexture(stage, nullptr);
  SetStreamSource(0, nullptr, 0);
  SetIndices(nullptr, 0);
}

// Render and stage states ------------------------------------------------------

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // The state value indexes renderStates_ directly, so anything at or past the count is refused
  // before use.
  if (state >= D3DRS_STATE_COUNT) return D3DERR_INVALIDCALL;
  // While recording, live state is left alone and GetRenderState keeps returning the live value.
  // Each state gets one entry, and a repeated set replaces its value.
  if (recording_) {
    for (auto& r : recording_->renderStates)
      if (r.state == state) {
        r.value = value;
        return D3D_OK;
      }
    recording_->renderStates.push_back({state, value});
    return D3D_OK;
  }
  ApplyRenderState(state, value);
  return D3D_OK;
}

void Device::ApplyRenderState(DWORD state, DWORD value) {
  // Setting an unchanged value returns here without raising any dirty bit. Because of this check,
  // direct writes to renderStates_ (as in ResetState) need the dirty bits raised by hand.
  if (renderStates_[state] == value) return;
  renderStates_[state] = value;
  // Each state is mapped to the dirty group that must be resent. States that fall to default are
  // stored but raise nothing.
  switch (state) {
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC: dirty_ |= kDirtyDepth; break;
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND: dirty_ |= kDirtyBlend; break;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC: dirty_ |= kDirtyAlphaTest; break;
    case D3DRS_CULLMODE: dirty_ |= kDirtyCull; break;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY: dirty_ |= kDirtyFog; break;
    case D3DRS_LIGHTING:
    case D3DRS_AMBIENT:
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE: dirty_ |= kDirtyLights; break;
    case D3DRS_VERTEXBLEND: dirty_ |= kDirtyTransforms; break;
    default: break;
  }
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (state >= D3DRS_STATE_COUNT || !value) return D3DERR_INVALIDCALL;
  *value = renderStates_[state];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  // Type 0 is not a stage state in Direct3D 8, so both ends of the range are checked before
  // indexing stageStates_.
  if (stage >= D3D_STAGE_COUNT || type == 0 || type >= D3DTSS_STATE_COUNT) return D3DERR_INVALIDCALL;
  if (recording_) {
    for (auto& s : recording_->stageStates)
      if (s.stage == stage && s.type == type) {
        s.value = value;
        return D3D_OK;
      }
    recording_->stageStates.push_back({stage, type, value});
    return D3D_OK;
  }
  ApplyStageState(stage, type, value);
  return D3D_OK;
}

void Device::ApplyStageState(DWORD stage, DWORD type, DWORD value) {
  // Same rule as render states: an unchanged value raises no dirty bit.
  if (stageStates_[stage][type] == value) return;
  stageStates_[stage][type] = value;
  // Stage 1 on or off only matters to the warnings of what is not drawn.
  if (stage == 1 && type == D3DTSS_COLOROP) dirty_ |= kDirtyStageOps;
  // For stages past 0, only the stage-1 COLOROP check above raises a bit. Everything else on those
  // stages is stored only.
  if (stage != 0) return;
  switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAOP:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2: dirty_ |= kDirtyStageOps; break;
    case D3DTSS_MINFILTER:
    case D3DTSS_MAGFILTER:
    case D3DTSS_MIPFILTER:
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV: dirty_ |= kDirtySampler; break;
    default: break;
  }
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (stage >= D3D_STAGE_COUNT || type == 0 || type >= D3DTSS_STATE_COUNT || !value) return D3DERR_INVALIDCALL;
  *value = stageStates_[stage][type];
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (stage >= D3D_STAGE_COUNT) return D3DERR_INVALIDCALL;
  // The dynamic_cast refuses any texture object that is not this implementation's Texture, even
  // one implementing the same interface.
  Texture* ours = texture ? dynamic_cast<Texture*>(texture) : nullptr;
  if (texture && !ours) return D3DERR_INVALIDCALL;
  if (recording_) {
    // A recorded texture holds a binding of its own. The new one is bound before the old is
    // unbound, so setting the same texture twice never leaves it momentarily unbound.
    for (auto& t : recording_->textures)
      if (t.stage == stage) {
        if (ours) ours->Bind();
        if (t.texture) t.texture->Unbind();
        t.texture = ours;
        return D3D_OK;
      }
    if (ours) ours->Bind();
    recording_->textures.push_back({stage, ours});
    return D3D_OK;
  }
  ApplyTexture(stage, ours);
  return D3D_OK;
}

// Bind comes before the store and Unbind comes last. By the time the old texture's binding is
// dropped, textures_ no longer points at it, and re-setting the same pointer returns early without
// touching counts.
void Device::ApplyTexture(DWORD stage, Texture* texture) {
  Texture* old = textures_[stage];
  if (old == texture) return;
  if (texture) texture->Bind();
  textures_[stage] = texture;
  if (stage == 0) dirty_ |= kDirtyTexture;
  if (old) old->Unbind();
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  if (stage >= D3D_STAGE_COUNT || !texture) return D3DERR_INVALIDCALL;
  *texture = textures_[stage];
  // The caller receives its own reference, as COM getters do, and must Release it; an empty stage
  // yields nullptr without a reference.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

// Transforms, viewport, material, lights ------------------------------------------

D3DMATRIX& Device::TransformSlot(D3DTRANSFORMSTATETYPE state, bool* valid) {
  *valid = true;
  // Maps a transform type to its storage. World matrices 256..259 go to world_[0..3] (257 →
  // world_[1]), and texture transforms go to one slot per stage. An unknown type returns view_
  // only as a placeholder with *valid false, so callers must check valid before touching the
  // reference.
  if (state == D3DTS_VIEW) return view_;
  if (state == D3DTS_PROJECTION) return projection_;
  if (state >= 256 && state < 260) return world_[state - 256];
  if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + D3D_STAGE_COUNT)
    return textureTransforms_[state - D3DTS_TEXTURE0];
  *valid = false;
  return view_;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  bool valid;
  D3DMATRIX& slot = TransformSlot(state, &valid);
  if (!valid || !matrix) return D3DERR_INVALIDCALL;
  if (recording_) {
    // The recording keeps a copy keyed by state; the live slot and dirty bits are untouched.
    Record(recording_->transforms, {state, *matrix}, [&](const StateBlock::Transform& t) { return t.state == state; });
    return D3D_OK;
  }
  slot = *matrix;
  dirty_ |= kDirtyTransforms;
  // A view change also raises kDirtyLights as well as kDirtyTransforms.
  if (state == D3DTS_VIEW) dirty_ |= kDirtyLights;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  bool valid;
  D3DMATRIX& slot = TransformSlot(state, &valid);
  if (!valid || !matrix) return D3DERR_INVALIDCALL;
  *matrix = slot;
  return D3D_OK;
}

HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  bool valid;
  D3DMATRIX& slot = TransformSlot(state, &valid);
  if (!valid || !matrix) return D3DERR_INVALIDCALL;
  // The incoming matrix goes on the left: with slot = identity the result is just matrix. The
  // product is taken from the live slot, so during recording the block stores that product rather
  // than building on an earlier recorded value.
  const D3DMATRIX product = Multiply(*matrix, slot);
  return SetTransform(state, &product);
}

// Any depth range is taken, as Direct3D takes it; GL cuts it to the 0..1
// the depth buffer holds.
HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport) {
  // The sums are widened to 64 bits so X + Width cannot wrap. For example, X = 0xffffffff with
  // Width = 2 would wrap to 1 in 32 bits and pass the check. MinZ and MaxZ are only required to be
  // finite.
  if (!viewport || viewport->Width == 0 || viewport->Height == 0 ||
      static_cast<uint64_t>(viewport->X) + viewport->Width > static_cast<uint64_t>(width_) ||
      static_cast<uint64_t>(viewport->Y) + viewport->Height > static_cast<uint64_t>(height_) ||
      !std::isfinite(viewport->MinZ) || !std::isfinite(viewport->MaxZ))
    return D3DERR_INVALIDCALL;
  if (recording_) {
    // A block keeps just the last viewport recorded.
    recording_->viewport = *viewport;
    return D3D_OK;
  }
  viewport_ = *viewport;
  dirty_ |= kDirtyViewport;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = viewport_;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->material = *material;
    return D3D_OK;
  }
  material_ = *material;
  dirty_ |= kDirtyMaterial;
  return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = material_;
  return D3D_OK;
}

// Caps light indices so the resize in SetLight and LightEnable can grow lights_ to at most 4096
// slots.
constexpr DWORD kLightLimit = 4096;

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light) {
  if (!light || index >= kLightLimit) return D3DERR_INVALIDCALL;
  // Only the point, spot and directional types are accepted, and a directional light needs a
  // nonzero direction.
  if (light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  if (light->Type == D3DLIGHT_DIRECTIONAL && light->Direction.x == 0.0f && light->Direction.y == 0.0f &&
      light->Direction.z == 0.0f)
    return D3DERR_INVALIDCALL;
  if (recording_) {
    Record(recording_->lights, {index, *light}, [&](const StateBlock::Light& l) { return l.index == index; });
    return D3D_OK;
  }
  // Growing to index + 1 creates undefined, disabled slots for any skipped indices.
  if (index >= lights_.size()) lights_.resize(index + 1);
  lights_[index].light = *light;
  lights_[index].defined = true;
  dirty_ |= kDirtyLights;
  return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT8* light) {
  // Slots created only by a resize for a higher index stay undefined, so reading them fails just
  // like an out-of-range index.
  if (!light || index >= lights_.size() || !lights_[index].defined) return D3DERR_INVALIDCALL;
  *light = lights_[index].light;
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  if (index >= kLightLimit) return D3DERR_INVALIDCALL;
  if (recording_) {
    Record(recording_->lightSwitches, {index, enable},
           [&](const StateBlock::LightSwitch& l) { return l.index == index; });
    return D3D_OK;
  }
  if (index >= lights_.size()) lights_.resize(index + 1);
  LightSlot& slot = lights_[index];
  // Enabling a light that was never set still succeeds, by filling the slot with the default
  // below.
  if (!slot.defined) {
    // An unset light becomes the default: white, directional, along +z.
    slot.light = {};
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    slot.light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    slot.light.Direction = {0.0f, 0.0f, 1.0f};
    slot.defined = true;
  }
  // Any nonzero BOOL counts as on.
  slot.enabled = enable != FALSE;
  dirty_ |= kDirtyLights;
  return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
  if (!enable || index >= lights_.size() || !lights_[index].defined) return D3DERR_INVALIDCALL;
  *enable = lights_[index].enabled ? TRUE : FALSE;
  return D3D_OK;
}

// Vertex input -------------------------------------------------------------------

HRESULT Device::SetVertexShader(DWORD fvf) {
  // DecodeFvf vets the format before the recording branch, so an invalid FVF is refused whether or
  // not a block is being recorded.
  if (!DecodeFvf(fvf).valid) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->fvf = fvf;
    return D3D_OK;
  }
  if (fvf_ != fvf) {
    fvf_ = fvf;
    dirty_ |= kDirtyVertexInput;
  }
  return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* fvf) {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = fvf_;
  return D3D_OK;
}

// Only handle 0, meaning no pixel shader, is accepted; nothing is stored.
HRESULT Device::SetPixelShader(DWORD handle) { return handle == 0 ? D3D_OK : D3DERR_INVALIDCALL; }

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  // Stream 0 is the only stream supported.
  if (stream != 0) return D3DERR_INVALIDCALL;
  auto* ours = buffer ? dynamic_cast<VertexBuffer*>(buffer) : nullptr;
  if (buffer && !ours) return D3DERR_INVALIDCALL;
  if (recording_) {
    Rebind(recording_->stream, ours);
    recording_->streamStride = stride;
    // hasStream marks that the block set the stream at all, since a null buffer is itself a value
    // worth recording.
    recording_->hasStream = true;
    return D3D_OK;
  }
  // Binding the new buffer before unbinding the old keeps a buffer that is set again bound
  // throughout.
  if (ours) ours->Bind();
  if (stream_) stream_->Unbind();
  // A bound buffer cannot be deleted, so the same pointer is the same GL buffer.
  if (ours != stream_ || stride != streamStride_) dirty_ |= kDirtyVertexInput;
  stream_ = ours;
  streamStride_ = stride;
  return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
  if (stream != 0 || !buffer || !stride) return D3DERR_INVALIDCALL;
  *buffer = stream_;
  if (stream_) stream_->AddRef();
  *stride = streamStride_;
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
  // Index changes raise no dirty bit; the buffer and base vertex index are simply stored for later
  // reads.
  auto* ours = buffer ? dynamic_cast<IndexBuffer*>(buffer) : nullptr;
  if (buffer && !ours) return D3DERR_INVALIDCALL;
  if (recording_) {
    Rebind(recording_->indices, ours);
    recording_->baseVertexIndex = baseVertexIndex;
    recording_->hasIndices = true;
    return D3D_OK;
  }
  if (ours) ours->Bind();
  if (indices_) indices_->Unbind();
  indices_ = ours;
  baseVertexIndex_ = baseVertexIndex;
  return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) {
  if (!buffer || !baseVertexIndex) return D3DERR_INVALIDCALL;
  *buffer = indices_;
  if (indices_) indices_->AddRef();
  *baseVertexIndex = baseVertexIndex_;
  return D3D_OK;
}

// Resource creation ------------------------------------------------------------------

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture) {
  // The output is cleared first so every failure below leaves the caller holding nullptr.
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  PixelFormat pixel{};
  if (!DescribeFormat(format, &pixel)) return D3DERR_INVALIDCALL;
  D3DCAPS8 caps{};
  // Size limits come from the device's own reported caps.
  GetDeviceCaps(&caps);
  if (width == 0 || height == 0 || width > caps.MaxTextureWidth || height > caps.MaxTextureHeight)
    return D3DERR_INVALIDCALL;
  // Render-target and depth-stencil textures are refused.
  if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  UINT full = 1;
  // Counts the full mip chain down to 1×1, halving each side until it reaches 1. For 256×64 the
  // width runs 256, 128, …, 1, giving full = 9, while the height sits at 1 after its own halvings.
  for (UINT w = width, h = height; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) ++full;
  // Zero or an over-long request both become the full chain; asking for 12 levels on 256×64 yields
  // 9.
  if (levels == 0 || levels > full) levels = full;
  *texture = new Texture(this, width, height, levels, usage, format, pool, pixel);
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // Lengths are capped at 256 MiB (256 << 20 = 268,435,456 bytes); the fvf argument is not checked
  // here.
  if (length == 0 || length > (256u << 20)) return D3DERR_INVALIDCALL;
  *buffer = new VertexBuffer(this, length, usage, fvf, pool);
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // Only 16- and 32-bit index formats are accepted.
  if (length == 0 || length > (256u << 20) || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  *buffer = new IndexBuffer(this, length, usage, format, pool);
  return D3D_OK;
}

HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  PixelFormat pixel{};
  // Image surfaces use a fixed 8192 limit per side rather than the caps used for textures.
  if (!DescribeFormat(format, &pixel) || width == 0 || height == 0 || width > 8192 || height > 8192)
    return D3DERR_INVALIDCALL;
  *surface = new Surface(this, width, height, format, false);
  return D3D_OK;
}

}  // namespace platform::d3d8
