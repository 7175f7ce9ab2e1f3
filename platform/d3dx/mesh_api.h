// D3DX 8 meshes: buffers, the mesh interfaces, the .x mesh loaders, bounds and the ray test.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/xfile/dxfile.h"

// Mesh creation options (the values Windows uses).
#define D3DXMESH_32BIT 0x001
#define D3DXMESH_DONOTCLIP 0x002
#define D3DXMESH_POINTS 0x004
#define D3DXMESH_RTPATCHES 0x008
#define D3DXMESH_NPATCHES 0x4000
#define D3DXMESH_VB_SYSTEMMEM 0x010
#define D3DXMESH_VB_MANAGED 0x020
#define D3DXMESH_VB_WRITEONLY 0x040
#define D3DXMESH_VB_DYNAMIC 0x080
#define D3DXMESH_VB_SOFTWAREPROCESSING 0x8000
#define D3DXMESH_IB_SYSTEMMEM 0x100
#define D3DXMESH_IB_MANAGED 0x200
#define D3DXMESH_IB_WRITEONLY 0x400
#define D3DXMESH_IB_DYNAMIC 0x800
#define D3DXMESH_IB_SOFTWAREPROCESSING 0x10000
#define D3DXMESH_VB_SHARE 0x1000
#define D3DXMESH_USEHWONLY 0x2000
#define D3DXMESH_SYSTEMMEM 0x110
#define D3DXMESH_MANAGED 0x220
#define D3DXMESH_WRITEONLY 0x440
#define D3DXMESH_DYNAMIC 0x880
#define D3DXMESH_SOFTWAREPROCESSING 0x18000

// Mesh optimisation flags (the values Windows uses).
#define D3DXMESHOPT_COMPACT 0x01000000
#define D3DXMESHOPT_ATTRSORT 0x02000000
#define D3DXMESHOPT_VERTEXCACHE 0x04000000
#define D3DXMESHOPT_STRIPREORDER 0x08000000
#define D3DXMESHOPT_IGNOREVERTS 0x10000000
#define D3DXMESHOPT_SHAREVB 0x1000

// D3DX result codes.
#define D3DXERR_CANNOTMODIFYINDEXBUFFER MAKE_D3DHRESULT(2900)
#define D3DXERR_INVALIDMESH MAKE_D3DHRESULT(2901)
#define D3DXERR_CANNOTATTRSORT MAKE_D3DHRESULT(2902)
#define D3DXERR_SKINNINGNOTSUPPORTED MAKE_D3DHRESULT(2903)
#define D3DXERR_TOOMANYINFLUENCES MAKE_D3DHRESULT(2904)
#define D3DXERR_INVALIDDATA MAKE_D3DHRESULT(2905)
#define D3DXERR_LOADEDMESHASNODATA MAKE_D3DHRESULT(2906)

// Texture coordinate set sizes in an FVF (bits 16 + 2i).
#define D3DFVF_TEXTUREFORMAT1 3
#define D3DFVF_TEXTUREFORMAT2 0
#define D3DFVF_TEXTUREFORMAT3 1
#define D3DFVF_TEXTUREFORMAT4 2
#define D3DFVF_TEXCOORDSIZE1(i) (D3DFVF_TEXTUREFORMAT1 << ((i)*2 + 16))
#define D3DFVF_TEXCOORDSIZE2(i) (D3DFVF_TEXTUREFORMAT2)
#define D3DFVF_TEXCOORDSIZE3(i) (D3DFVF_TEXTUREFORMAT3 << ((i)*2 + 16))
#define D3DFVF_TEXCOORDSIZE4(i) (D3DFVF_TEXTUREFORMAT4 << ((i)*2 + 16))

// One run of faces with one attribute and the vertices they use.
struct D3DXATTRIBUTERANGE {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
};

// A material of a loaded mesh with the texture file its .x file names
// (null for none); the name lives inside the same buffer.
struct D3DXMATERIAL {
  D3DMATERIAL8 MatD3D;
  LPSTR pTextureFilename;
};

// One hit of D3DXIntersect's hit list.
struct D3DXINTERSECTINFO {
  DWORD FaceIndex;
  FLOAT U;
  FLOAT V;
  FLOAT Dist;
};

struct ID3DXMesh;

// A block of bytes handed out by D3DX (adjacency, materials, remaps).
struct ID3DXBuffer : IUnknown {
  virtual LPVOID GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};

// What every D3DX mesh offers: its buffers, format and drawing.
struct ID3DXBaseMesh : IUnknown {
  // Draws the faces whose attribute is attribId as a triangle list; an id
  // without faces draws nothing and succeeds.
  virtual HRESULT DrawSubset(DWORD attribId) = 0;
  virtual DWORD GetNumFaces() = 0;
  virtual DWORD GetNumVertices() = 0;
  virtual DWORD GetFVF() = 0;
  virtual DWORD GetOptions() = 0;
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  // A copy in another vertex format: matching components are copied, the
  // others zero-filled; nothing is computed.
  virtual HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device, ID3DXMesh** cloneMesh) = 0;
  virtual HRESULT GetVertexBuffer(IDirect3DVertexBuffer8** vertexBuffer) = 0;
  virtual HRESULT GetIndexBuffer(IDirect3DIndexBuffer8** indexBuffer) = 0;
  virtual HRESULT LockVertexBuffer(DWORD flags, BYTE** data) = 0;
  virtual HRESULT UnlockVertexBuffer() = 0;
  virtual HRESULT LockIndexBuffer(DWORD flags, BYTE** data) = 0;
  virtual HRESULT UnlockIndexBuffer() = 0;
  // The attribute table built by an attribute sort; *size = 0 without one.
  virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) = 0;
};

struct ID3DXMesh : ID3DXBaseMesh {
  // One attribute (material index) per face.
  virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
  virtual HRESULT UnlockAttributeBuffer() = 0;
  // Reorders the mesh's faces and vertices: COMPACT drops unused vertices,
  // ATTRSORT sorts the faces by attribute (stable) and builds the attribute
  // table, VERTEXCACHE orders the vertices by first use. adjacencyIn may be
  // null (it is then worked out from the positions); every output may be null.
  virtual HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                  ID3DXBuffer** vertexRemap) = 0;
};

using LPD3DXBUFFER = ID3DXBuffer*;
using LPD3DXBASEMESH = ID3DXBaseMesh*;
using LPD3DXMESH = ID3DXMesh*;

// Bytes per vertex of a flexible vertex format.
UINT D3DXGetFVFVertexSize(DWORD fvf);

// Box and sphere over numVertices vertices of the format fvf (position in
// the first three floats). The sphere's centre is the mean of the positions
// and its radius the largest distance from it. No vertex: D3DERR_INVALIDCALL.
HRESULT D3DXComputeBoundingBox(const void* firstVertex, DWORD numVertices, DWORD fvf, D3DXVECTOR3* min,
                               D3DXVECTOR3* max);
HRESULT D3DXComputeBoundingSphere(const void* firstVertex, DWORD numVertices, DWORD fvf, D3DXVECTOR3* centre,
                                  FLOAT* radius);

// Nearest hit (t >= 0, edges included, both sides) of the ray origin + t *
// direction with the mesh's triangles; dist is t, in units of the
// unnormalised direction. A zero or non-finite direction, or a non-finite
// origin, hits nothing. On a miss *hit = FALSE and the other outputs are not
// written. Any output may be null.
HRESULT D3DXIntersect(ID3DXBaseMesh* mesh, const D3DXVECTOR3* origin, const D3DXVECTOR3* direction, BOOL* hit,
                      DWORD* faceIndex, FLOAT* u, FLOAT* v, FLOAT* dist, ID3DXBuffer** allHits, DWORD* hitCount);

// One Mesh data object: polygons fanned into triangles, vertices split where
// a position is used with several normals, per-face materials, adjacency
// (three entries per face). Every requested buffer is returned, also an
// empty one. A mesh without vertices or faces: D3DXERR_LOADEDMESHASNODATA;
// an index or count that does not fit: D3DXERR_INVALIDDATA.
HRESULT D3DXLoadMeshFromXof(IDirectXFileData* meshObject, DWORD options, IDirect3DDevice8* device,
                            ID3DXBuffer** adjacency, ID3DXBuffer** materials, DWORD* materialCount, ID3DXMesh** mesh);

// Every Mesh of the file, each transformed by the frames that enclose it,
// merged into one mesh; the materials are concatenated in file order.
HRESULT D3DXLoadMeshFromX(LPCSTR fileName, DWORD options, IDirect3DDevice8* device, ID3DXBuffer** adjacency,
                          ID3DXBuffer** materials, DWORD* materialCount, ID3DXMesh** mesh);
