// Speed of the .x reader and D3DXLoadMeshFromX on a large generated mesh (text and binary files), and of
// Open Asset Import Library's loader on the same files when it is available.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/d3dx/mesh_api.h"
#include "tests/platform/xfile/xfile_fixtures.h"
#include "tests/support/memory_device.h"

#ifdef KORVASH_BENCH_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif

namespace {

// 400 vertices per side give 399 × 399 = 159 201 quads. Each quad is fanned into two triangles, so
// kTriangles is 318 402, the figure behind triangles/s.
constexpr int kSide = 400;  // vertices per side of the grid
constexpr double kTriangles = 2.0 * (kSide - 1) * (kSide - 1);

// An exporter-like file: a frame with a matrix holding a grid mesh with
// per-vertex normals, texture coordinates and two materials.
std::string GridText() {
  std::string s = "xof 0303txt 0032\n";
  s += "Material Stone { 0.5; 0.5; 0.5; 1.0;; 10.0; 0.2; 0.2; 0.2;; 0.0; 0.0; 0.0;; TextureFilename { \"stone.tga\"; } "
       "}\n";
  s += "Frame Ground {\n FrameTransformMatrix { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, "
       "5.0, 0.0, -5.0, 1.0;; }\n Mesh Grid {\n";
  // 160 000 vertices and 159 201 quad faces.
  const int n = kSide, vertices = n * n, faces = (n - 1) * (n - 1);
  char line[160];
  s += std::to_string(vertices) + ";\n";
  // Every element ends with its own ";" and is followed by "," or, for the last one, ";", which
  // closes the array with ";;". Heights step through (x·7 + y·3) mod 11 × 0.05, so they range from
  // 0 to 0.5.
  for (int i = 0; i < vertices; ++i) {
    const int x = i % n, y = i / n;
    std::snprintf(line, sizeof line, "%.6f;%.6f;%.6f;%s\n", x * 0.5, ((x * 7 + y * 3) % 11) * 0.05, y * 0.5,
                  i + 1 == vertices ? ";" : ",");
    s += line;
  }
  s += std::to_string(faces) + ";\n";
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x) {
      const int a = y * n + x;
      // Each quad is wound a, a+n, a+n+1, a+1. The last quad is at x = y = n − 2 because both
      // loops stop one short of n.
      std::snprintf(line, sizeof line, "4;%d,%d,%d,%d;%s\n", a, a + n, a + n + 1, a + 1,
                    (x == n - 2 && y == n - 2) ? ";" : ",");
      s += line;
    }
  // The normals block repeats the vertex count and the same face index list, so each face corner
  // takes the normal of its own vertex.
  s += "MeshNormals {\n" + std::to_string(vertices) + ";\n";
  for (int i = 0; i < vertices; ++i) {
    std::snprintf(line, sizeof line, "%.6f;%.6f;%.6f;%s\n", 0.01 * (i % 7), 0.99, 0.01 * (i % 5),
                  i + 1 == vertices ? ";" : ",");
    s += line;
  }
  s += std::to_string(faces) + ";\n";
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x) {
      const int a = y * n + x;
      std::snprintf(line, sizeof line, "4;%d,%d,%d,%d;%s\n", a, a + n, a + n + 1, a + 1,
                    (x == n - 2 && y == n - 2) ? ";" : ",");
      s += line;
    }
  s += "}\nMeshTextureCoords {\n" + std::to_string(vertices) + ";\n";
  for (int i = 0; i < vertices; ++i) {
    // Texture coordinates run from 0 to 1 across the grid in both directions.
    std::snprintf(line, sizeof line, "%.6f;%.6f;%s\n", (i % n) / double(n - 1), (i / n) / double(n - 1),
                  i + 1 == vertices ? ";" : ",");
    s += line;
  }
  s += "}\nMeshMaterialList {\n2;\n" + std::to_string(faces) + ";\n";
  // Materials alternate in runs of 97 faces: faces 0–96 use material 0, faces 97–193 use material
  // 1, and so on.
  for (int f = 0; f < faces; ++f) s += std::to_string((f / 97) % 2) + (f + 1 == faces ? ";;\n" : ",\n");
  // The first material refers by name to Stone, defined at the top of the file. The second is
  // written inline.
  s += "{ Stone }\nMaterial { 0.2; 0.6; 0.2; 1.0;; 4.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }\n}\n }\n}\n";
  return s;
}

// Paths of the two generated files, with their sizes for the bytes/s figure.
struct Files {
  std::string folder, text, binary;
  size_t textBytes = 0, binaryBytes = 0;
};

// Any open or write failure aborts the program, because no benchmark can run without the files.
void Write(const std::string& path, const xfile_test::Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

// The function-local static creates both files once, on first use by any benchmark, inside a new
// temporary folder. The atexit handler deletes the folder, and by the time it runs TheFiles is
// already initialised.
const Files& TheFiles() {
  static const Files files = [] {
    Files f;
    std::string pattern = (std::filesystem::temp_directory_path() / "korvash-xmesh-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the writable buffer of the string is
    // passed.
    if (!mkdtemp(pattern.data())) std::abort();
    f.folder = pattern;
    const xfile_test::Bytes text = xfile_test::FromString(GridText());
    const xfile_test::Bytes binary = xfile_test::TextToBinary(text, false);
    f.text = f.folder + "/grid_text.x";
    f.binary = f.folder + "/grid_binary.x";
    Write(f.text, text);
    Write(f.binary, binary);
    f.textBytes = text.size();
    f.binaryBytes = binary.size();
    std::atexit([] { std::filesystem::remove_all(TheFiles().folder); });
    return f;
  }();
  return files;
}

// Both rates scale with the iteration count: bytes of file per run and kTriangles per run.
void Rates(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["triangles/s"] =
      benchmark::Counter(double(state.iterations()) * kTriangles, benchmark::Counter::kIsRate);
}

// The reader alone: parse the whole file and reach every object's data.
void ReadFile(benchmark::State& state, const std::string& path, size_t bytes) {
  // Returns false only when enumeration fails. The object loop ends at the first failing
  // GetNextDataObject, which includes reaching the end of the file.
  auto once = [&]() -> bool {
    IDirectXFile* file = nullptr;
    DirectXFileCreate(&file);
    IDirectXFileEnumObject* objects = nullptr;
    if (FAILED(file->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, &objects))) {
      file->Release();
      return false;
    }
    IDirectXFileData* object = nullptr;
    while (SUCCEEDED(objects->GetNextDataObject(&object))) {
      DWORD size = 0;
      void* data = nullptr;
      object->GetData(nullptr, &size, &data);
      benchmark::DoNotOptimize(data);
      object->Release();
    }
    objects->Release();
    file->Release();
    return true;
  };
  if (!once()) {  // also warms the allocator up, as for every run below
    state.SkipWithError("the file does not parse");
    return;
  }
  // Each run creates its own file object, so creation is part of the measured cost.
  for (auto _ : state) once();
  Rates(state, bytes);
}

// D3DXLoadMeshFromX as the static mesh calls it (system memory, materials).
void LoadMesh(benchmark::State& state, const std::string& path, size_t bytes, bool adjacency) {
  // The device outlives every load and is released on both the skip path and the normal path.
  auto* device = new test_support::MemoryDevice();
  auto once = [&]() -> bool {
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = nullptr;
    ID3DXBuffer* neighbours = nullptr;
    DWORD count = 0;
    // Passing nullptr for the adjacency buffer asks for no adjacency, which is the difference
    // between the plain and the adjacency benchmarks.
    if (FAILED(D3DXLoadMeshFromX(path.c_str(), D3DXMESH_SYSTEMMEM, device, adjacency ? &neighbours : nullptr,
                                 &materials, &count, &mesh)))
      return false;
    benchmark::DoNotOptimize(mesh->GetNumFaces());
    mesh->Release();
    // Both buffers are released on every run so repeated loads do not pile up memory. The material
    // count itself is not used.
    materials->Release();
    if (neighbours) neighbours->Release();
    return true;
  };
  if (!once()) {
    state.SkipWithError("the mesh does not load");
  } else {
    for (auto _ : state) once();
    Rates(state, bytes);
  }
  device->Release();
}

void BM_ReaderText(benchmark::State& s) { ReadFile(s, TheFiles().text, TheFiles().textBytes); }
void BM_ReaderBinary(benchmark::State& s) { ReadFile(s, TheFiles().binary, TheFiles().binaryBytes); }
void BM_LoadMeshText(benchmark::State& s) { LoadMesh(s, TheFiles().text, TheFiles().textBytes, false); }
void BM_LoadMeshBinary(benchmark::State& s) { LoadMesh(s, TheFiles().binary, TheFiles().binaryBytes, false); }
void BM_LoadMeshAdjacencyText(benchmark::State& s) { LoadMesh(s, TheFiles().text, TheFiles().textBytes, true); }
void BM_LoadMeshAdjacencyBinary(benchmark::State& s) { LoadMesh(s, TheFiles().binary, TheFiles().binaryBytes, true); }

BENCHMARK(BM_ReaderText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMeshText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMeshBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMeshAdjacencyText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMeshAdjacencyBinary)->Unit(benchmark::kMillisecond);

#ifdef KORVASH_BENCH_ASSIMP
// Open Asset Import Library's .x loader on the same files, with triangulation
// (our loader fans polygons into triangles too).
void ImportFile(benchmark::State& state, const std::string& path, size_t bytes) {
  // The importer lives inside the lambda, so each run also pays for constructing the importer and
  // freeing the scene.
  auto once = [&]() -> bool {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate);
    // A scene with no meshes counts as a failure too, so mMeshes[0] below is always present.
    if (!scene || scene->mNumMeshes == 0) return false;
    benchmark::DoNotOptimize(scene->mMeshes[0]->mNumFaces);
    return true;
  };
  if (!once()) {
    state.SkipWithError("Open Asset Import Library does not load the file");
    return;
  }
  for (auto _ : state) once();
  Rates(state, bytes);
}

void BM_AssimpText(benchmark::State& s) { ImportFile(s, TheFiles().text, TheFiles().textBytes); }
void BM_AssimpBinary(benchmark::State& s) { ImportFile(s, TheFiles().binary, TheFiles().binaryBytes); }
BENCHMARK(BM_AssimpText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssimpBinary)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
