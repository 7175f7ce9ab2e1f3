/*
 * Keeps a shadow of the GL state in front of the GL calls. Each setter offers the new value to its
 * slot, and GL is called only when the slot reports a change or caching is off. Forget marks every
 * slot unknown, so the next set of each value reaches GL. It runs when a context is made, when
 * caching is switched, and when a different device claims drawing. The Deleted handlers correct
 * the shadow for the bindings GL drops on its own when objects are deleted.
 */
#include "platform/d3d8/internal/gl_state.h"

#include "platform/d3d8/internal/gl_context.h"
#include "platform/d3d8/test_support.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

namespace platform::d3d8 {

// Compares bits, so 0.0 and -0.0 differ. A mismatch of that kind costs only one extra GL call.
bool GlState::Float4::operator==(const Float4& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }

GlState::GlState() {
  const char* setting = std::getenv("PLATFORM_GL_STATE_CACHE");
  // Caching is on unless the variable is exactly "off", and unlike PLATFORM_FRAME_LIMIT the match
  // is case-sensitive.
  caching_ = !(setting && std::strcmp(setting, "off") == 0);
}

void GlState::SetCaching(bool on) {
  caching_ = on;
  Forget();
}

void GlState::Forget() {
  blend_.known = depthTest_.known = depthMask_.known = depthClamp_.known = cull_.known = scissorTest_.known = false;
  blendFunc_.known = false;
  depthFunc_.known = cullFace_.known = frontFace_.known = colorMask_.known = stencilMask_.known = false;
  scissor_.known = viewport_.known = false;
  depthRange_.known = clearColor_.known = false;
  clearDepth_.known = clearStencil_.known = false;
  for (auto& s : pixelStore_) s.known = false;
  for (auto& s : attribDefaults_) s.known = false;
  activeUnit_.known = false;
  for (auto& s : textures_) s.known = false;
  for (auto& s : samplers_) s.known = false;
  drawFramebuffer_.known = readFramebuffer_.known = vertexArray_.known = false;
  arrayBuffer_.known = copyWriteBuffer_.known = program_.known = false;
  // Vertex arrays and samplers keep their GL names, but each vertex array's index-buffer binding
  // becomes unknown.
  for (auto& [key, array] : vertexArrays_) array.elementKnown = false;
}

bool GlState::ClaimForDrawing(const void* device) {
  // Only a change of device forgets state; the same device claiming again keeps the cache.
  if (drawer_ == device) return false;
  drawer_ = device;
  Forget();
  return true;
}

void GlState::ReleaseDrawer(const void* device) {
  // Only the current drawer can release the claim.
  if (drawer_ == device) drawer_ = nullptr;
}

void GlState::Blend(bool on) {
  if (!blend_.Take(on, caching_)) return;
  if (on)
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
}

void GlState::BlendFunc(unsigned src, unsigned dst) {
  // src is packed into the high 32 bits and dst into the low 32 bits of one key.
  if (blendFunc_.Take((uint64_t{src} << 32) | dst, caching_)) glBlendFunc(src, dst);
}

void GlState::DepthTest(bool on) {
  if (!depthTest_.Take(on, caching_)) return;
  if (on)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
}

void GlState::DepthFunc(unsigned func) {
  if (depthFunc_.Take(func, caching_)) glDepthFunc(func);
}

void GlState::DepthMask(bool on) {
  if (depthMask_.Take(on, caching_)) glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GlState::DepthClamp(bool on) {
  if (!depthClamp_.Take(on, caching_)) return;
  if (on)
    glEnable(GL_DEPTH_CLAMP);
  else
    glDisable(GL_DEPTH_CLAMP);
}

void GlState::Cull(bool on) {
  if (!cull_.Take(on, caching_)) return;
  if (on)
    glEnable(GL_CULL_FACE);
  else
    glDisable(GL_CULL_FACE);
}

void GlState::CullFace(unsigned face) {
  if (cullFace_.Take(face, caching_)) glCullFace(face);
}

void GlState::FrontFace(unsigned winding) {
  if (frontFace_.Take(winding, caching_)) glFrontFace(winding);
}

void GlState::ScissorTest(bool on) {
  if (!scissorTest_.Take(on, caching_)) return;
  if (on)
    glEnable(GL_SCISSOR_TEST);
  else
    glDisable(GL_SCISSOR_TEST);
}

void GlState::Scissor(int x, int y, int width, int height) {
  if (scissor_.Take(Rect{x, y, width, height}, caching_)) glScissor(x, y, width, height);
}

void GlState::ColorMask(bool red, bool green, bool blue, bool alpha) {
  // For example, red and alpha alone give mask 9.
  const unsigned mask = (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u);
  if (colorMask_.Take(mask, caching_))
    glColorMask(red ? GL_TRUE : GL_FALSE, green ? GL_TRUE : GL_FALSE, blue ? GL_TRUE : GL_FALSE,
                alpha ? GL_TRUE : GL_FALSE);
}

void GlState::StencilMask(unsigned mask) {
  if (stencilMask_.Take(mask, caching_)) glStencilMask(mask);
}

void GlState::Viewport(int x, int y, int width, int height, bool evenIfHeld) {
  // evenIfHeld forces the GL call but still records the value.
  if (viewport_.Take(Rect{x, y, width, height}, caching_ && !evenIfHeld)) glViewport(x, y, width, height);
}

void GlState::DepthRange(double nearZ, double farZ) {
  // Stored as floats, so ranges that differ only beyond float precision count as equal and skip
  // the call.
  if (depthRange_.Take(Float4{{static_cast<float>(nearZ), static_cast<float>(farZ), 0.0f, 0.0f}}, caching_))
    glDepthRange(nearZ, farZ);
}

void GlState::ClearColor(float red, float green, float blue, float alpha) {
  if (clearColor_.Take(Float4{{red, green, blue, alpha}}, caching_)) glClearColor(red, green, blue, alpha);
}

void GlState::ClearAlpha(float alpha) {
  // Keeps the known red, green and blue values. Otherwise it sends black with the new alpha.
  if (clearColor_.known && caching_)
    ClearColor(clearColor_.value.v[0], clearColor_.value.v[1], clearColor_.value.v[2], alpha);
  else
    ClearColor(0.0f, 0.0f, 0.0f, alpha);
}

void GlState::ClearDepth(double depth) {
  if (clearDepth_.Take(depth, caching_)) glClearDepth(depth);
}

void GlState::ClearStencil(int stencil) {
  if (clearStencil_.Take(stencil, caching_)) glClearStencil(stencil);
}

void GlState::PixelStore(unsigned name, int value) {
  int slot;
  switch (name) {
    case GL_PACK_ALIGNMENT: slot = 0; break;
    case GL_UNPACK_ALIGNMENT: slot = 1; break;
    case GL_PACK_ROW_LENGTH: slot = 2; break;
    case GL_UNPACK_ROW_LENGTH: slot = 3; break;
    // Names outside these four go straight to GL and are not cached.
    default: glPixelStorei(name, value); return;
  }
  if (pixelStore_[slot].Take(value, caching_)) glPixelStorei(name, value);
}

void GlState::VertexAttribDefault(unsigned index, float x, float y, float z, float w) {
  // Indices past the table always reach GL and are not recorded.
  if (index >= attribDefaults_.size()) {
    glVertexAttrib4f(index, x, y, z, w);
    return;
  }
  if (attribDefaults_[index].Take(Float4{{x, y, z, w}}, caching_)) glVertexAttrib4f(index, x, y, z, w);
}

void GlState::BindTexture(unsigned unit, unsigned name) {
  // Units at or past kUnits are ignored, with no GL call at all.
  if (unit >= kUnits) return;
  // glBindTexture acts on the active unit, so the unit must be selected first.
  if (activeUnit_.Take(unit, caching_)) glActiveTexture(GL_TEXTURE0 + unit);
  if (textures_[unit].Take(name, caching_)) glBindTexture(GL_TEXTURE_2D, name);
}

void GlState::BindSampler(unsigned unit, unsigned sampler) {
  if (unit < kUnits && samplers_[unit].Take(sampler, caching_)) glBindSampler(unit, sampler);
}

void GlState::BindDrawFramebuffer(unsigned name) {
  if (drawFramebuffer_.Take(name, caching_)) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name);
}

void GlState::BindReadFramebuffer(unsigned name) {
  if (readFramebuffer_.Take(name, caching_)) glBindFramebuffer(GL_READ_FRAMEBUFFER, name);
}

void GlState::BindFramebuffer(unsigned name) {
  // Both slots are updated before the test. When both change, a single GL_FRAMEBUFFER bind covers
  // them.
  const bool draw = drawFramebuffer_.Take(name, caching_), read = readFramebuffer_.Take(name, caching_);
  if (draw && read)
    glBindFramebuffer(GL_FRAMEBUFFER, name);
  else if (draw)
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name);
  else if (read)
    glBindFramebuffer(GL_READ_FRAMEBUFFER, name);
}

void GlState::BindVertexArray(unsigned name) {
  if (vertexArray_.Take(name, caching_)) glBindVertexArray(name);
}

void GlState::BindBuffer(unsigned target, unsigned name) {
  // Every target other than GL_COPY_WRITE_BUFFER is tracked in the array-buffer slot.
  Slot<unsigned>& slot = target == GL_COPY_WRITE_BUFFER ? copyWriteBuffer_ : arrayBuffer_;
  if (slot.Take(name, caching_)) glBindBuffer(target, name);
}

void GlState::BindElementBuffer(VertexArray& array, unsigned name) {
  // The index buffer is part of the vertex array's state, so the vertex array must be bound first.
  BindVertexArray(array.name);
  if (caching_ && array.elementKnown && array.elementBuffer == name) return;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
  array.elementBuffer = name;
  array.elementKnown = true;
}

void GlState::UseProgram(unsigned name) {
  if (program_.Take(name, caching_)) glUseProgram(name);
}

GlState::VertexArray& GlState::VertexArrayFor(unsigned buffer, uint32_t format, unsigned stride, bool* created) {
  // operator[] default-constructs a missing entry with name 0, which marks it as new.
  VertexArray& array = vertexArrays_[VertexArrayKey{buffer, format, stride}];
  *created = array.name == 0;
  if (*created) {
    glGenVertexArrays(1, &array.name);
    array.elementBuffer = 0;
    array.elementKnown = true;  // a new vertex array has no index buffer
  }
  BindVertexArray(array.name);
  return array;
}

unsigned GlState::SamplerFor(unsigned minFilter, unsigned magFilter, unsigned wrapS, unsigned wrapT) {
  // GL's filter and wrap names all fit in 16 bits.
  const uint64_t key = (uint64_t{minFilter & 0xffffu} << 48) | (uint64_t{magFilter & 0xffffu} << 32) |
                       (uint64_t{wrapS & 0xffffu} << 16) | (wrapT & 0xffffu);
  auto it = samplerObjects_.find(key);
  if (it != samplerObjects_.end()) return it->second;
  unsigned sampler = 0;
  glGenSamplers(1, &sampler);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
  samplerObjects_.emplace(key, sampler);
  return sampler;
}

void GlState::TextureDeleted(unsigned name) {
  // GL unbinds a deleted texture from the units that held it.
  for (auto& slot : textures_)
    if (slot.known && slot.value == name) slot.value = 0;
}

void GlState::BufferDeleted(unsigned name) {
  for (auto it = vertexArrays_.begin(); it != vertexArrays_.end();) {
    // Vertex arrays built on the deleted buffer are deleted too, and the bound vertex array is
    // cleared if it was one of them.
    if (it->first.buffer == name) {
      if (vertexArray_.known && vertexArray_.value == it->second.name) vertexArray_.value = 0;
      glDeleteVertexArrays(1, &it->second.name);
      it = vertexArrays_.erase(it);
    } else {
      // The vertex array lets go of a deleted index buffer only while bound;
      // what it holds otherwise is best not guessed.
      if (it->second.elementBuffer == name) it->second.elementKnown = false;
      ++it;
    }
  }
  // GL drops these bindings when the bound buffer is deleted.
  if (arrayBuffer_.known && arrayBuffer_.value == name) arrayBuffer_.value = 0;
  if (copyWriteBuffer_.known && copyWriteBuffer_.value == name) copyWriteBuffer_.value = 0;
}

void GlState::FramebufferDeleted(unsigned name) {
  if (drawFramebuffer_.known && drawFramebuffer_.value == name) drawFramebuffer_.value = 0;
  if (readFramebuffer_.known && readFramebuffer_.value == name) readFramebuffer_.value = 0;
}

bool GlState::UniformsDue(uint64_t* sent, uint64_t stamp) {
  // Returns true, and records the stamp, when the stamp differs from what was last sent or when
  // caching is off.
  if (caching_ && *sent == stamp) return false;
  *sent = stamp;
  return true;
}

}  // namespace platform::d3d8

// Switching caching also forgets all known state, through SetCaching.
void platform::test::CacheGlState(bool on) { platform::d3d8::ContextState().SetCaching(on); }
