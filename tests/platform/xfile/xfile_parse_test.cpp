// The .x reader on well-formed files: objects, data layouts, names, references and the three encodings.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/xfile/dxfile.h"
#include "tests/platform/xfile/xfile_fixtures.h"

using namespace xfile_test;

namespace {

// Owns one COM pointer.
template <class T>
struct Ref {
  // Null until an out-parameter call fills it through operator&; the destructor releases it only
  // when set, so a call that leaves it null costs nothing.
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  // Overloading unary & lets a test write &e where the API wants T**, so the COM call stores its
  // result straight into p.
  T** operator&() { return &p; }
  T* operator->() const { return p; }
  T* get() const { return p; }
};

// GetType hands out a pointer to the GUID held by the object; the GUID is copied out so
// comparisons don't depend on that storage.
GUID TypeOf(IDirectXFileData* data) {
  const GUID* type = nullptr;
  EXPECT_EQ(data->GetType(&type), DXFILE_OK);
  return *type;
}

// A null member name asks GetData for the whole object's data; the bytes are copied so checks run
// on a vector of exactly size bytes.
std::vector<uint8_t> DataOf(IDirectXFileData* data) {
  DWORD size = 0;
  void* bytes = nullptr;
  EXPECT_EQ(data->GetData(nullptr, &size, &bytes), DXFILE_OK);
  const auto* b = static_cast<const uint8_t*>(bytes);
  return std::vector<uint8_t>(b, b + size);
}

// Reads a T at a byte offset with memcpy, because packed layouts put values at odd offsets such as
// 17 or 29; an offset past the end records a failure and yields a value-initialised T instead of
// reading out of bounds.
template <class T>
T At(const std::vector<uint8_t>& bytes, size_t offset) {
  T v{};
  EXPECT_LE(offset + sizeof(T), bytes.size());
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof(T));
  return v;
}

// The next child as a data object (null when the child is something else).
IDirectXFileData* NextData(IDirectXFileData* parent) {
  IDirectXFileObject* child = nullptr;
  if (FAILED(parent->GetNextObject(&child))) return nullptr;
  IDirectXFileData* data = nullptr;
  // A child that is a reference lacks this interface, so QueryInterface leaves data null (the
  // reference test below checks this), which is what callers test for.
  child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&data));
  // The pointer from QueryInterface holds its own reference, so the child's reference is dropped
  // here and the caller owns only the result.
  child->Release();
  return data;
}

// Same walk as NextData, but keeps the child only when it is a reference; a data child yields
// null.
IDirectXFileDataReference* NextReference(IDirectXFileData* parent) {
  IDirectXFileObject* child = nullptr;
  if (FAILED(parent->GetNextObject(&child))) return nullptr;
  IDirectXFileDataReference* ref = nullptr;
  child->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(&ref));
  child->Release();
  return ref;
}

Bytes Scene() { return FromString(kSceneText); }

}  // namespace

TEST(XFileParse, StandardTemplatesParse) {
  Ref<IDirectXFileEnumObject> e;
  // Every standard template is usable by name.
  const char* text =
      "xof 0302txt 0064\nVector { 1.0; 2.0; 3.0; }\nColorRGB { 0.0; 0.5; 1.0; }\n"
      "XSkinMeshHeader { 2; 4; 3; }\nVertexDuplicationIndices { 2; 1; 0, 0; }\n"
      "SkinWeights { \"Bone\"; 1; 0; 1.0; 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;; }\n"
      "MeshVertexColors { 1; 0; 1.0; 0.0; 0.0; 1.0;;; }\n";
  // Expected sizes follow the standard layouts: Vector and ColorRGB are three floats (12),
  // XSkinMeshHeader three WORDs (6, the third at offset 4), VertexDuplicationIndices two counts
  // and two indices (16), MeshVertexColors a count plus one index and RGBA colour (4 + 20).
  ASSERT_EQ(Parse(FromString(text), &e), S_OK);
  Ref<IDirectXFileData> v, c, h, d, w, mvc;
  ASSERT_EQ(e->GetNextDataObject(&v), DXFILE_OK);
  EXPECT_EQ(TypeOf(v.get()), TID_D3DRMVector);
  EXPECT_EQ(DataOf(v.get()).size(), 12u);
  ASSERT_EQ(e->GetNextDataObject(&c), DXFILE_OK);
  EXPECT_EQ(DataOf(c.get()).size(), 12u);
  ASSERT_EQ(e->GetNextDataObject(&h), DXFILE_OK);
  EXPECT_EQ(TypeOf(h.get()), TID_D3DRMXSkinMeshHeader);
  auto hb = DataOf(h.get());
  ASSERT_EQ(hb.size(), 6u);
  EXPECT_EQ(At<uint16_t>(hb, 4), 3);
  ASSERT_EQ(e->GetNextDataObject(&d), DXFILE_OK);
  EXPECT_EQ(DataOf(d.get()).size(), 16u);
  ASSERT_EQ(e->GetNextDataObject(&w), DXFILE_OK);
  EXPECT_EQ(TypeOf(w.get()), TID_D3DRMSkinWeights);
  auto wb = DataOf(w.get());
  // A STRING member is stored as a char* into the document, so SkinWeights is a pointer, then
  // nWeights, one index, one weight and a 16-float matrix.
  ASSERT_EQ(wb.size(), sizeof(char*) + 4 + 4 + 4 + 64);
  EXPECT_STREQ(At<char*>(wb, 0), "Bone");
  ASSERT_EQ(e->GetNextDataObject(&mvc), DXFILE_OK);
  EXPECT_EQ(DataOf(mvc.get()).size(), 4u + 20u);
}

TEST(XFileParse, SceneObjectsLayoutsNamesAndReferences) {
  Ref<IDirectXFileEnumObject> e;
  ASSERT_EQ(Parse(Scene(), &e), S_OK);

  Ref<IDirectXFileData> header, shared, root, set, none;
  ASSERT_EQ(e->GetNextDataObject(&header), DXFILE_OK);
  EXPECT_EQ(TypeOf(header.get()), TID_DXFILEHeader);
  // Header is two WORDs and a DWORD, 8 bytes.
  EXPECT_EQ(DataOf(header.get()).size(), 8u);
  // Seeded with 99 so the check below proves GetName writes 0 rather than leaving the value.
  DWORD length = 99;
  EXPECT_EQ(header->GetName(nullptr, &length), DXFILE_OK);
  EXPECT_EQ(length, 0u) << "an unnamed object has length 0";

  ASSERT_EQ(e->GetNextDataObject(&shared), DXFILE_OK);
  EXPECT_EQ(TypeOf(shared.get()), TID_D3DRMMaterial);
  // Material: RGBA face colour 16, power 4, specular and emissive RGB 12 each, 44 in all.
  EXPECT_EQ(DataOf(shared.get()).size(), 44u);

  ASSERT_EQ(e->GetNextDataObject(&root), DXFILE_OK);
  EXPECT_EQ(TypeOf(root.get()), TID_D3DRMFrame);
  // A Frame has no members of its own; its matrix and child frame come as child objects.
  EXPECT_EQ(DataOf(root.get()).size(), 0u);
  // GetName: the length counts the NUL; a short buffer is refused.
  length = 0;
  EXPECT_EQ(root->GetName(nullptr, &length), DXFILE_OK);
  EXPECT_EQ(length, 5u);
  char small[4] = {'x', 'x', 'x', 'x'};
  length = sizeof small;
  // "Root" needs 5 bytes with its NUL, so a 4-byte buffer is refused.
  EXPECT_EQ(root->GetName(small, &length), DXFILEERR_BADVALUE);
  char name[5];
  length = sizeof name;
  EXPECT_EQ(root->GetName(name, &length), DXFILE_OK);
  EXPECT_STREQ(name, "Root");

  ASSERT_EQ(e->GetNextDataObject(&set), DXFILE_OK);
  EXPECT_EQ(TypeOf(set.get()), TID_D3DRMAnimationSet);
  EXPECT_EQ(e->GetNextDataObject(&none), DXFILEERR_NOMOREOBJECTS);
  // none starts null, so this only shows the call stores no object once the top level is
  // exhausted.
  EXPECT_EQ(none.get(), nullptr);

  // Root: its matrix (64 bytes, row by row), then the child frame.
  Ref<IDirectXFileData> matrix{NextData(root.get())}, child{NextData(root.get())};
  ASSERT_TRUE(matrix.get() && child.get());
  EXPECT_EQ(TypeOf(matrix.get()), TID_D3DRMFrameTransformMatrix);
  auto m = DataOf(matrix.get());
  ASSERT_EQ(m.size(), 64u);
  // Row-major: offset 48 is element 12 (row 3, column 0) and 56 is element 14, the translation's x
  // and z.
  EXPECT_EQ(At<float>(m, 0), 1.0f);
  EXPECT_EQ(At<float>(m, 48), 10.0f);
  EXPECT_EQ(At<float>(m, 56), 30.0f);
  EXPECT_EQ(NameOf(child.get()), "Child");
  IDirectXFileObject* end = nullptr;
  // Only the matrix and the child frame hang under Root, so a third GetNextObject reports the end.
  EXPECT_EQ(root->GetNextObject(&end), DXFILEERR_NOMOREOBJECTS);

  Ref<IDirectXFileData> childMatrix{NextData(child.get())}, mesh{NextData(child.get())};
  ASSERT_TRUE(mesh.get());
  // Offset 16 is element 4, row 1 column 0.
  EXPECT_EQ(At<float>(DataOf(childMatrix.get()), 16), -1.0f);
  EXPECT_EQ(TypeOf(mesh.get()), TID_D3DRMMesh);
  EXPECT_EQ(NameOf(mesh.get()), "Quad");
  // nVertices, 4 vectors, nFaces, face (3; 0,1,2), face (4; 0,1,2,3).
  auto mb = DataOf(mesh.get());
  // 4 for nVertices, 4 × 12 for the vertices, 4 for nFaces, then the triangle as count plus 3
  // indices (16) and the quad as count plus 4 indices (20); nFaces sits at 52, the faces at 56 and
  // 72, and 88 is the quad's last index.
  ASSERT_EQ(mb.size(), 4u + 48u + 4u + 16u + 20u);
  EXPECT_EQ(At<uint32_t>(mb, 0), 4u);
  EXPECT_EQ(At<float>(mb, 4 + 2 * 12 + 4), 1.0f);  // vertex 2, y
  EXPECT_EQ(At<uint32_t>(mb, 52), 2u);
  EXPECT_EQ(At<uint32_t>(mb, 56), 3u);
  EXPECT_EQ(At<uint32_t>(mb, 72), 4u);
  EXPECT_EQ(At<uint32_t>(mb, 88), 3u);

  Ref<IDirectXFileData> normals{NextData(mesh.get())}, uvs{NextData(mesh.get())}, list{NextData(mesh.get())};
  ASSERT_TRUE(normals.get() && uvs.get() && list.get());
  EXPECT_EQ(TypeOf(normals.get()), TID_D3DRMMeshNormals);
  // The same shape with a single normal: 4 + 12, then two faces of 16 and 20 bytes.
  EXPECT_EQ(DataOf(normals.get()).size(), 4u + 12u + 4u + 16u + 20u);
  EXPECT_EQ(TypeOf(uvs.get()), TID_D3DRMMeshTextureCoords);
  auto ub = DataOf(uvs.get());
  // Count plus four (u, v) pairs; offset 24 is vertex 2's v.
  ASSERT_EQ(ub.size(), 4u + 32u);
  EXPECT_EQ(At<float>(ub, 4 + 2 * 8 + 4), 1.0f);
  EXPECT_EQ(TypeOf(list.get()), TID_D3DRMMeshMaterialList);
  auto lb = DataOf(list.get());
  // nMaterials, nFaceIndexes, then one index per face; offset 12 is face 1's index, pointing at
  // the second material.
  ASSERT_EQ(lb.size(), 16u);
  EXPECT_EQ(At<uint32_t>(lb, 12), 1u);

  // The material list: a reference to SharedRed, then an inline material.
  Ref<IDirectXFileDataReference> ref{NextReference(list.get())};
  ASSERT_TRUE(ref.get());
  EXPECT_EQ(NameOf(ref.get()), "SharedRed");
  // Seeded with a non-null value so the check below shows that a failed QueryInterface clears its
  // output.
  IDirectXFileData* notData = reinterpret_cast<IDirectXFileData*>(1);
  EXPECT_EQ(ref->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&notData)), E_NOINTERFACE);
  EXPECT_EQ(notData, nullptr);
  Ref<IDirectXFileData> red;
  // Resolve hands back the top-level SharedRed object, whose own child carries the texture name.
  ASSERT_EQ(ref->Resolve(&red), DXFILE_OK);
  EXPECT_EQ(NameOf(red.get()), "SharedRed");
  EXPECT_EQ(TypeOf(red.get()), TID_D3DRMMaterial);
  Ref<IDirectXFileData> texture{NextData(red.get())};
  ASSERT_TRUE(texture.get());
  auto tb = DataOf(texture.get());
  // TextureFilename holds a single STRING, stored as one char*.
  ASSERT_EQ(tb.size(), sizeof(char*));
  EXPECT_STREQ(At<char*>(tb, 0), "red.tga");
  Ref<IDirectXFileData> inlineMaterial{NextData(list.get())};
  ASSERT_TRUE(inlineMaterial.get());
  auto ib = DataOf(inlineMaterial.get());
  // Same 44-byte Material layout as SharedRed: red, green, blue and alpha at 0 to 12, power at 16.
  ASSERT_EQ(ib.size(), 44u);
  EXPECT_EQ(At<float>(ib, 4), 1.0f);   // green
  EXPECT_EQ(At<float>(ib, 12), 0.5f);  // alpha
  EXPECT_EQ(At<float>(ib, 16), 4.0f);  // power

  // The animation: a frame reference, options, and three key arrays.
  Ref<IDirectXFileData> animation{NextData(set.get())};
  ASSERT_TRUE(animation.get());
  EXPECT_EQ(TypeOf(animation.get()), TID_D3DRMAnimation);
  Ref<IDirectXFileDataReference> target{NextReference(animation.get())};
  ASSERT_TRUE(target.get());
  Ref<IDirectXFileData> targetFrame;
  // The animation's reference resolves by name to the nested Child frame, not only to top-level
  // objects.
  ASSERT_EQ(target->Resolve(&targetFrame), DXFILE_OK);
  EXPECT_EQ(TypeOf(targetFrame.get()), TID_D3DRMFrame);
  EXPECT_EQ(NameOf(targetFrame.get()), "Child");
  Ref<IDirectXFileData> options{NextData(animation.get())};
  EXPECT_EQ(TypeOf(options.get()), TID_D3DRMAnimationOptions);
  Ref<IDirectXFileData> rotation{NextData(animation.get())}, position{NextData(animation.get())},
      matrixKeys{NextData(animation.get())};
  ASSERT_TRUE(rotation.get() && position.get() && matrixKeys.get());
  auto rk = DataOf(rotation.get());
  // keyType and nKeys take 8 bytes, then each key is time, nValues and four floats (24); the
  // second key starts at 32, so time 4800 is at 32, nValues 4 at 36 and its first value at 40.
  ASSERT_EQ(rk.size(), 8u + 2 * 24u);
  EXPECT_EQ(At<uint32_t>(rk, 0), 0u);
  EXPECT_EQ(At<uint32_t>(rk, 4), 2u);
  EXPECT_EQ(At<uint32_t>(rk, 8 + 24), 4800u);
  EXPECT_EQ(At<uint32_t>(rk, 8 + 24 + 4), 4u);
  EXPECT_EQ(At<float>(rk, 8 + 24 + 8), 0.5f);
  auto pk = DataOf(position.get());
  // One key of time, nValues and three floats (20 bytes); time is at 8 and the third float, z, at
  // 24.
  ASSERT_EQ(pk.size(), 8u + 20u);
  EXPECT_EQ(At<uint32_t>(pk, 8), 160u);
  EXPECT_EQ(At<float>(pk, 24), 3.5f);
  auto xk = DataOf(matrixKeys.get());
  // One key of time, nValues 16 and a 16-float matrix (72 bytes); offset 12 is nValues, and 8 + 8
  // + 13 × 4 = 68 is matrix element 13.
  ASSERT_EQ(xk.size(), 8u + 72u);
  EXPECT_EQ(At<uint32_t>(xk, 8 + 4), 16u);
  EXPECT_EQ(At<float>(xk, 8 + 8 + 13 * 4), 8.0f);
}

TEST(XFileParse, ObjectsOutliveTheirEnumeration) {
  IDirectXFileEnumObject* e = nullptr;
  ASSERT_EQ(Parse(Scene(), &e), S_OK);
  IDirectXFileData *header = nullptr, *shared = nullptr;
  ASSERT_EQ(e->GetNextDataObject(&header), DXFILE_OK);
  ASSERT_EQ(e->GetNextDataObject(&shared), DXFILE_OK);
  // The enumeration's own count reaches zero even while header and shared are still held.
  EXPECT_EQ(e->Release(), 0u);
  header->Release();
  // AddRef returning 2 shows shared held exactly one reference after the enumeration went away.
  EXPECT_EQ(shared->AddRef(), 2u);
  EXPECT_EQ(shared->Release(), 1u);
  IDirectXFileData* texture = NextData(shared);
  ASSERT_NE(texture, nullptr);
  // texture was obtained before shared's last release, so it is now the only object left holding
  // the document.
  EXPECT_EQ(shared->Release(), 0u);
  auto tb = DataOf(texture);  // the document lives while any object does
  EXPECT_STREQ(At<char*>(tb, 0), "red.tga");
  texture->Release();
}

TEST(XFileParse, EveryEncodingGivesTheSameObjects) {
  const Bytes text = Scene();
  Ref<IDirectXFileEnumObject> reference;
  ASSERT_EQ(Parse(text, &reference), S_OK);
  const std::string expected = Dump(reference.get());
  // Dump writes a resolved reference as "-> 'name' = 'target'"; finding this confirms the baseline
  // walked the material reference before it serves as the expected text.
  ASSERT_NE(expected.find("-> 'SharedRed' = 'SharedRed'"), std::string::npos) << expected;

  // The same text re-encoded with 32-bit and with 64-bit floats.
  const Bytes bin32 = TextToBinary(text, false), bin64 = TextToBinary(text, true);
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"binary 32", bin32},      {"binary 64", bin64},
      {"tzip", Compress(text)},  {"tzip, small blocks", Compress(text, 100)},
      {"bzip", Compress(bin32)}, {"bzip 64, small blocks", Compress(bin64, 64)},
  };
  // Block sizes of 100 and 64 split the file into many blocks, so each block after the first must
  // be inflated with the earlier output as its dictionary.
  for (const auto& c : cases) {
    Ref<IDirectXFileEnumObject> e;
    ASSERT_EQ(Parse(c.bytes, &e), S_OK) << c.name;
    EXPECT_EQ(Dump(e.get()), expected) << c.name;
  }
}

TEST(XFileParse, BinaryListsFeedEveryNumberTypeAcrossMembers) {
  // In binary, one integer list runs on from a count through arrays of
  // narrower types, and integers and floats feed FLOAT and DOUBLE members.
  const char* text = R"(xof 0303txt 0032
template Pair { <A1B2C3D4-0000-0000-0000-000000000001> FLOAT a; FLOAT b; }
template Numbers {
  <A1B2C3D4-0000-0000-0000-000000000002>
  DWORD n;
  array WORD w[n];
  array UCHAR c[n];
  array SWORD s[2];
  array FLOAT f[n];
  array DOUBLE d[n];
  array Pair p[n];
  array Vector v[2];
  DWORD last;
}
Numbers { 3; 1, 65535, 7; 0, 255, 9; 4, 5; 1, 2.5, 3; 0.25, 4, 5.5; 1, 2, 3.5, 4, 5, 6; 1.5, 2, 3, 4, 5, 6.5; 12345; }
)";
  const Bytes bytes = FromString(text);
  Ref<IDirectXFileEnumObject> reference;
  ASSERT_EQ(Parse(bytes, &reference), S_OK);
  const std::string expected = Dump(reference.get());
  // Both float widths; each binary form must dump exactly like the text.
  for (bool doubles : {false, true}) {
    Ref<IDirectXFileEnumObject> e;
    ASSERT_EQ(Parse(TextToBinary(bytes, doubles), &e), S_OK) << doubles;
    EXPECT_EQ(Dump(e.get()), expected) << doubles;
    // A fresh enumeration for the raw checks, since the first one has already been walked by Dump.
    Ref<IDirectXFileEnumObject> again;
    ASSERT_EQ(Parse(TextToBinary(bytes, doubles), &again), S_OK);
    Ref<IDirectXFileData> numbers;
    ASSERT_EQ(again->GetNextDataObject(&numbers), DXFILE_OK);
    const auto b = DataOf(numbers.get());
    // Data is packed with no padding: n 4, w 6 (4 to 9), c 3 (10 to 12), s 4 (13 to 16), f 12 (17
    // to 28), d 24 (29 to 52), p 24 (53 to 76), v 24 (77 to 100), last at 101, 105 bytes in all.
    ASSERT_EQ(b.size(), 4 + 6 + 3 + 4 + 12 + 24 + 24 + 24 + 4u);
    EXPECT_EQ(At<uint16_t>(b, 6), 65535);
    EXPECT_EQ(At<uint8_t>(b, 11), 255);
    EXPECT_EQ(At<uint16_t>(b, 15), 5);
    // The integer 1 in the list arrives as a FLOAT.
    EXPECT_EQ(At<float>(b, 17), 1.0f);
    EXPECT_EQ(At<float>(b, 21), 2.5f);
    // d[0] at 29 comes from the float 0.25, d[1] at 37 from the integer 4.
    EXPECT_EQ(At<double>(b, 29), 0.25);
    EXPECT_EQ(At<double>(b, 37), 4.0);
    // The sixth float of each 24-byte array: p[2].b from the integer 6 and v[1].z from 6.5.
    EXPECT_EQ(At<float>(b, 53 + 20), 6.0f);
    EXPECT_EQ(At<float>(b, 77 + 20), 6.5f);
    EXPECT_EQ(At<uint32_t>(b, 101), 12345u);
  }
}

TEST(XFileParse, LargeCompressedFileUsesThePreviousBlocksAsDictionary) {
  // A 60 × 60 grid, 3600 vertices.
  const Bytes text = FromString(GridMeshText(60));
  // More than three 32 KiB blocks at the default block size, so later blocks can back-reference
  // text from earlier ones.
  ASSERT_GT(text.size(), 3u * 32768u);
  Ref<IDirectXFileEnumObject> plain, packed;
  ASSERT_EQ(Parse(text, &plain), S_OK);
  ASSERT_EQ(Parse(Compress(text), &packed), S_OK);
  EXPECT_EQ(Dump(packed.get()), Dump(plain.get()));
}

TEST(XFileParse, SeparatorsAreInterchangeableAndMayBeDoubled) {
  // Commas and semicolons swap freely, doubled separators and a missing trailing one are
  // tolerated, bare whitespace separates numbers, and // and # start comments.
  const char* spellings[] = {
      "FrameTransformMatrix { 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,1.0,2.0,3.0,1.0;; }",
      "FrameTransformMatrix { 1.0;0.0;0.0;0.0;0.0;1.0;0.0;0.0;0.0;0.0;1.0;0.0;1.0;2.0;3.0;1.0;; }",
      "FrameTransformMatrix { 1.0,,0.0;;0.0,0.0;0.0,1.0,0.0,0.0;0.0,0.0,1.0,0.0;1.0,2.0,3.0,1.0 }",
      "// comment\nFrameTransformMatrix {\n# another\n 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 ;;; }",
  };
  std::string expected;
  for (const char* body : spellings) {
    Ref<IDirectXFileEnumObject> e;
    ASSERT_EQ(Parse(FromString(std::string("xof 0303txt 0032\n") + body), &e), S_OK) << body;
    const std::string dump = Dump(e.get());
    // The first spelling's dump becomes the reference for the rest.
    if (expected.empty()) expected = dump;
    EXPECT_EQ(dump, expected) << body;
  }
}

TEST(XFileParse, TemplatesDeclaredInTheFileAreHonoured) {
  const char* text = R"(xof 0303txt 0032
template Marker {
  <11223344-5566-7788-99AA-BBCCDDEEFF00>
  DWORD n;
  STRING label;
  array WORD values[n];
  CHAR flag;
  [...]
}
template Mesh {
  <01234567-89AB-CDEF-0123-456789ABCDEF>
  DWORD nVertices;
  array Vector vertices[nVertices];
  DWORD nFaces;
  array MeshFace faces[nFaces];
  [...]
}
Marker First { 3; "three"; 7, 8, 9; -1; Marker { 0; ""; ; 1; } }
Mesh { 0;; 0;; }
)";
  Ref<IDirectXFileEnumObject> e;
  ASSERT_EQ(Parse(FromString(text), &e), S_OK);
  Ref<IDirectXFileData> marker, mesh;
  ASSERT_EQ(e->GetNextDataObject(&marker), DXFILE_OK);
  const GUID markerGuid = {0x11223344, 0x5566, 0x7788, {0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x00}};
  EXPECT_EQ(TypeOf(marker.get()), markerGuid);
  auto b = DataOf(marker.get());
  // n 4, the label pointer, three WORDs (6) and the flag (1); values[2] sits at 4 + pointer + 4.
  ASSERT_EQ(b.size(), 4 + sizeof(char*) + 6 + 1);
  EXPECT_STREQ(At<char*>(b, 4), "three");
  EXPECT_EQ(At<uint16_t>(b, 4 + sizeof(char*) + 4), 9);
  // CHAR -1 is stored as the byte 0xFF.
  EXPECT_EQ(At<uint8_t>(b, 4 + sizeof(char*) + 6), 0xFF);
  // The [...] in Marker lets any object be a child, here another Marker with an empty string, an
  // empty array written as a lone ';' and flag 1.
  Ref<IDirectXFileData> inner{NextData(marker.get())};
  ASSERT_TRUE(inner.get());
  EXPECT_STREQ(At<char*>(DataOf(inner.get()), 4), "");
  ASSERT_EQ(e->GetNextDataObject(&mesh), DXFILE_OK);
  // The file's Mesh keeps its own GUID; its data is only the two counts, 8 bytes, since both
  // arrays are empty.
  EXPECT_NE(TypeOf(mesh.get()), TID_D3DRMMesh) << "the file's own declaration keeps its GUID";
  EXPECT_EQ(DataOf(mesh.get()).size(), 8u);
}

TEST(XFileParse, ReferencesFindTheFirstObjectAtAnyDepthByNameOrGuid) {
  const char* text = R"(xof 0303txt 0032
Frame Outer {
  Frame Deep { <AAAAAAAA-0000-0000-0000-000000000001> Frame NestedOne { } }
}
Frame Deep { Frame TopLevelOne { } }
Frame User {
  { Deep }
  { <AAAAAAAA-0000-0000-0000-000000000001> }
  { Later }
}
Frame Later { Frame Inside { } }
)";
  Ref<IDirectXFileEnumObject> e;
  ASSERT_EQ(Parse(FromString(text), &e), S_OK);
  Ref<IDirectXFileData> outer, deep, user;
  ASSERT_EQ(e->GetNextDataObject(&outer), DXFILE_OK);
  ASSERT_EQ(e->GetNextDataObject(&deep), DXFILE_OK);
  ASSERT_EQ(e->GetNextDataObject(&user), DXFILE_OK);
  // "Deep" matches the Deep nested in Outer, ahead of the top-level Deep; the GUID names that same
  // nested frame; "Later" is declared after User yet still resolves.
  for (const char* expected : {"NestedOne", "NestedOne", "Inside"}) {
    Ref<IDirectXFileDataReference> ref{NextReference(user.get())};
    ASSERT_TRUE(ref.get());
    Ref<IDirectXFileData> target;
    ASSERT_EQ(ref->Resolve(&target), DXFILE_OK);
    Ref<IDirectXFileData> first{NextData(target.get())};
    ASSERT_TRUE(first.get());
    EXPECT_EQ(NameOf(first.get()), expected);
  }
}

TEST(XFileParse, NamesOfOneAndMaximumLength) {
  for (size_t n : {size_t(1), size_t(255), size_t(1024)}) {
    const std::string name(n, 'n');
    Ref<IDirectXFileEnumObject> e;
    ASSERT_EQ(Parse(FromString("xof 0303txt 0032\nFrame " + name + " { }\n"), &e), S_OK) << n;
    Ref<IDirectXFileData> frame;
    ASSERT_EQ(e->GetNextDataObject(&frame), DXFILE_OK);
    DWORD length = 0;
    EXPECT_EQ(frame->GetName(nullptr, &length), DXFILE_OK);
    // The length counts the NUL, so 1024 letters report 1025.
    EXPECT_EQ(length, n + 1);
    std::string buffer(n + 1, 'x');
    // A buffer of exactly length bytes is enough; its last byte receives the NUL.
    EXPECT_EQ(frame->GetName(buffer.data(), &length), DXFILE_OK);
    EXPECT_EQ(buffer.back(), '\0');
    EXPECT_EQ(buffer.substr(0, n), name);
  }
}

TEST(XFileParse, NestingUpToTheLimit) {
  std::string text = "xof 0303txt 0032\n";
  // 64 frames, each opened inside the previous one, then 64 closing braces.
  for (int i = 0; i < 64; ++i) text += "Frame {";
  for (int i = 0; i < 64; ++i) text += "}";
  Ref<IDirectXFileEnumObject> e;
  EXPECT_EQ(Parse(FromString(text), &e), S_OK);
}

TEST(XFileParse, FourThousandNinetySixFramesAreAccepted) {
  std::string text = "xof 0303txt 0032\nFrame {";
  // One outer frame with 4095 empty children makes 4096 frames.
  for (int i = 1; i < 4096; ++i) text += "Frame{}";
  Ref<IDirectXFileEnumObject> e;
  EXPECT_EQ(Parse(FromString(text + "}"), &e), S_OK);
}

TEST(XFileParse, BinaryStringTerminatorMayBeFourBytes) {
  // TextureFilename { "a.tga" } with its terminator written as a 32-bit value.
  Bytes b = FromString("xof 0303bin 0032");
  auto put16 = [&](uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(uint16_t(v));
    put16(uint16_t(v >> 16));
  };
  // Each token is a 16-bit code; the name token carries a 32-bit length and the 15 bytes of
  // "TextureFilename".
  put16(1);
  put32(15);
  for (char c : std::string("TextureFilename")) b.push_back(uint8_t(c));
  put16(10);
  put16(2);
  // The string token's 32-bit length 5 and its bytes, then the terminator token widened to 32
  // bits, then the closing token.
  put32(5);
  for (char c : std::string("a.tga")) b.push_back(uint8_t(c));
  put32(20);
  put16(11);
  Ref<IDirectXFileEnumObject> e;
  ASSERT_EQ(Parse(b, &e), S_OK);
  Ref<IDirectXFileData> t;
  ASSERT_EQ(e->GetNextDataObject(&t), DXFILE_OK);
  EXPECT_STREQ(At<char*>(DataOf(t.get()), 0), "a.tga");
}
