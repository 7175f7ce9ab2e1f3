/*
 * Supplies the .x texts the model tests load and writes them, along with TGA textures, into one
 * scratch folder per test run. ScratchFolder sets that folder up on its first call: it creates
 * Meshes and Textures inside and makes the folder the working directory. WriteScratchFile goes
 * through ScratchFolder for every write, so the first write of a run also prepares the folder.
 * WriteTga builds the bytes of an uncompressed image and hands them to WriteScratchFile.
 * AnimationFile wraps Animation bodies from the caller in a fixed frame set.
 */
#include "tests/assets/models/model_fixtures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/temp_folder.h"

namespace models_test {

// Six vertices in rows at y = 0, 1 and 2 make two quads. "lower" weights the bottom row fully and
// the middle row by half, and "upper" the middle row by half and the top row fully. Upper's offset
// matrix moves its vertices down 1. Key type 0 holds rotations written w first: identity at 0 and
// 9600, and a quarter turn about z at 4800.
const char kSkinnedStrip[] = R"(xof 0303txt 0032
Frame lower {
  FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0;; }
  Frame upper {
    FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 1.0;; }
  }
}
Frame strip {
  Mesh strip_mesh {
    6;
    -0.5; 0.0; 0.0;, 0.5; 0.0; 0.0;, -0.5; 1.0; 0.0;, 0.5; 1.0; 0.0;, -0.5; 2.0; 0.0;, 0.5; 2.0; 0.0;;
    2;
    4; 0, 1, 3, 2;,
    4; 2, 3, 5, 4;;
    MeshMaterialList {
      1; 2; 0, 0;;
      Material { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }
    }
    XSkinMeshHeader { 2; 4; 2; }
    SkinWeights {
      "lower"; 4; 0, 1, 2, 3; 1.0, 1.0, 0.5, 0.5;
      1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0;;
    }
    SkinWeights {
      "upper"; 4; 2, 3, 4, 5; 0.5, 0.5, 1.0, 1.0;
      1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, -1.0, 0.0, 1.0;;
    }
  }
}
AnimationSet bend {
  Animation {
    { upper }
    AnimationKey {
      0; 3;
      0; 4; 1.0, 0.0, 0.0, 0.0;;,
      4800; 4; 0.70710678, 0.0, 0.0, 0.70710678;;,
      9600; 4; 1.0, 0.0, 0.0, 0.0;;;
    }
  }
}
)";

// Leg scales by 2 and moves down 1. LegMesh's two triangles each take one of its two materials,
// each given as diffuse RGBA, power, specular RGB and emissive RGB. Arm has key types 0, 1 and 2,
// and Head has type 4: whole matrices with translations (7, 8, 9) and (4, 5, 6).
const char kFrameTree[] = R"(xof 0303txt 0032
Frame Body {
  FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0;; }
  Frame Arm {
    FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 2.0, 3.0, 1.0;; }
  }
  Frame Leg {
    FrameTransformMatrix { 2.0, 0.0, 0.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 2.0, 0.0, 0.0, -1.0, 0.0, 1.0;; }
    Mesh LegMesh {
      4;
      0.0; 0.0; 0.0;, 2.0; 0.0; 0.0;, 2.0; 4.0; 0.0;, 0.0; 4.0; 0.0;;
      2;
      3; 0, 1, 2;,
      3; 0, 2, 3;;
      MeshMaterialList {
        2; 2; 0, 1;;
        Material { 0.5; 0.25; 0.125; 1.0;; 8.0; 0.1; 0.2; 0.3;; 0.4; 0.5; 0.6;; }
        Material { 0.0; 1.0; 0.0; 0.5;; 2.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }
      }
    }
  }
  Frame Head {
    FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 5.0, 0.0, 1.0;; }
  }
}
AnimationSet Move {
  Animation {
    { Arm }
    AnimationKey { 0; 2; 0; 4; 1.0, 0.0, 0.0, 0.0;;, 100; 4; 0.0, 0.0, 0.0, 1.0;;; }
    AnimationKey { 1; 2; 0; 3; 1.0, 1.0, 1.0;;, 100; 3; 3.0, 3.0, 3.0;;; }
    AnimationKey { 2; 2; 0; 3; 0.0, 0.0, 0.0;;, 100; 3; 10.0, 20.0, 30.0;;; }
  }
  Animation {
    AnimationOptions { 1; 0; }
    { Head }
    AnimationKey {
      4; 2;
      0; 16; 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 7.0, 8.0, 9.0, 1.0;;,
      100; 16; 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 4.0, 5.0, 6.0, 1.0;;;
    }
  }
}
)";

// Both quads and their texture coordinates are identical, with u = 0 on the left edge. The frame
// names differ only in the case of one letter, and the second frame is moved 1.5 down.
const char kAlphaFrames[] = R"(xof 0303txt 0032
Frame pCylinder2 {
  Mesh {
    4;
    -1.0; 0.5; 0.0;, 1.0; 0.5; 0.0;, 1.0; 1.5; 0.0;, -1.0; 1.5; 0.0;;
    1;
    4; 0, 1, 2, 3;;
    MeshTextureCoords { 4; 0.0; 1.0;, 1.0; 1.0;, 1.0; 0.0;, 0.0; 0.0;; }
    MeshMaterialList {
      1; 1; 0;;
      Material { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; TextureFilename { "halfclear.tga"; } }
    }
  }
}
Frame pcylinder2 {
  FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, -1.5, 0.0, 1.0;; }
  Mesh {
    4;
    -1.0; 0.5; 0.0;, 1.0; 0.5; 0.0;, 1.0; 1.5; 0.0;, -1.0; 1.5; 0.0;;
    1;
    4; 0, 1, 2, 3;;
    MeshTextureCoords { 4; 0.0; 1.0;, 1.0; 1.0;, 1.0; 0.0;, 0.0; 0.0;; }
    MeshMaterialList {
      1; 1; 0;;
      Material { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; TextureFilename { "halfclear.tga"; } }
    }
  }
}
)";

// Function-local statics are built once, on the first call. The folder exists before the lambda
// runs, so the subfolders can be made in it before it is entered.
const std::string& ScratchFolder() {
  // Removed with everything in it when the tests end.
  static test_support::TempFolder folder("korvash-models");
  static const std::string path = [] {
    for (const char* sub : {"Meshes", "Textures"}) std::filesystem::create_directory(folder.path() / sub);
    folder.Enter();
    return folder.str();
  }();
  return path;
}

// Binary mode writes the bytes unchanged. The folder named in relativePath must already exist, and
// only Meshes and Textures are made by ScratchFolder. A file that cannot be opened throws
// runtime_error.
std::string WriteScratchFile(const std::string& relativePath, const std::string& text) {
  const std::string path = ScratchFolder() + "/" + relativePath;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

std::string WriteTga(const std::string& relativePath, int width, int height, const unsigned* texels) {
  // Header bytes: 2 is the uncompressed true-colour type, 12 to 15 hold width and height as
  // little-endian 16-bit values, and 16 gives 32 bits per pixel. texels must hold width × height
  // values.
  std::string bytes(18, '\0');
  bytes[2] = 2;  // uncompressed true colour
  bytes[12] = char(width & 0xff);
  bytes[13] = char(width >> 8);
  bytes[14] = char(height & 0xff);
  bytes[15] = char(height >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;  // 8 alpha bits, top row first
  for (int i = 0; i < width * height; ++i) {
    const unsigned t = texels[i];
    // Each texel is written low byte first, so 0xAARRGGBB lands as blue, green, red, alpha:
    // 0x00ffffff becomes ff ff ff 00.
    bytes += char(t & 0xff);
    bytes += char((t >> 8) & 0xff);
    bytes += char((t >> 16) & 0xff);
    bytes += char(t >> 24);
  }
  return WriteScratchFile(relativePath, bytes);
}

std::string AnimationFile(const std::string& animations) {
  // The raw text leaves the set open. The caller's bodies go inside it, the appended brace closes
  // it, and a frame "Late" follows, read after the set.
  return std::string(R"(xof 0303txt 0032
Frame A {
  FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 5.0, 0.0, 1.0;; }
}
Frame B { }
AnimationSet Set {
)") + animations +
         "}\nFrame Late { }\n";
}

}  // namespace models_test
