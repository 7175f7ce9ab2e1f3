// The read-back of generated .x text refuses malformed files, so the model checks cannot pass on broken data.
#include <gtest/gtest.h>
#include <string>

#include "tools/datagen/xfile_reader.h"
#include "tools/datagen/xfile_writer.h"

namespace datagen::test {
namespace {

const char* kMesh =
    "xof 0303txt 0032\n"
    "Frame a {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n"
    " Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
    "  MeshNormals { 1; 0;0;1;; 1; 3;0,0,0;; }\n"
    "  MeshMaterialList { 1; 1; 0; Material { 1;1;1;1;; 8; 0;0;0;; 0;0;0;; } }\n"
    " }\n}\n";

TEST(XFileReader, ReadsWhatTheWriterWrites) {
  Mesh m;
  m.AddBox({0, 0, 0}, {1, 2, 3}, Identity(), Surface(Hex(0x808080), "kamen.tga"));
  Frame f{"box", Translation({1, 2, 3}), {m}, {}};
  AnimationSet set{"s", {{"box", {{kPositionKey, {{0, {1, 2, 3}}, {10, {4, 5, 6}}}}}}}};
  xread::File file;
  std::string err;
  ASSERT_TRUE(xread::Parse(WriteXFile({f}, {set}), file, err)) << err;
  ASSERT_EQ(file.frames.size(), 1u);
  EXPECT_EQ(file.frames[0].matrix.m[13], 2.0f);
  ASSERT_EQ(file.frames[0].meshes.size(), 1u);
  EXPECT_EQ(file.frames[0].meshes[0].faces.size(), 12u);
  EXPECT_EQ(file.frames[0].meshes[0].materials[0].texture, "kamen.tga");
  ASSERT_EQ(file.sets.size(), 1u);
  EXPECT_EQ(file.sets[0].animations[0].frameRefs[0], "box");
  EXPECT_EQ(file.sets[0].animations[0].arrays[0].keys[1].values[2], 6.0f);
}

TEST(XFileReader, RefusesMalformedFiles) {
  const struct {
    const char* what;
    std::string from, to;
  } cases[] = {
      {"wrong header", "xof 0303txt", "xof 0303bin"},
      {"face index out of range", "3;0,1,2;;\n  MeshNormals", "3;0,1,3;;\n  MeshNormals"},
      {"vertex count larger than the data", " Mesh { 3;", " Mesh { 4;"},
      {"material index out of range", "1; 1; 0;", "1; 1; 1;"},
      {"materials missing", "1; 1; 0; Material", "2; 1; 0; Material"},
      {"not a triangle", "3;0,1,2;;\n  MeshNormals", "4;0,1,2;;\n  MeshNormals"},
      {"unbalanced braces", "}\n}\n", "}\n"},
      {"bad number", "1;0;0;,", "1;x0;0;,"},
  };
  xread::File ok;
  std::string err;
  ASSERT_TRUE(xread::Parse(kMesh, ok, err)) << err;
  for (const auto& c : cases) {
    std::string text = kMesh;
    size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, c.from.size(), c.to);
    xread::File f;
    EXPECT_FALSE(xread::Parse(text, f, err)) << c.what;
  }
}

}  // namespace
}  // namespace datagen::test
