// Small .x files of the mesh tests.
#pragma once

namespace mesh_test {

// A quad and a triangle sharing an edge, with per-face normals (so the two
// shared positions are split), texture coordinates and two materials: the
// first a reference to a top-level material with a texture, the second
// inline.
inline constexpr char kQuadAndTriangle[] = R"(xof 0303txt 0032
Material Red {
  1.0; 0.0; 0.0; 1.0;;
  8.0;
  0.5; 0.5; 0.5;;
  0.0; 0.0; 0.0;;
  TextureFilename { "Red.TGA"; }
}
Mesh Shape {
  5;
  0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 1.0; 1.0; 0.0;, 0.0; 1.0; 0.0;, 2.0; 0.0; 0.0;;
  2;
  4; 0, 1, 2, 3;, 3; 1, 4, 2;;
  MeshNormals {
    2;
    0.0; 0.0; -1.0;, 0.0; 0.0; 1.0;;
    2;
    4; 0, 0, 0, 0;, 3; 1, 1, 1;;
  }
  MeshTextureCoords {
    5;
    0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;, 0.0; 1.0;, 0.5; 0.5;;
  }
  MeshMaterialList {
    2; 2; 1, 0;;
    { Red }
    Material {
      0.0; 1.0; 0.0; 0.5;;
      4.0;
      0.0; 0.0; 0.0;;
      0.1; 0.2; 0.3;;
    }
  }
}
)";

// Three triangles with materials 0, 1, 0, one unused vertex, no normals.
inline constexpr char kInterleaved[] = R"(xof 0303txt 0032
Mesh Strip {
  6;
  0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 0.0; 1.0; 0.0;, 1.0; 1.0; 0.0;, 9.0; 9.0; 9.0;, 2.0; 1.0; 0.0;;
  3;
  3; 0, 1, 2;, 3; 2, 1, 3;, 3; 3, 1, 5;;
  MeshMaterialList {
    2; 3; 0, 1, 0;;
    Material { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }
    Material { 0.5; 0.5; 0.5; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }
  }
}
)";

// Two unit squares facing z, at z = 0 and z = 2 (faces 0, 1 and 2, 3).
inline constexpr char kTwoSquares[] = R"(xof 0303txt 0032
Mesh Squares {
  8;
  0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 1.0; 1.0; 0.0;, 0.0; 1.0; 0.0;,
  0.0; 0.0; 2.0;, 1.0; 0.0; 2.0;, 1.0; 1.0; 2.0;, 0.0; 1.0; 2.0;;
  2;
  4; 0, 1, 2, 3;, 4; 4, 5, 6, 7;;
}
)";

}  // namespace mesh_test
