// The device calls of drawing, on a device that logs them: skinned passes, material changes, plain subsets and
// the alpha-tested frames' render states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/animated_model.h"
#include "platform/d3dx/internal/mesh_buffer.h"
#include "platform/d3dx/mesh_object.h"
#include "platform/d3dx/skin_mesh.h"
#include "tests/support/memory_device.h"

namespace {

using test_support::Call;
using test_support::MemoryDevice;

constexpr DWORD kNone = 0xffffffffu;

// Stands in for the skin data: drawing only needs it to be there.
class StubSkin final : public ID3DXSkinMesh {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  DWORD GetNumBones() override { return 3; }
  DWORD GetNumFaces() override { return 4; }
  DWORD GetNumVertices() override { return 3; }
  HRESULT GetOriginalMesh(ID3DXMesh**) override { return E_NOTIMPL; }
  HRESULT GetDevice(IDirect3DDevice8**) override { return E_NOTIMPL; }
  HRESULT ConvertToBlendedMesh(DWORD, const DWORD*, DWORD*, DWORD*, ID3DXBuffer**, DWORD*, ID3DXBuffer**,
                               ID3DXMesh**) override {
    return E_NOTIMPL;
  }

 private:
  ~StubSkin() override = default;
  ULONG references_ = 1;
};

// A mesh of `faces` triangles over three vertices, face i in subset i.
ID3DXMesh* SubsetMesh(IDirect3DDevice8* device, DWORD fvf, DWORD faces) {
  platform::d3dx::MeshContents contents;
  contents.fvf = fvf;
  contents.vertices.assign(3 * D3DXGetFVFVertexSize(fvf), 0);
  for (DWORD f = 0; f < faces; ++f) {
    contents.indices.insert(contents.indices.end(), {0, 1, 2});
    contents.attributes.push_back(f);
    contents.table.push_back({f, f, 1, 0, 3});
  }
  ID3DXMesh* mesh = nullptr;
  platform::d3dx::Mesh::Create(device, D3DXMESH_MANAGED, std::move(contents), &mesh);
  return mesh;
}

D3DMATERIAL8 Material(float tag) {
  D3DMATERIAL8 m{};
  m.Diffuse.r = tag;
  return m;
}

// The logged calls as short words: W<slot> world matrix, B<n> vertex blend,
// S<0|1> software processing, M<tag> material, D<face> draw, R<state>=<value>
// other render states.
std::string Log(const MemoryDevice& device) {
  std::string out;
  for (const Call& c : device.calls) {
    std::string word;
    switch (c.kind) {
      case Call::Transform: word = "W" + std::to_string(c.a - 256); break;
      case Call::Material: word = "M" + std::to_string(int(c.material.Diffuse.r)); break;
      case Call::DrawIndexed: word = "D" + std::to_string(c.c / 3); break;
      case Call::RenderState:
        if (c.a == D3DRS_VERTEXBLEND)
          word = "B" + std::to_string(c.b);
        else if (c.a == D3DRS_SOFTWAREVERTEXPROCESSING)
          word = "S" + std::to_string(c.b);
        else
          word = "R" + std::to_string(c.a) + "=" + std::to_string(c.b);
        break;
      default: continue;
    }
    out += (out.empty() ? "" : " ") + word;
  }
  return out;
}

struct SkinnedFixture {
  MemoryDevice* device = new MemoryDevice();
  AnimatedModel model;
  FrameMesh& mesh = *new FrameMesh();
  D3DXMATRIX bones[3];
  D3DXMATRIX offsets[3];

  SkinnedFixture() {
    model.device = device;
    mesh.mesh = SubsetMesh(device, D3DFVF_XYZB2, 4);
    mesh.skinMesh = new StubSkin();
    mesh.builtMethod = kSkinNonIndexed;
    mesh.maxFaceInfluences = 3;
    mesh.subsetCount = 4;
    mesh.splitIndex = 4;
    mesh.materials = {Material(0), Material(1)};
    mesh.textures = {nullptr, nullptr};
    for (int i = 0; i < 3; ++i) {
      D3DXMatrixTranslation(&bones[i], float(i), 0, 0);
      D3DXMatrixIdentity(&offsets[i]);
      mesh.boneMatrixPointers.push_back(&bones[i]);
    }
    mesh.boneOffsets = offsets;
    // Combinations: bone 0 alone; bones 0, 1; bones 0 and 2 with slot 1
    // empty; bone 2 alone. Materials 0, 0, 1, 1.
    const DWORD ids[4][3] = {{0, kNone, kNone}, {0, 1, kNone}, {0, kNone, 2}, {2, kNone, kNone}};
    const DWORD attributes[4] = {0, 0, 1, 1};
    mesh.boneCombinations = platform::d3dx::CreateBuffer(4 * sizeof(D3DXBONECOMBINATION) + sizeof ids);
    auto* records = static_cast<D3DXBONECOMBINATION*>(mesh.boneCombinations->GetBufferPointer());
    auto* slots = reinterpret_cast<DWORD*>(records + 4);
    for (DWORD i = 0; i < 4; ++i) {
      records[i] = {attributes[i], i, 1, 0, 3, slots + 3 * i};
      for (int j = 0; j < 3; ++j) records[i].BoneId[j] = ids[i][j];
    }
  }
  ~SkinnedFixture() {
    // The mesh releases its mesh, skin and buffers before the device goes.
    delete &mesh;
    device->Release();
  }
};

TEST(DrawCalls, SkinnedCombinationsWithFourBlendMatricesAllGoInTheFirstPass) {
  SkinnedFixture f;
  f.model.caps.MaxVertexBlendMatrices = 4;
  ASSERT_EQ(f.model.DrawFrameMesh(&f.mesh), S_OK);
  EXPECT_EQ(Log(*f.device),
            "W0 B0 M0 D0 "
            "W0 W1 B1 D1 "     // same material: not set again
            "W0 W2 B2 M1 D2 "  // slot 1 empty: n = 2
            "W0 B0 D3 "
            "B0");
}

TEST(DrawCalls, CombinationsBeyondTwoBlendMatricesAreDrawnInTheSecondPass) {
  SkinnedFixture f;
  f.model.caps.MaxVertexBlendMatrices = 2;
  f.mesh.splitIndex = 2;
  ASSERT_EQ(f.model.DrawFrameMesh(&f.mesh), S_OK);
  EXPECT_EQ(Log(*f.device),
            "W0 B0 M0 D0 W0 W1 B1 D1 W0 B0 M1 D3 "
            "S1 W0 W2 B2 M1 D2 S0 "
            "B0");
}

TEST(DrawCalls, PlainMeshesDrawOneSubsetPerMaterial) {
  auto* device = new MemoryDevice();
  {
    AnimatedModel model;
    model.device = device;
    FrameMesh mesh;
    mesh.mesh = SubsetMesh(device, D3DFVF_XYZ, 3);
    mesh.materials = {Material(5), Material(6), Material(7)};
    mesh.textures = {nullptr, nullptr, nullptr};
    mesh.subsetCount = 3;
    ASSERT_EQ(model.DrawFrameMesh(&mesh), S_OK);
    EXPECT_EQ(Log(*device), "M5 D0 M6 D1 M7 D2");
    device->calls.clear();
    mesh.subsetCount = 0;  // a mesh without materials
    ASSERT_EQ(model.DrawFrameMesh(&mesh), S_OK);
    EXPECT_EQ(Log(*device), "");
  }
  device->Release();
}

TEST(DrawCalls, AlphaTestedFramesSetAndRestoreTheirStates) {
  const std::string set = "R27=1 R19=5 R20=6 R137=0 R28=0 R15=1 R24=7 R25=7 ";
  const std::string reset = " R15=0 R27=0 R137=1 R28=1";
  struct Case {
    const char* name;
    bool special;
  } cases[] = {{"pCylinder2", true}, {"pCylinder3", true}, {"pcylinder2", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* device = new MemoryDevice();
    {
      AnimatedModel model;
      model.device = device;
      ModelFrame frame;
      frame.name = c.name;
      auto* mesh = new FrameMesh();
      mesh->mesh = SubsetMesh(device, D3DFVF_XYZ, 1);
      mesh->materials = {Material(1)};
      mesh->textures = {nullptr};
      mesh->subsetCount = 1;
      frame.AttachMesh(mesh);
      DWORD faces = 0;
      ASSERT_EQ(model.DrawSubtree(&frame, &faces), S_OK);
      EXPECT_EQ(faces, 1u);
      EXPECT_EQ(Log(*device), c.special ? "W0 " + set + "M1 D0" + reset : std::string("W0 M1 D0"));
    }
    device->Release();
  }
}

// A frame's own meshes are drawn whatever its flag says; its children only
// when theirs is set, and nothing below an invisible child. No frame is
// alpha-tested here.
TEST(DrawCalls, SubtreeWithVisibleChildrenSkipsInvisibleChildrenAndWhatIsBelowThem) {
  auto* device = new MemoryDevice();
  {
    AnimatedModel model;
    model.device = device;
    // pCylinder2 (1 face, material 1) with children A (2 faces, material 2)
    // and B (3 faces, material 3), and C (4 faces, material 4) below B.
    auto frameWith = [&](const char* name, DWORD faces, float tag) {
      auto* frame = new ModelFrame();
      frame->name = name;
      auto* mesh = new FrameMesh();
      mesh->mesh = SubsetMesh(device, D3DFVF_XYZ, faces);  // subset 0 drawn, every face counted
      mesh->materials = {Material(tag)};
      mesh->textures = {nullptr};
      mesh->subsetCount = 1;
      frame->AttachMesh(mesh);
      return frame;
    };
    ModelRoot root;
    root.frame = frameWith("pCylinder2", 1, 1);
    ModelFrame* a = frameWith("A", 2, 2);
    ModelFrame* b = frameWith("B", 3, 3);
    ModelFrame* c = frameWith("C", 4, 4);
    root.frame->AttachChild(a);
    root.frame->AttachChild(b);
    b->AttachChild(c);
    auto draw = [&](ModelFrame* from) {
      device->calls.clear();
      DWORD faces = 0;
      EXPECT_EQ(model.DrawSubtreeVisibleChildren(from, &faces), S_OK);
      std::string materials;
      for (const Call& call : device->calls)
        if (call.kind == Call::Material) materials += std::to_string(static_cast<int>(call.material.Diffuse.r));
      return std::to_string(faces) + ":" + materials;
    };

    ASSERT_EQ(root.frame->firstChild, a);
    EXPECT_EQ(draw(root.frame), "10:1234");
    for (const Call& call : device->calls)
      EXPECT_FALSE(call.kind == Call::RenderState && call.a == D3DRS_ALPHATESTENABLE) << "no alpha-tested frames";
    b->visible = 0;
    EXPECT_EQ(draw(root.frame), "3:12");
    EXPECT_EQ(draw(b), "7:34") << "the frame itself draws whatever its flag";
    c->visible = 0;
    b->visible = 1;
    EXPECT_EQ(draw(root.frame), "6:123");
    root.frame->visible = 0;
    EXPECT_EQ(draw(root.frame), "6:123");

    // The visible-frames walk instead lets each frame decide about its own
    // meshes only, counting the faces of all.
    root.frame->visible = 1;
    b->visible = 0;
    c->visible = 1;
    device->calls.clear();
    DWORD faces = 0;
    EXPECT_EQ(model.DrawVisibleSubtree(root.frame, &faces), S_OK);
    std::string materials;
    for (const Call& call : device->calls)
      if (call.kind == Call::Material) materials += std::to_string(static_cast<int>(call.material.Diffuse.r));
    EXPECT_EQ(std::to_string(faces) + ":" + materials, "10:124");
  }
  device->Release();
}

}  // namespace
