// The draw path: vertex input from the FVF, lazy GL state and uniforms from the state shadow, draw calls.
#include <epoxy/gl.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d8/internal/device.h"
#include "platform/d3d8/internal/gl_context.h"
#include "platform/d3d8/internal/gl_state.h"
#include "platform/d3d8/internal/resources.h"

namespace platform::d3d8 {
namespace {

// Render states hold float values as raw bits in a DWORD. This reinterprets those bits without any
// numeric conversion.
float AsFloat(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Maps a Direct3D blend factor to GL. Unknown values, including the two BOTH* factors that
// FlushGlState handles itself, fall to GL_ONE.
GLenum BlendFactor(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// Unknown comparison values, and D3DCMP_ALWAYS itself, give GL_ALWAYS.
GLenum CompareFunc(DWORD func) {
  switch (func) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// D3DTADDRESS_MIRRORONCE is drawn as plain edge clamping, and D3DTADDRESS_WRAP or any unknown
// value repeats.
GLenum AddressMode(DWORD address) {
  switch (address) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_MIRRORONCE: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

// Vertices drawn for a primitive count, or 0 for an unknown type.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives, GLenum* mode) {
  switch (type) {
    case D3DPT_POINTLIST: *mode = GL_POINTS; return primitives;
    case D3DPT_LINELIST: *mode = GL_LINES; return primitives * 2;
    case D3DPT_LINESTRIP: *mode = GL_LINE_STRIP; return primitives + 1;
    case D3DPT_TRIANGLELIST: *mode = GL_TRIANGLES; return primitives * 3;
    // A strip or fan of 10 triangles needs 12 vertices, while a list of 10 needs 30.
    case D3DPT_TRIANGLESTRIP: *mode = GL_TRIANGLE_STRIP; return primitives + 2;
    case D3DPT_TRIANGLEFAN: *mode = GL_TRIANGLE_FAN; return primitives + 2;
    default: return 0;
  }
}

// Writes the row-major product a*b as 16 floats, where out[i*4+j] is row i of a times column j of
// b. FlushUniforms uses it to form world times view.
void MultiplyInto(const D3DMATRIX& a, const D3DMATRIX& b, float* out) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      out[i * 4 + j] = sum;
    }
}

// Takes the red, green and blue bytes of a 0xAARRGGBB color and drops alpha. For example,
// 0x00FF8000 gives 1.0, about 0.502 and 0.0.
void ColorToFloats(DWORD color, float* rgb) {
  rgb[0] = ((color >> 16) & 0xff) / 255.0f;
  rgb[1] = ((color >> 8) & 0xff) / 255.0f;
  rgb[2] = (color & 0xff) / 255.0f;
}

// Indexed draws sent with nothing changed in between wait here and go to GL
// as one call (same order, same pixels); anything else that talks to GL
// sends them first.
struct PendingDraws {
  // The device whose draws are queued. The queue is a single file-level object shared by every
  // device.
  const Device* device = nullptr;
  GLenum mode = 0, type = 0;
  // The three vectors grow together, one entry per queued draw, and FlushDraws empties them
  // together.
  std::vector<GLsizei> counts;
  std::vector<const void*> offsets;
  std::vector<GLint> baseVertices;
} pending;

}  // namespace

// Sends the queue as one direct call for a single draw, or one multi-draw call otherwise, and then
// empties it. It relies on the GL state prepared for the first queued draw still being in place.
void Device::FlushDraws() {
  const size_t n = pending.counts.size();
  if (n == 0) return;
  if (n == 1)
    glDrawElementsBaseVertex(pending.mode, pending.counts[0], pending.type, pending.offsets[0],
                             pending.baseVertices[0]);
  else
    glMultiDrawElementsBaseVertex(pending.mode, pending.counts.data(), pending.type, pending.offsets.data(),
                                  static_cast<GLsizei>(n), pending.baseVertices.data());
  pending.counts.clear();
  pending.offsets.clear();
  pending.baseVertices.clear();
  pending.device = nullptr;
}

void Device::ForgetDrawer() { ContextState().ReleaseDrawer(this); }

unsigned Device::SamplerFor(DWORD minFilter, DWORD magFilter, DWORD mipFilter, DWORD addressU, DWORD addressV) {
  // Any filter at or above D3DTEXF_LINEAR counts as linear.
  bool linearMin = minFilter >= D3DTEXF_LINEAR, linearMag = magFilter >= D3DTEXF_LINEAR;
  GLenum min;
  // The mip filter chooses the GL minification mode. For example, a linear min filter with a point
  // mip filter gives GL_LINEAR_MIPMAP_NEAREST, and any mip filter above point blends between
  // levels.
  if (mipFilter == D3DTEXF_NONE)
    min = linearMin ? GL_LINEAR : GL_NEAREST;
  else if (mipFilter == D3DTEXF_POINT)
    min = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  else
    min = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  // The context state supplies the sampler for these four GL values.
  return ContextState().SamplerFor(min, linearMag ? GL_LINEAR : GL_NEAREST, AddressMode(addressU),
                                   AddressMode(addressV));
}

// Sends only the state groups marked in dirty_.
void Device::FlushGlState() {
  GlState& gl = ContextState();
  if (dirty_ & kDirtyViewport) {
    // GL counts viewport y from the bottom, so the top edge is flipped. With height_ 600, Y 100
    // and Height 200, the GL y is 600 - 300 = 300.
    gl.Viewport(static_cast<GLint>(viewport_.X), height_ - static_cast<GLint>(viewport_.Y + viewport_.Height),
                static_cast<GLsizei>(viewport_.Width), static_cast<GLsizei>(viewport_.Height));
    gl.DepthRange(viewport_.MinZ, viewport_.MaxZ);
  }
  if (dirty_ & kDirtyBlend) {
    const bool on = renderStates_[D3DRS_ALPHABLENDENABLE] != 0;
    gl.Blend(on);
    if (on) {
      // Blend factors are sent only while blending is on. Turning blending on later resends them,
      // because one dirty bit covers both.
      const DWORD s = renderStates_[D3DRS_SRCBLEND], d = renderStates_[D3DRS_DESTBLEND];
      GLenum src = BlendFactor(s), dst = BlendFactor(d);
      // The BOTH* source factors set both ends at once and override whatever D3DRS_DESTBLEND
      // holds.
      if (s == D3DBLEND_BOTHSRCALPHA) {
        src = GL_SRC_ALPHA;
        dst = GL_ONE_MINUS_SRC_ALPHA;
      } else if (s == D3DBLEND_BOTHINVSRCALPHA) {
        src = GL_ONE_MINUS_SRC_ALPHA;
        dst = GL_SRC_ALPHA;
      }
      gl.BlendFunc(src, dst);
    }
  }
  if (dirty_ & kDirtyDepth) {
    // Without the depth test GL writes no depth either, as Direct3D.
    const bool on = hasDepth_ && renderStates_[D3DRS_ZENABLE] != D3DZB_FALSE;
    gl.DepthTest(on);
    if (on) {
      gl.DepthFunc(CompareFunc(renderStates_[D3DRS_ZFUNC]));
      gl.DepthMask(renderStates_[D3DRS_ZWRITEENABLE] != 0);
    }
  }
  if (dirty_ & kDirtyCull) {
    // Both APIs judge winding as the triangle appears on screen (neither
    // flips y on the way there); Direct3D's front faces are the clockwise ones.
    gl.FrontFace(GL_CW);
    switch (renderStates_[D3DRS_CULLMODE]) {
      case D3DCULL_CW:
        gl.Cull(true);
        gl.CullFace(GL_FRONT);
        break;  // culls clockwise
      case D3DCULL_CCW:
        gl.Cull(true);
        gl.CullFace(GL_BACK);
        break;  // culls counter-clockwise
      // D3DCULL_NONE and any unknown value turn culling off.
      default: gl.Cull(false); break;
    }
  }
  if (dirty_ & kDirtySampler) {
    const auto& s = stageStates_[0];
    // Only stage 0 is sampled. The sampler is kept in sampler_ and bound by BindStageTexture once
    // a program is chosen.
    sampler_ = SamplerFor(s[D3DTSS_MINFILTER], s[D3DTSS_MAGFILTER], s[D3DTSS_MIPFILTER], s[D3DTSS_ADDRESSU],
                          s[D3DTSS_ADDRESSV]);
  }
}

void Device::BindStageTexture() {
  // A program that reads no texture leaves unit 0 as it is.
  if (program_->texture < 0) return;
  // The layer samples on unit 0 only. Uploads bind there too, so the
  // texture is checked before every draw (a compare when nothing changed).
  GlState& gl = ContextState();
  // When no texture is set, whiteTexture_ is bound in its place.
  gl.BindTexture(0, textures_[0] ? textures_[0]->glName() : whiteTexture_);
  gl.BindSampler(0, sampler_);
}

// Copies changed state into uniforms_ and programState_. SelectProgram keys on programState_, so
// this must run before it.
void Device::FlushUniforms() {
  // A group whose values changed gets a new stamp.
  auto update = [this](UniformGroup group, void* slot, const void* values, size_t size) {
    // A zero stamp means the group was never filled, so the first update always copies and stamps
    // even when the bytes already match. Later updates with equal values keep the old stamp, so
    // SendUniforms skips them.
    if (stamps_[group] != 0 && std::memcmp(slot, values, size) == 0) return;
    std::memcpy(slot, values, size);
    stamps_[group] = ContextState().NewUniformStamp();
  };
  if (dirty_ & kDirtyViewport) {
    const float screen[4] = {static_cast<float>(viewport_.X), static_cast<float>(viewport_.Y),
                             static_cast<float>(viewport_.Width), static_cast<float>(viewport_.Height)};
    update(kGroupScreen, uniforms_.screen, screen, sizeof screen);
  }
  if (dirty_ & kDirtyTransforms) {
    DWORD blend = renderStates_[D3DRS_VERTEXBLEND];
    // A D3DRS_VERTEXBLEND of 1 to 3 blends that many plus one world matrices; any other value uses
    // a single matrix.
    int count = (blend >= 1 && blend <= 3) ? static_cast<int>(blend) : 0;
    programState_.blendCount = count;
    float worldView[4][16] = {};
    // Builds one world-times-view matrix per blend matrix; for example, a setting of 2 fills
    // worldView[0] to worldView[2]. Unused slots stay zero, so the comparison in update is stable.
    for (int i = 0; i <= count; ++i) MultiplyInto(world_[i], view_, worldView[i]);
    update(kGroupWorldView, uniforms_.worldView, worldView, sizeof worldView);
    // Projection shares the transforms dirty bit but has its own stamp, so it is resent only when
    // it actually changed.
    update(kGroupProjection, uniforms_.projection, &projection_.m[0][0], sizeof uniforms_.projection);
  }
  if (dirty_ & kDirtyLights) {
    LightUniforms u{};
    u.lighting = renderStates_[D3DRS_LIGHTING] ? 1 : 0;
    // Vertex colors replace the diffuse material only when D3DRS_COLORVERTEX is on and the diffuse
    // source is color 1.
    u.colorVertex =
        renderStates_[D3DRS_COLORVERTEX] && renderStates_[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1 ? 1 : 0;
    // Global ambient starts from D3DRS_AMBIENT, and the ambient of each defined, enabled light is
    // added to it whatever the light's type.
    ColorToFloats(renderStates_[D3DRS_AMBIENT], u.ambient);
    for (const LightSlot& slot : lights_) {
      if (!slot.defined || !slot.enabled) continue;
      const D3DLIGHT8& l = slot.light;
      u.ambient[0] += l.Ambient.r;
      u.ambient[1] += l.Ambient.g;
      u.ambient[2] += l.Ambient.b;
      // Only directional lights get a slot, and only the first kMaxLights of them in lights_
      // order; the others still contribute ambient.
      if (l.Type != D3DLIGHT_DIRECTIONAL || u.count == kMaxLights) continue;
      float d[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
      float v[3];
      // The direction is rotated into view space by the upper 3x3 of view_ and then negated, so it
      // points toward the light.
      for (int j = 0; j < 3; ++j) v[j] = -(d[0] * view_.m[0][j] + d[1] * view_.m[1][j] + d[2] * view_.m[2][j]);
      float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      // A zero-length direction stays zero instead of being divided by zero.
      if (length > 0.0f)
        for (float& x : v) x /= length;
      std::memcpy(u.directions[u.count], v, sizeof v);
      u.diffuse[u.count][0] = l.Diffuse.r;
      u.diffuse[u.count][1] = l.Diffuse.g;
      u.diffuse[u.count][2] = l.Diffuse.b;
      ++u.count;
    }
    programState_.lighting = u.lighting != 0;
    programState_.colorVertex = u.colorVertex != 0;
    programState_.lightCount = u.count;
    // u starts zeroed, so unused light slots compare equal from one update to the next.
    update(kGroupLights, &uniforms_.lights, &u, sizeof u);
  }
  if (dirty_ & kDirtyMaterial) {
    float material[3][4];
    // Diffuse, ambient and emissive are each copied as four floats starting at their r member,
    // relying on D3DCOLORVALUE holding r, g, b and a in that order.
    std::memcpy(material[0], &material_.Diffuse.r, sizeof material[0]);
    std::memcpy(material[1], &material_.Ambient.r, sizeof material[1]);
    std::memcpy(material[2], &material_.Emissive.r, sizeof material[2]);
    update(kGroupMaterial, uniforms_.material, material, sizeof material);
  }
  if (dirty_ & kDirtyFog) {
    unsigned mode = 0;
    if (renderStates_[D3DRS_FOGENABLE]) {
      // The table mode wins, and the vertex mode is used only when the table mode is none. Values
      // above 3 select no fog.
      mode = renderStates_[D3DRS_FOGTABLEMODE];
      if (mode == D3DFOG_NONE) mode = renderStates_[D3DRS_FOGVERTEXMODE];
      if (mode > 3) mode = 0;
    }
    programState_.fogMode = mode;
    // Vertex fog applies only when fog is on and no table mode is set.
    programState_.vertexFog = renderStates_[D3DRS_FOGENABLE] && renderStates_[D3DRS_FOGTABLEMODE] == D3DFOG_NONE;
    float fog[6];
    ColorToFloats(renderStates_[D3DRS_FOGCOLOR], fog);
    float start = AsFloat(renderStates_[D3DRS_FOGSTART]), end = AsFloat(renderStates_[D3DRS_FOGEND]);
    float range = end - start;
    fog[3] = start;
    // Linear fog is sent as start and 1/(end - start); start 10 and end 50 give 0.025. A range
    // within 1e-20 of zero sends 1e20 instead of dividing by it.
    fog[4] = std::fabs(range) > 1e-20f ? 1.0f / range : 1e20f;
    fog[5] = AsFloat(renderStates_[D3DRS_FOGDENSITY]);
    float current[6];
    // fogColor and fogParams are separate arrays, so they are staged in one six-float block for a
    // single compare and stamp, then copied back.
    std::memcpy(current, uniforms_.fogColor, sizeof uniforms_.fogColor);
    std::memcpy(current + 3, uniforms_.fogParams, sizeof uniforms_.fogParams);
    update(kGroupFog, current, fog, sizeof fog);
    std::memcpy(uniforms_.fogColor, current, sizeof uniforms_.fogColor);
    std::memcpy(uniforms_.fogParams, current + 3, sizeof uniforms_.fogParams);
  }
  if (dirty_ & kDirtyAlphaTest) {
    // A disabled alpha test is recorded as D3DCMP_ALWAYS.
    programState_.alphaFunc = renderStates_[D3DRS_ALPHATESTENABLE] ? renderStates_[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS;
    // The reference is the low byte as a float from 0 to 255, not normalized.
    const float ref = static_cast<float>(renderStates_[D3DRS_ALPHAREF] & 0xff);
    update(kGroupAlphaRef, &uniforms_.alphaRef, &ref, sizeof ref);
  }
  // Texture presence and the stage-0 operations feed only programState_, so they change the
  // program rather than any uniform.
  if (dirty_ & (kDirtyStageOps | kDirtyTexture)) {
    const auto& s = stageStates_[0];
    programState_.textureBound = textures_[0] != nullptr;
    programState_.colorOp = s[D3DTSS_COLOROP];
    programState_.colorArg1 = s[D3DTSS_COLORARG1];
    programState_.colorArg2 = s[D3DTSS_COLORARG2];
    programState_.alphaOp = s[D3DTSS_ALPHAOP];
    programState_.alphaArg1 = s[D3DTSS_ALPHAARG1];
    programState_.alphaArg2 = s[D3DTSS_ALPHAARG2];
  }
}

// A program is looked up only when the state key changed or none is chosen yet. A failed lookup
// leaves program_ null, so the next draw looks again.
bool Device::SelectProgram() {
  const uint64_t key = programState_.Key();
  if (!program_ || key != programKey_) {
    program_ = ProgramFor(programState_);
    if (!program_) return false;
    programKey_ = key;
  }
  // This is issued on every call, not only when the program changes.
  ContextState().UseProgram(program_->name);
  return true;
}

void Device::SendUniforms() {
  FixedFunctionProgram& p = *program_;
  GlState& gl = ContextState();
  // A group is sent when the context reports that this program has not yet received the group's
  // current stamp and the program has the uniform, meaning its location is not negative.
  auto due = [&](UniformGroup group, int location) {
    return gl.UniformsDue(&p.sent[group], stamps_[group]) && location >= 0;
  };
  if (due(kGroupScreen, p.screen)) glUniform4fv(p.screen, 1, uniforms_.screen);
  // Sends as many world-view matrices as this program blends, which is one more than its blend
  // count.
  if (due(kGroupWorldView, p.worldView))
    glUniformMatrix4fv(p.worldView, p.blendCount + 1, GL_FALSE, &uniforms_.worldView[0][0]);
  if (due(kGroupProjection, p.projection)) glUniformMatrix4fv(p.projection, 1, GL_FALSE, uniforms_.projection);
  // The light group is keyed on the ambient location. Directions and diffuse colors go only to
  // programs with lights, p.lightCount of each.
  if (due(kGroupLights, p.ambient)) {
    const LightUniforms& u = uniforms_.lights;
    glUniform3fv(p.ambient, 1, u.ambient);
    if (p.lightCount > 0) {
      glUniform3fv(p.lightDirection, p.lightCount, &u.directions[0][0]);
      glUniform3fv(p.lightDiffuse, p.lightCount, &u.diffuse[0][0]);
    }
  }
  // Sends three vec4s, diffuse, ambient and emissive, in the order FlushUniforms packed them.
  if (due(kGroupMaterial, p.material)) glUniform4fv(p.material, 3, uniforms_.material[0]);
  if (due(kGroupFog, p.fogColor)) {
    glUniform3fv(p.fogColor, 1, uniforms_.fogColor);
    glUniform3fv(p.fogParams, 1, uniforms_.fogParams);
  }
  if (due(kGroupAlphaRef, p.alphaRef)) glUniform1f(p.alphaRef, uniforms_.alphaRef);
}

// Brings GL in line with the device before a draw, in this order: vertex input, fixed-function
// state, uniforms, program, texture. dirty_ is cleared only on success, so a failed call leaves
// every change pending for the next draw.
HRESULT Device::PrepareDraw(DWORD) {
  GlState& gl = ContextState();
  // First draw after creation or a reset, or after another device drew (the
  // context's state was forgotten): every setting is sent. With caching off,
  // so is every draw's.
  if (gl.ClaimForDrawing(this) || !gl.caching()) dirty_ = kDirtyAll;
  if (dirty_ == kDirtyAll) {
    // What a missing weight or texture coordinate reads.
    gl.VertexAttribDefault(kAttribWeights, 0.0f, 0.0f, 0.0f, 0.0f);
    gl.VertexAttribDefault(kAttribTex, 0.0f, 0.0f, 0.0f, 1.0f);
    // The target framebuffer is rebound only on a full resend.
    BindTargetFramebuffer();
  }
  unsigned buffer = stream_->store().glName();
  // The layout is rebuilt when vertex input is marked dirty, or when the bound buffer, FVF or
  // stride differ from those of the last layout.
  if ((dirty_ & kDirtyVertexInput) || buffer != layoutBuffer_ || fvf_ != layoutFvf_ || streamStride_ != layoutStride_) {
    FvfLayout layout = DecodeFvf(fvf_);
    // An invalid FVF, or a stride shorter than its vertex size, is refused before any state is
    // sent.
    if (!layout.valid || streamStride_ < layout.stride) return D3DERR_INVALIDCALL;
    // One vertex array object per buffer and format, set up once: switching
    // meshes is then a single bind.
    bool created = false;
    // Vertex array objects are found by buffer, FVF and stride. Only a newly created one has its
    // attribute pointers set; the others keep theirs.
    GlState::VertexArray& array = gl.VertexArrayFor(buffer, fvf_, streamStride_, &created);
    if (created) {
      GLsizei stride = static_cast<GLsizei>(streamStride_);
      auto at = [](UINT offset) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)); };
      // An array left off reads the constant a missing element means.
      auto enable = [](AttributeLocation location, bool present) {
        if (present) glEnableVertexAttribArray(location);
        return present;
      };
      gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
      enable(kAttribPosition, true);
      // Pretransformed positions are read as four floats, and all others as three.
      glVertexAttribPointer(kAttribPosition, layout.pretransformed ? 4 : 3, GL_FLOAT, GL_FALSE, stride, at(0));
      // At most four weights are read.
      if (enable(kAttribWeights, layout.weightCount > 0))
        glVertexAttribPointer(kAttribWeights, static_cast<GLint>(layout.weightCount > 4 ? 4 : layout.weightCount),
                              GL_FLOAT, GL_FALSE, stride, at(layout.weightOffset));
      if (enable(kAttribNormal, layout.hasNormal))
        glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride, at(layout.normalOffset));
      // Colors use size GL_BGRA so that a D3DCOLOR, whose bytes are stored as B, G, R, A, arrives
      // as r, g, b, a, each normalized to 0..1.
      if (enable(kAttribDiffuse, layout.hasDiffuse))
        glVertexAttribPointer(kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(layout.diffuseOffset));
      // At most two coordinates are read from the texture set at texOffset.
      if (enable(kAttribTex, layout.texCount > 0))
        glVertexAttribPointer(kAttribTex, static_cast<GLint>(layout.texSize < 2 ? layout.texSize : 2), GL_FLOAT,
                              GL_FALSE, stride, at(layout.texOffset));
      if (enable(kAttribSpecular, layout.hasSpecular))
        glVertexAttribPointer(kAttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(layout.specularOffset));
    }
    vertexArray_ = &array;
    programState_.pretransformed = layout.pretransformed;
    programState_.hasDiffuse = layout.hasDiffuse;
    programState_.hasSpecular = layout.hasSpecular;
    programState_.hasNormal = layout.hasNormal;
    // The layout and the values it was built from are remembered, so draws with an unchanged
    // buffer, FVF and stride skip this block.
    layout_ = layout;
    layoutBuffer_ = buffer;
    layoutFvf_ = fvf_;
    layoutStride_ = streamStride_;
  }
  // Screen vertices are not clipped by their depth: it is clamped to the
  // depth range instead.
  gl.DepthClamp(layout_.pretransformed);
  FlushGlState();
  // The warning runs only when stage operations changed since the last draw.
  if (dirty_ & kDirtyStageOps) WarnUndrawnStageSettings();
  FlushUniforms();
  // depthFix enters the program state before selection, so the chosen program depends on whether
  // clip control is available.
  programState_.depthFix = !HasClipControl();
  if (!SelectProgram()) return D3DERR_DRIVERINTERNALERROR;
  // This must follow SelectProgram, which sets program_, and FlushGlState, which sets sampler_.
  BindStageTexture();
  SendUniforms();
  if (DrawSettingLog* log = KeptDrawSettings()) NoteDrawSetting(log);
  dirty_ = 0;
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  if (!ready_ || !stream_) return D3DERR_INVALIDCALL;
  GLenum mode = GL_TRIANGLES;
  UINT vertices = VertexCount(type, primitiveCount, &mode);
  // Zero primitives is a successful no-op; an unknown type with a nonzero count is refused.
  if (vertices == 0) return primitiveCount == 0 ? D3D_OK : D3DERR_INVALIDCALL;
  // The check runs in 64 bits. For example, start 10 with 12 vertices at stride 32 needs 704 bytes
  // of the stream.
  if (streamStride_ == 0 || (static_cast<uint64_t>(startVertex) + vertices) * streamStride_ > stream_->store().length())
    return D3DERR_INVALIDCALL;
  // Queued indexed draws go out first, since PrepareDraw changes the state they were recorded
  // under.
  FlushDraws();
  HRESULT hr = PrepareDraw(0);
  if (FAILED(hr)) return hr;
  glDrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
  return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT, UINT, UINT startIndex, UINT primitiveCount) {
  if (!ready_ || !stream_ || !indices_) return D3DERR_INVALIDCALL;
  GLenum mode = GL_TRIANGLES;
  UINT count = VertexCount(type, primitiveCount, &mode);
  if (count == 0) return primitiveCount == 0 ? D3D_OK : D3DERR_INVALIDCALL;
  // Indices are 4 bytes for D3DFMT_INDEX32 and 2 bytes for any other format.
  UINT indexSize = indices_->format() == D3DFMT_INDEX32 ? 4 : 2;
  // All (startIndex + count) indices must fit in the index buffer; for example, startIndex 30 with
  // 36 16-bit indices needs 132 bytes.
  if ((static_cast<uint64_t>(startIndex) + count) * indexSize > indices_->store().length() || streamStride_ == 0)
    return D3DERR_INVALIDCALL;
  const unsigned indexBuffer = indices_->store().glName();
  const GLenum indexType = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
  // Nothing set since the last indexed draw of this device: it joins the waiting ones.
  const GlState& gl = ContextState();
  // Joining needs a non-empty queue from this device, with this device still the context's drawer,
  // caching on and no state changed. The mode, index type and element buffer must also match; any
  // difference flushes the queue and prepares afresh.
  const bool joins = !pending.counts.empty() && pending.device == this && gl.drawer() == this && gl.caching() &&
                     dirty_ == 0 && pending.mode == mode && pending.type == indexType && vertexArray_ &&
                     vertexArray_->elementKnown && vertexArray_->elementBuffer == indexBuffer;
  if (!joins) {
    FlushDraws();
    HRESULT hr = PrepareDraw(0);
    if (FAILED(hr)) return hr;
    // The index binding belongs to the vertex array object.
    ContextState().BindElementBuffer(*vertexArray_, indexBuffer);
    // The first draw of a queue records the device, mode and index type that later draws must
    // match.
    pending.device = this;
    pending.mode = mode;
    pending.type = indexType;
  }
  pending.counts.push_back(static_cast<GLsizei>(count));
  // GL takes the start as a byte offset into the element buffer, so startIndex 30 of 16-bit
  // indices becomes offset 60.
  pending.offsets.push_back(reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * indexSize));
  // baseVertexIndex_ is added to every index of this draw. It is recorded per draw, so queued
  // draws may differ in it.
  pending.baseVertices.push_back(static_cast<GLint>(baseVertexIndex_));
  // The draw is only queued here; it reaches GL when FlushDraws runs.
  return D3D_OK;
}

}  // namespace platform::d3d8
