// BillboardAnim: frame pictures, the quad's vertex buffer and the eye-facing draw.
#include "game/billboard_anim.h"

#include <cstring>
#include <utility>

#include "assets/resource_path.h"
#include "assets/texture_file.h"

namespace {

// Six corners of 24 bytes each (12 for the position, 4 for the colour, 8 for u and v) make 144,
// the size of both the vertex buffer and the copy into it.
constexpr UINT kQuadBytes = sizeof(BillboardVertex) * BillboardQuad::kVertexCount;  // 144
static_assert(sizeof(BillboardVertex) == 24, "the billboard vertex is 24 bytes");

// Every corner lies in the quad's own plane (z = 0) with a white diffuse colour; Render turns this
// plane towards the eye.
BillboardVertex Corner(float x, float y, float u, float v) {
  BillboardVertex vertex;
  vertex.position = D3DXVECTOR3(x, y, 0.0f);
  vertex.diffuse = 0xFFFFFFFFu;
  vertex.u = u;
  vertex.v = v;
  return vertex;
}

}  // namespace

// Load builds only the corners and the textures; the vertex buffer comes from
// RestoreDeviceResources, and Render draws nothing until that has succeeded.
HRESULT BillboardAnim::Load(IDirect3DDevice8* device, std::vector<std::string> frameNames, float newWidth,
                            float newHeight, float newOffset) {
  vertexBuffer = nullptr;
  width = newWidth;
  height = newHeight;
  offset = newOffset;

  for (std::string& name : frameNames) framePaths.push_back(ResolveResourcePath(std::move(name)));
  // Filled only once every path is appended, because appending strings can move the characters
  // these pointers address.
  for (const std::string& path : framePaths) framePathPointers.push_back(path.c_str());

  // Offset moves the square left and down by the same amount: width 2, height 1 and offset 0.25
  // give x from -1.25 to 0.75 and y from -0.75 to 0.25.
  const float left = -width / 2 - offset, right = width / 2 - offset;
  const float top = height / 2 - offset, bottom = -height / 2 - offset;
  // Two triangles, top-left/bottom-left/top-right and top-right/bottom-left/bottom-right; u runs 0
  // to 1 from left to right, v runs 0 to 1 from bottom to top.
  quad.vertices[0] = Corner(left, top, 0.0f, 1.0f);
  quad.vertices[1] = Corner(left, bottom, 0.0f, 0.0f);
  quad.vertices[2] = Corner(right, top, 1.0f, 1.0f);
  quad.vertices[3] = Corner(right, bottom, 1.0f, 0.0f);
  quad.vertices[4] = Corner(right, top, 1.0f, 1.0f);
  quad.vertices[5] = Corner(left, bottom, 0.0f, 0.0f);
  quad.quadIndex = 0;

  // A picture that does not load leaves its frame's texture null (with one
  // warning): that frame draws untextured.
  for (const std::string& path : framePaths) frameTextures.push_back(LoadTextureFile(device, path));
  return 0;
}

HRESULT BillboardAnim::RestoreDeviceResources(IDirect3DDevice8* device) {
  // Releasing first keeps a repeated restore from holding two buffers.
  ReleaseVolatileResources();
  if (FAILED(device->CreateVertexBuffer(kQuadBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                                        &vertexBuffer)) ||
      !vertexBuffer) {
    vertexBuffer = nullptr;
    return E_FAIL;
  }
  BYTE* data = nullptr;
  // Offset 0 and size 0 lock the whole buffer.
  const HRESULT locked = vertexBuffer->Lock(0, 0, &data, 0);
  if (FAILED(locked) || !data) {
    // A buffer that cannot be filled would draw garbage: drop it.
    ReleaseVolatileResources();
    return E_FAIL;
  }
  std::memcpy(data, quad.vertices, kQuadBytes);
  // The quad fills the buffer from its start, and Render draws from this vertex.
  quad.firstVertex = 0;
  vertexBuffer->Unlock();
  return 0;
}

void BillboardAnim::ReleaseVolatileResources() {
  if (vertexBuffer) {
    vertexBuffer->Release();
    vertexBuffer = nullptr;
  }
}

void BillboardAnim::Render(IDirect3DDevice8* device, int32_t frame, D3DXVECTOR3 position, D3DXVECTOR3 eye,
                           D3DXVECTOR3 up) {
  // Without a vertex buffer (a failed restore) there is nothing to draw; a
  // frame beyond the pictures has no texture to bind.
  if (!vertexBuffer || frame < 0 || static_cast<size_t>(frame) >= frameTextures.size()) return;

  quad.position = position;
  // The quad's y row is the opposite of `up`, so a caller passing an inverted up vector, as the
  // target flashes do, sees the picture turned over relative to the others.
  const D3DXVECTOR3 u = up * -1.0f;
  D3DXMatrixIdentity(&world);

  D3DXVECTOR3 look = eye - position;
  D3DXVec3Normalize(&look, &look);
  world._31 = look.x;
  world._32 = look.y;
  world._33 = look.z;

  // Removes the part of u that lies along look, so the two axes are at right angles; look (0,0,1)
  // and u (0,1,1) give vUp (0,1,0).
  D3DXVECTOR3 vUp = u - look * D3DXVec3Dot(&look, &u);
  D3DXVec3Normalize(&vUp, &vUp);
  world._21 = vUp.x;
  world._22 = vUp.y;
  world._23 = vUp.z;

  D3DXVECTOR3 right;
  // The right axis completes the frame, with the rows of world being right, up, look and then the
  // position.
  D3DXVec3Cross(&right, &vUp, &look);
  D3DXVec3Normalize(&right, &right);
  world._11 = right.x;
  world._12 = right.y;
  world._13 = right.z;

  device->SetStreamSource(0, vertexBuffer, sizeof(BillboardVertex));
  device->SetVertexShader(BillboardVertex::kFvf);
  device->SetTexture(0, frameTextures[frame]);

  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  // Texels with alpha below 7 are not written at all, depth included, so the clear edges of a
  // picture hide nothing behind them.
  device->SetRenderState(D3DRS_ALPHAREF, 7);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

  world._41 = position.x;
  world._42 = position.y;
  world._43 = position.z;
  device->SetTransform(D3DTS_WORLD, &world);
  // Two triangles take the six vertices from firstVertex.
  device->DrawPrimitive(D3DPT_TRIANGLELIST, quad.firstVertex, 2);

  // Afterwards the world transform and the render states are set back to the values used for the
  // rest of the scene.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
}
