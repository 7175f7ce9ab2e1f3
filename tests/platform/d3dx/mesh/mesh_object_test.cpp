// The mesh object: subsets drawn by runs or by the attribute table, in-place optimisation, clones.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/d3dx/mesh/mesh_fixtures.h"
#include "tests/platform/d3dx/mesh/mesh_test_support.h"
#include "tests/support/memory_device.h"

namespace {

using test_support::Call;
using test_support::MemoryDevice;

class MeshObject : public ::testing::Test {
 protected:
  void TearDown() override {
    if (mesh) mesh->Release();
    device->Release();
  }

  // Loads into system memory, and adjacency is filled only when the caller asks for it.
  void Load(const char* text, ID3DXBuffer** adjacency = nullptr) {
    const std::string path = folder.Write("m.x", xfile_test::FromString(text));
    ASSERT_EQ(D3DXLoadMeshFromX(path.c_str(), D3DXMESH_SYSTEMMEM, device, adjacency, nullptr, nullptr, &mesh), D3D_OK);
  }

  // The (minIndex, vertexCount, startIndex, primitiveCount) of each indexed draw since the last call.
  std::vector<std::vector<DWORD>> Draws() {
    std::vector<std::vector<DWORD>> out;
    // Records each draw's four DWORD arguments, in call order.
    for (const Call& c : device->CallsOf(Call::DrawIndexed)) out.push_back({c.a, c.b, c.c, c.d});
    // Clears every recorded call, not only the draws, so the next Draws sees only what follows.
    device->calls.clear();
    return out;
  }

  MemoryDevice* device = new MemoryDevice();
  mesh_test::TempFolder folder;
  ID3DXMesh* mesh = nullptr;
};

using Draw = std::vector<DWORD>;

// The faces are (0,1,2), (2,1,3) and (3,1,5), with attributes 0, 1, 0. Without a table, a subset
// is drawn as each run of its faces. Face 2 spans vertices 1 to 5, so it draws 5 vertices from 1,
// starting at index 6.
TEST_F(MeshObject, WithoutTableEachSubsetDrawsItsRunsOfFaces) {
  Load(mesh_test::kInterleaved);
  DWORD tableSize = 5;
  // tableSize starts at 5 so the 0 must be written, which shows a fresh mesh has no table.
  EXPECT_EQ(mesh->GetAttributeTable(nullptr, &tableSize), D3D_OK);
  EXPECT_EQ(tableSize, 0u);
  EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
  EXPECT_EQ(Draws(), (std::vector<Draw>{{0, 3, 0, 1}, {1, 5, 6, 1}}));
  EXPECT_EQ(mesh->DrawSubset(1), D3D_OK);
  EXPECT_EQ(Draws(), (std::vector<Draw>{{1, 3, 3, 1}}));
  // A subset that no face uses draws nothing and still succeeds.
  EXPECT_EQ(mesh->DrawSubset(7), D3D_OK);
  EXPECT_TRUE(Draws().empty());
}

TEST_F(MeshObject, AttributeSortBuildsTheTableAndEachSubsetDrawsOneRange) {
  ID3DXBuffer* adjacency = nullptr;
  Load(mesh_test::kInterleaved, &adjacency);
  const auto* adj = static_cast<const DWORD*>(adjacency->GetBufferPointer());
  const DWORD none = 0xffffffffu;
  // Face 0 meets face 1 on (1, 2), face 1 meets face 2 on (1, 3), and nothing else is shared.
  ASSERT_EQ(std::vector<DWORD>(adj, adj + 9), (std::vector<DWORD>{none, 1, none, 0, 2, none, 1, none, none}));

  std::vector<DWORD> newAdjacency(9);
  std::vector<DWORD> faceRemap(3);
  ID3DXBuffer* vertexRemap = nullptr;
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT, adj, newAdjacency.data(),
                                  faceRemap.data(), &vertexRemap),
            D3D_OK);
  adjacency->Release();
  // faceRemap[i] is the old face now at position i. The two attribute-0 faces keep their order
  // ahead of the attribute-1 face.
  EXPECT_EQ(faceRemap, (std::vector<DWORD>{0, 2, 1}));
  // New face 0 is old 0, 1 is old 2, 2 is old 1; neighbours renumbered.
  EXPECT_EQ(newAdjacency, (std::vector<DWORD>{none, 2, none, 2, none, none, 0, 1, none}));
  // The unused vertex (9, 9, 9) is gone; the others are in order of first use.
  EXPECT_EQ(mesh->GetNumVertices(), 5u);
  ASSERT_NE(vertexRemap, nullptr);
  const auto* remap = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
  // remap[i] is the old vertex now at i, in order of first use over the reordered faces (0,1,2),
  // (3,1,5), (2,1,3). So old vertex 5 becomes 4.
  EXPECT_EQ(std::vector<DWORD>(remap, remap + 5), (std::vector<DWORD>{0, 1, 2, 3, 5}));
  vertexRemap->Release();

  const mesh_test::Contents c = mesh_test::ReadBack(mesh);
  EXPECT_EQ(c.attributes, (std::vector<DWORD>{0, 0, 1}));
  EXPECT_EQ(c.indices, (std::vector<uint32_t>{0, 1, 2, 3, 1, 4, 2, 1, 3}));
  DWORD size = 0;
  ASSERT_EQ(mesh->GetAttributeTable(nullptr, &size), D3D_OK);
  ASSERT_EQ(size, 2u);
  D3DXATTRIBUTERANGE table[2];
  ASSERT_EQ(mesh->GetAttributeTable(table, &size), D3D_OK);
  EXPECT_EQ((std::vector<DWORD>{table[0].AttribId, table[0].FaceStart, table[0].FaceCount, table[0].VertexStart,
                                table[0].VertexCount}),
            (std::vector<DWORD>{0, 0, 2, 0, 5}));
  EXPECT_EQ((std::vector<DWORD>{table[1].AttribId, table[1].FaceStart, table[1].FaceCount, table[1].VertexStart,
                                table[1].VertexCount}),
            (std::vector<DWORD>{1, 2, 1, 1, 3}));

  mesh->DrawSubset(0);
  // With the table, subset 0 is one draw over its whole range: 5 vertices and 2 faces.
  EXPECT_EQ(Draws(), (std::vector<Draw>{{0, 5, 0, 2}}));

  // Writing the attributes drops the table; drawing goes by runs again.
  DWORD* attributes = nullptr;
  ASSERT_EQ(mesh->LockAttributeBuffer(0, &attributes), D3D_OK);
  attributes[0] = 1;
  ASSERT_EQ(mesh->UnlockAttributeBuffer(), D3D_OK);
  ASSERT_EQ(mesh->GetAttributeTable(nullptr, &size), D3D_OK);
  EXPECT_EQ(size, 0u);
  mesh->DrawSubset(1);
  // The attributes are now 1, 0, 1, so subset 1 is two runs: face 0 over vertices 0 to 2, and face
  // 2 from index 6 over vertices 1 to 3.
  EXPECT_EQ(Draws(), (std::vector<Draw>{{0, 3, 0, 1}, {1, 3, 6, 1}}));
}

TEST_F(MeshObject, OptimiseWithoutAdjacencyWorksItOut) {
  Load(mesh_test::kInterleaved);
  // Filled with 0 so every entry must be written, since 0xffffffff never appears by chance.
  std::vector<DWORD> adjacency(9, 0);
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE, nullptr,
                                  adjacency.data(), nullptr, nullptr),
            D3D_OK);
  const DWORD none = 0xffffffffu;
  // This matches the adjacency from the sorted test, computed here from the mesh itself.
  EXPECT_EQ(adjacency, (std::vector<DWORD>{none, 2, none, 2, none, none, 0, 1, none}));
  // The same array may be given as input and output.
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT, adjacency.data(), adjacency.data(),
                                  nullptr, nullptr),
            D3D_OK);
  // The second pass finds the mesh already sorted and compacted, so the array comes back as it
  // went in.
  EXPECT_EQ(adjacency, (std::vector<DWORD>{none, 2, none, 2, none, none, 0, 1, none}));
}

TEST_F(MeshObject, CompactAloneKeepsTheVertexOrder) {
  Load(mesh_test::kInterleaved);
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT, nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const mesh_test::Contents c = mesh_test::ReadBack(mesh);
  // Only the unused vertex 4 is dropped and no face moves, so old vertex 5 shifts to 4 and
  // position 4 is (2, 1, 0).
  EXPECT_EQ(c.indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 3, 1, 4}));
  EXPECT_EQ(mesh_test::PositionOf(c, 4), D3DXVECTOR3(2, 1, 0));
}

TEST_F(MeshObject, CloneCopiesMatchingComponentsAndZeroFillsTheRest) {
  Load(mesh_test::kQuadAndTriangle);  // XYZ | NORMAL | TEX1
  struct Case {
    DWORD fvf;
    UINT stride;
  };
  // Strides add position 12, normal 12, diffuse 4 and one texture set 8, for example 12 + 12 + 4 +
  // 8 = 36.
  const Case cases[] = {{D3DFVF_XYZ, 12},
                        {D3DFVF_XYZ | D3DFVF_TEX1, 20},
                        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 36},
                        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32}};
  const mesh_test::Contents source = mesh_test::ReadBack(mesh);
  for (const Case& c : cases) {
    ID3DXMesh* clone = nullptr;
    ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_MANAGED | D3DXMESH_32BIT, c.fvf, device, &clone), D3D_OK);
    EXPECT_EQ(clone->GetFVF(), c.fvf);
    EXPECT_EQ(clone->GetOptions(), DWORD(D3DXMESH_MANAGED | D3DXMESH_32BIT));
    const mesh_test::Contents out = mesh_test::ReadBack(clone);
    EXPECT_EQ(out.stride, c.stride);
    EXPECT_EQ(out.indices, source.indices);
    EXPECT_EQ(out.attributes, source.attributes);
    // The source has seven vertices after the split.
    for (uint32_t v = 0; v < 7; ++v) {
      EXPECT_EQ(mesh_test::PositionOf(out, v), mesh_test::PositionOf(source, v));
      const float* s = &source.vertices[v * 8];
      // stride / 4 turns the clone's byte stride into floats.
      const float* o = &out.vertices[v * c.stride / 4];
      if (c.fvf & D3DFVF_NORMAL) {
        EXPECT_EQ(o[5], s[5]);
      }
      if (c.fvf & D3DFVF_DIFFUSE) {
        // The source has no diffuse, so the clone's colour at float 6 must be zero-filled.
        EXPECT_EQ(o[6], 0.0f);
      }
      if (c.fvf & D3DFVF_TEX1) {
        // In every format here, the texture coordinates are the last two floats of the vertex.
        EXPECT_EQ(o[c.stride / 4 - 2], s[6]);
        EXPECT_EQ(o[c.stride / 4 - 1], s[7]);
      }
    }
    clone->Release();
  }

  // From a format without normals, the normals come out zero.
  ID3DXMesh* bare = nullptr;
  ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM, D3DFVF_XYZ | D3DFVF_TEX1, device, &bare), D3D_OK);
  ID3DXMesh* full = nullptr;
  ASSERT_EQ(bare->CloneMeshFVF(D3DXMESH_SYSTEMMEM, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, device, &full), D3D_OK);
  const mesh_test::Contents f = mesh_test::ReadBack(full);
  // vertices[5] is vertex 0's normal z, which bare lacks, and vertices[6] is its u, which bare
  // kept.
  EXPECT_EQ(f.vertices[5], 0.0f);
  EXPECT_EQ(f.vertices[6], source.vertices[6]);
  bare->Release();
  full->Release();
  // Preset to non-null so the refused clone must set it to null. A pretransformed format is not
  // accepted.
  ID3DXMesh* refused = reinterpret_cast<ID3DXMesh*>(1);
  EXPECT_EQ(mesh->CloneMeshFVF(0, D3DFVF_XYZRHW, device, &refused), D3DERR_INVALIDCALL);
  EXPECT_EQ(refused, nullptr);
}

TEST_F(MeshObject, ReleasedAfterDrawingFreesEverything) {
  Load(mesh_test::kQuadAndTriangle);
  mesh->DrawSubset(0);
  mesh->Release();
  // Cleared so TearDown does not release the mesh a second time. LiveResources must then be zero,
  // so drawing left no resource behind.
  mesh = nullptr;
  EXPECT_EQ(MemoryDevice::LiveResources(), 0);
}

}  // namespace
