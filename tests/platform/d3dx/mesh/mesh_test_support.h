// Helpers of the mesh tests: .x fixtures in every encoding, temporary files and mesh read-back.
#pragma once

#include <string>
#include <vector>

#include "platform/d3dx/mesh_api.h"
#include "tests/platform/xfile/xfile_fixtures.h"
#include "tests/support/temp_folder.h"

namespace mesh_test {

enum class Encoding { Text, Binary, Binary64, Compressed };
inline constexpr Encoding kEncodings[] = {Encoding::Text, Encoding::Binary, Encoding::Binary64, Encoding::Compressed};
const char* NameOf(Encoding e);

// The text .x file re-encoded (binary with 32- or 64-bit floats, or
// compressed binary).
xfile_test::Bytes Encode(const std::string& text, Encoding encoding);

// A folder of its own below the system's temporary folder, removed with
// everything in it at destruction.
class TempFolder : public test_support::TempFolder {
 public:
  TempFolder() : test_support::TempFolder("korvash-mesh") {}
  // Writes the bytes to name inside the folder; returns the full path.
  std::string Write(const std::string& name, const xfile_test::Bytes& bytes) const {
    return test_support::TempFolder::Write(name, std::string(bytes.begin(), bytes.end()));
  }
  std::string path() const { return str(); }
};

// The first top-level Mesh object of the file (or the first Mesh directly
// inside the first Frame); null when the file does not parse.
IDirectXFileData* FirstMesh(const std::string& path);

// A mesh's contents read back through its public interface.
struct Contents {
  DWORD fvf = 0;
  UINT stride = 0;
  std::vector<float> vertices;  // stride / 4 floats per vertex
  std::vector<uint32_t> indices;
  std::vector<DWORD> attributes;
};
Contents ReadBack(ID3DXMesh* mesh);

// The position of vertex v.
D3DXVECTOR3 PositionOf(const Contents& c, uint32_t v);

}  // namespace mesh_test
