// Reading the skin of a .x Mesh object: SkinWeights and XSkinMeshHeader.
#include "platform/d3dx/internal/skin_mesh_source.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/d3dx/skin_mesh.h"

namespace platform::d3dx {
namespace {

constexpr size_t kMaxBonesPerVertex = 4;

// A bounded reader over packed object data.
class DataReader {
 public:
  // Reads stop at size_, and a refused read or skip leaves the cursor where it was.
  DataReader(const void* data, DWORD size) : bytes_(static_cast<const unsigned char*>(data)), size_(size) {}
  bool Read(void* out, uint64_t n) {
    // The offset is clamped before the subtraction, so the comparison cannot wrap.
    if (n > size_ - std::min<uint64_t>(offset_, size_) || offset_ > size_) return false;
    std::memcpy(out, bytes_ + offset_, n);
    offset_ += n;
    return true;
  }
  bool Skip(uint64_t n) {
    if (offset_ > size_ || n > size_ - offset_) return false;
    offset_ += n;
    return true;
  }
  bool Dword(DWORD* out) { return Read(out, 4); }

 private:
  const unsigned char* bytes_;
  uint64_t size_;
  uint64_t offset_ = 0;
};

// Reads one SkinWeights object: name, count, count vertex indices, count weights, then the offset
// matrix. Its bone number is the number of bones read before it, so bones are numbered in the
// order of their SkinWeights objects.
HRESULT ReadSkinWeights(IDirectXFileData* object, DWORD fileVertexCount, SkinSource* skin,
                        std::vector<std::vector<BoneWeight>>& raw) {
  DWORD size = 0;
  void* data = nullptr;
  if (FAILED(object->GetData(nullptr, &size, &data)) || !data) return D3DXERR_INVALIDDATA;
  DataReader in(data, size);
  const char* name = nullptr;
  DWORD count = 0;
  // The name member arrives in the object data as a char*, not as inline text.
  if (!in.Read(&name, sizeof name) || !in.Dword(&count)) return D3DXERR_INVALIDDATA;
  // Copies of the reader act as cursors on the index and weight arrays while in skips past them;
  // the sizes are widened to 64 bits so a huge count cannot wrap.
  DataReader indices = in;
  if (!in.Skip(uint64_t(count) * 4)) return D3DXERR_INVALIDDATA;
  DataReader weights = in;
  if (!in.Skip(uint64_t(count) * 4)) return D3DXERR_INVALIDDATA;
  D3DXMATRIX offset;
  if (!in.Read(&offset, sizeof offset)) return D3DXERR_INVALIDDATA;

  const DWORD bone = static_cast<DWORD>(skin->boneNames.size());
  for (DWORD i = 0; i < count; ++i) {
    DWORD vertex = 0;
    float weight = 0;
    // These reads need no check: the skips above proved that count entries of each array are
    // present.
    indices.Dword(&vertex);
    weights.Read(&weight, 4);
    if (vertex >= fileVertexCount || !std::isfinite(weight)) return D3DXERR_INVALIDDATA;
    // A zero weight adds nothing; repeated entries for one vertex and bone add up.
    if (weight == 0) continue;
    auto& list = raw[vertex];
    auto same = std::find_if(list.begin(), list.end(), [&](const BoneWeight& w) { return w.bone == bone; });
    if (same != list.end())
      same->weight += weight;
    else
      list.push_back({bone, weight});
  }
  // A null name becomes an empty string.
  skin->boneNames.emplace_back(name ? name : "");
  skin->boneOffsets.push_back(offset);
  return S_OK;
}

// Keeps a vertex's 4 largest weights and scales them to sum to 1. Weights
// that cancel out, or a negative sum, leave the vertex unweighted.
std::vector<BoneWeight> Normalised(std::vector<BoneWeight> list) {
  // Ranked by magnitude, so a large negative weight can be kept; stable, so among equal magnitudes
  // the earlier bone wins. Example: 0.6, 0.3, 0.2, 0.1, 0.1 keep the first four, which sum to 1.2
  // and scale to 0.5, 0.25, 0.167 and 0.083.
  std::stable_sort(list.begin(), list.end(),
                   [](const BoneWeight& a, const BoneWeight& b) { return std::fabs(a.weight) > std::fabs(b.weight); });
  if (list.size() > kMaxBonesPerVertex) list.resize(kMaxBonesPerVertex);
  double sum = 0;
  for (const BoneWeight& w : list) sum += w.weight;
  if (!(sum > 0) || !std::isfinite(sum)) return {};
  for (BoneWeight& w : list) w.weight = static_cast<float>(w.weight / sum);
  return list;
}

}  // namespace

// Children whose type cannot be read, and any type other than SkinWeights and XSkinMeshHeader, are
// skipped.
HRESULT ReadSkinSource(const std::vector<IDirectXFileData*>& children, DWORD fileVertexCount, SkinSource* skin) {
  *skin = SkinSource{};
  std::vector<std::vector<BoneWeight>> raw(fileVertexCount);
  bool hasHeader = false;
  WORD headerBones = 0;
  for (IDirectXFileData* child : children) {
    const GUID* type = nullptr;
    if (FAILED(child->GetType(&type)) || !type) continue;
    if (*type == TID_D3DRMSkinWeights) {
      HRESULT hr = ReadSkinWeights(child, fileVertexCount, skin, raw);
      if (FAILED(hr)) return hr;
    } else if (*type == TID_D3DRMXSkinMeshHeader) {
      DWORD size = 0;
      void* data = nullptr;
      if (FAILED(child->GetData(nullptr, &size, &data)) || !data) return D3DXERR_INVALIDDATA;
      DataReader in(data, size);
      WORD perVertex = 0, perFace = 0;
      // The header holds three WORDs, the third being the bone count checked below; with several
      // headers the last one counts.
      if (!in.Read(&perVertex, 2) || !in.Read(&perFace, 2) || !in.Read(&headerBones, 2)) return D3DXERR_INVALIDDATA;
      hasHeader = true;
    }
  }
  // Checked after all children, since SkinWeights objects may come before or after the header.
  if (hasHeader && headerBones != skin->boneNames.size()) return D3DXERR_INVALIDDATA;
  skin->vertexWeights.resize(fileVertexCount);
  // Each vertex's raw list is moved out and replaced by its normalised form.
  for (DWORD v = 0; v < fileVertexCount; ++v) skin->vertexWeights[v] = Normalised(std::move(raw[v]));
  return S_OK;
}

}  // namespace platform::d3dx
