// What the process's one GL context holds, as the Direct3D layer last set it: every state change goes through here.
#pragma once

#include "platform/internal_only.h"

#include <array>
#include <cstdint>
#include <map>

namespace platform::d3d8 {

// One mirror of the context's state. Each setter sends its GL call only when
// the context does not already hold the value (or, with caching off, always),
// so callers may set what they want before every draw. A slot starts, and
// returns after Forget, "not known": its next setting is sent whatever it is.
class GlState {
 public:
  // A vertex array object of one vertex buffer, format and stride, and the
  // index buffer bound in it (part of its state).
  struct VertexArray {
    unsigned name = 0;
    unsigned elementBuffer = 0;
    bool elementKnown = false;
  };

  // Caching starts on unless the environment sets PLATFORM_GL_STATE_CACHE=off.
  GlState();

  // With caching off every setter sends its call, and the draw path sends
  // every setting and uniform before every draw, each draw on its own.
  void SetCaching(bool on);
  bool caching() const { return caching_; }

  // GL may hold anything: every slot becomes not known.
  void Forget();

  // The device that drew last. Claiming the context for another device
  // forgets everything and returns true: its settings must all be sent.
  bool ClaimForDrawing(const void* device);
  const void* drawer() const { return drawer_; }
  // The device is going away or was reset; the next device to draw claims again.
  void ReleaseDrawer(const void* device);

  // Fixed-function switches and values.
  void Blend(bool on);
  void BlendFunc(unsigned src, unsigned dst);
  void DepthTest(bool on);
  void DepthFunc(unsigned func);
  void DepthMask(bool on);
  // GL_DEPTH_CLAMP: no clipping by depth, the depth clamped to the range.
  void DepthClamp(bool on);
  void Cull(bool on);
  void CullFace(unsigned face);
  void FrontFace(unsigned winding);
  void ScissorTest(bool on);
  void Scissor(int x, int y, int width, int height);
  void ColorMask(bool red, bool green, bool blue, bool alpha);
  void StencilMask(unsigned mask);
  // evenIfHeld sends the call although GL holds the values (some drivers
  // look at the window's size only when the viewport is set).
  void Viewport(int x, int y, int width, int height, bool evenIfHeld = false);
  void DepthRange(double nearZ, double farZ);
  void ClearColor(float red, float green, float blue, float alpha);
  // The clear alpha, for a clear that writes alpha alone: the colour
  // channels keep what GL holds.
  void ClearAlpha(float alpha);
  void ClearDepth(double depth);
  void ClearStencil(int stencil);
  // GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT, GL_PACK_ROW_LENGTH or GL_UNPACK_ROW_LENGTH.
  void PixelStore(unsigned name, int value);
  // The value a vertex attribute reads while its array is off.
  void VertexAttribDefault(unsigned index, float x, float y, float z, float w);

  // Bindings.
  void BindTexture(unsigned unit, unsigned name);  // leaves unit the active one
  void BindSampler(unsigned unit, unsigned sampler);
  void BindDrawFramebuffer(unsigned name);
  void BindReadFramebuffer(unsigned name);
  void BindFramebuffer(unsigned name);  // both
  void BindVertexArray(unsigned name);
  // GL_ARRAY_BUFFER or GL_COPY_WRITE_BUFFER; the index buffer goes with a vertex array.
  void BindBuffer(unsigned target, unsigned name);
  // Binds array first, then name as its index buffer.
  void BindElementBuffer(VertexArray& array, unsigned name);
  void UseProgram(unsigned name);

  // The vertex array object for a buffer, format and stride, made on first
  // use (*created tells) and bound.
  VertexArray& VertexArrayFor(unsigned buffer, uint32_t format, unsigned stride, bool* created);
  // A sampler object with these GL filters and wraps, made on first use and
  // kept for the process.
  unsigned SamplerFor(unsigned minFilter, unsigned magFilter, unsigned wrapS, unsigned wrapT);

  // GL objects going away: their bindings become not bound; the vertex
  // arrays built on a buffer go with it.
  void TextureDeleted(unsigned name);
  void BufferDeleted(unsigned name);
  void FramebufferDeleted(unsigned name);

  // Uniform values are kept by each program; a group of them carries a stamp,
  // new whenever its values change. Returns true (and records the stamp)
  // when the program's copy, stamped sent, is not the current one.
  uint64_t NewUniformStamp() { return ++uniformStamp_; }
  bool UniformsDue(uint64_t* sent, uint64_t stamp);

 private:
  static constexpr int kUnits = 8;
  static constexpr int kAttributes = 8;
  // One cached slot: whether GL is known to hold value.
  template <typename T>
  struct Slot {
    T value{};
    bool known = false;
    // True when the call must go out; the slot then holds the new value.
    bool Take(const T& wanted, bool caching) {
      if (caching && known && value == wanted) return false;
      value = wanted;
      known = true;
      return true;
    }
  };
  struct Rect {
    int x, y, width, height;
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
  };
  struct Float4 {
    float v[4];
    bool operator==(const Float4& o) const;
  };
  struct VertexArrayKey {
    unsigned buffer;
    uint32_t format;
    unsigned stride;
    bool operator<(const VertexArrayKey& o) const {
      return buffer != o.buffer ? buffer < o.buffer : format != o.format ? format < o.format : stride < o.stride;
    }
  };

  bool caching_ = true;
  const void* drawer_ = nullptr;

  Slot<bool> blend_, depthTest_, depthMask_, depthClamp_, cull_, scissorTest_;
  Slot<uint64_t> blendFunc_;
  Slot<unsigned> depthFunc_, cullFace_, frontFace_, colorMask_, stencilMask_;
  Slot<Rect> scissor_, viewport_;
  Slot<Float4> depthRange_, clearColor_;
  Slot<double> clearDepth_;
  Slot<int> clearStencil_;
  std::array<Slot<int>, 4> pixelStore_;
  std::array<Slot<Float4>, kAttributes> attribDefaults_;

  Slot<unsigned> activeUnit_;
  std::array<Slot<unsigned>, kUnits> textures_, samplers_;
  Slot<unsigned> drawFramebuffer_, readFramebuffer_, vertexArray_, arrayBuffer_, copyWriteBuffer_, program_;

  std::map<VertexArrayKey, VertexArray> vertexArrays_;
  std::map<uint64_t, unsigned> samplerObjects_;
  uint64_t uniformStamp_ = 0;
};

}  // namespace platform::d3d8
