// Reading an .x file into a root of an animated model: frames, matrices, meshes, materials, animations, bones, bounds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "assets/aligned_alloc16.h"
#include "assets/animated_model.h"
#include "assets/resource_path.h"
#include "assets/texture_cache.h"
#include "platform/d3dx/skin_mesh.h"
#include "platform/win32/diagnostics.h"
#include "platform/xfile/dxfile.h"

namespace {

// Frame objects one file may hold.
constexpr DWORD kMaxFrames = 4096;

// What a bone whose name no frame bears follows.
D3DXMATRIX* UnboundBoneMatrix() {
  static D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return &identity;
}

bool IsSameGuid(const GUID* a, const GUID* b) { return std::memcmp(a, b, sizeof(GUID)) == 0; }

// Reads an object's name; an unnamed object leaves name empty.
HRESULT ReadName(IDirectXFileObject* object, std::string* name) {
  DWORD length = 0;
  HRESULT hr = object->GetName(nullptr, &length);
  if (FAILED(hr)) return hr;
  if (length == 0) return S_OK;
  std::vector<char> buffer;
  try {
    buffer.resize(length);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  hr = object->GetName(buffer.data(), &length);
  if (FAILED(hr)) return hr;
  buffer.back() = '\0';
  name->assign(buffer.data());
  return S_OK;
}

template <class T>
void ReleaseAndClear(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The child data object, or null when the child is something else.
IDirectXFileData* AsData(IDirectXFileObject* child) {
  IDirectXFileData* data = nullptr;
  if (FAILED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&data)))) return nullptr;
  return data;
}

IDirectXFileDataReference* AsReference(IDirectXFileObject* child) {
  IDirectXFileDataReference* reference = nullptr;
  if (FAILED(child->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(&reference))))
    return nullptr;
  return reference;
}

// Calls read on every child data object of an object, in file order, until
// it fails; references and other children are skipped.
template <class Read>
HRESULT ForEachDataChild(IDirectXFileData* object, Read read) {
  IDirectXFileObject* child = nullptr;
  while (SUCCEEDED(object->GetNextObject(&child)) && child) {
    IDirectXFileData* data = AsData(child);
    child->Release();
    child = nullptr;
    if (!data) continue;
    const HRESULT hr = read(data);
    data->Release();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Applies fn to the frame, its subtree and its following siblings, in tree order.
template <class Fn>
HRESULT ForEachFrame(ModelFrame* frame, const D3DXMATRIX& parent, Fn& fn) {
  for (ModelFrame* f = frame; f; f = f->sibling) {
    D3DXMATRIX running;
    D3DXMatrixMultiply(&running, &f->localMatrix, &parent);
    HRESULT hr = fn(f, running);
    if (FAILED(hr)) return hr;
    if (f->firstChild) {
      hr = ForEachFrame(f->firstChild, running, fn);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

// Calls visit with every vertex position of the frame's meshes that is not
// exactly the origin, transformed by the frame's running matrix.
template <class Visit>
HRESULT ForEachPosition(ModelFrame* frame, const D3DXMATRIX& running, Visit visit) {
  for (FrameMesh* m = frame->meshes; m; m = m->next) {
    if (!m->mesh) continue;
    BYTE* bytes = nullptr;
    const HRESULT hr = m->mesh->LockVertexBuffer(0, &bytes);
    if (FAILED(hr)) return hr;
    const UINT stride = D3DXGetFVFVertexSize(m->mesh->GetFVF());
    const DWORD count = m->mesh->GetNumVertices();
    for (DWORD v = 0; v < count; ++v) {
      D3DXVECTOR3 p;
      std::memcpy(&p, bytes + size_t(v) * stride, sizeof p);
      if (p.x == 0 && p.y == 0 && p.z == 0) continue;
      D3DXVec3TransformCoord(&p, &p, &running);
      visit(p);
    }
    m->mesh->UnlockVertexBuffer();
  }
  return S_OK;
}

}  // namespace

AnimatedModel::AnimatedModel(std::string fileName, IDirect3DDevice8* d3dDevice) : AnimatedModel() {
  path = ResolveResourcePath(std::move(fileName));
  device = d3dDevice;
}

HRESULT AnimatedModel::Load() {
  framesRead_ = 0;
  ModelRoot* root = new (std::nothrow) ModelRoot();
  if (!root) return E_OUTOFMEMORY;
  IDirectXFile* file = nullptr;
  IDirectXFileEnumObject* objects = nullptr;
  IDirectXFileData* object = nullptr;
  HRESULT hr = S_OK;

  root->frame = new (std::nothrow) ModelFrame();
  if (!root->frame) hr = E_OUTOFMEMORY;
  if (SUCCEEDED(hr) && path.size() < 2) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = DirectXFileCreate(&file);
  if (SUCCEEDED(hr))
    hr = file->RegisterTemplates(const_cast<char*>(platform::kStandardXTemplates), platform::kStandardXTemplatesSize);
  if (SUCCEEDED(hr)) hr = file->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, &objects);
  while (SUCCEEDED(hr) && SUCCEEDED(objects->GetNextDataObject(&object)) && object) {
    hr = ReadDataObject(object, root, 0, device, root->frame);
    ReleaseAndClear(object);
  }
  if (SUCCEEDED(hr)) {
    BindBones(root->frame, root);
    try {
      root->name = path;
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  if (SUCCEEDED(hr)) {
    DeleteSelectedRoot();
    root->next = roots;
    roots = root;
    selectedRoot = root;
    hr = ComputeBounds(root);
    if (FAILED(hr)) {
      roots = root->next;
      root->next = nullptr;
      selectedRoot = nullptr;
    }
  }
  if (SUCCEEDED(hr)) {
    root->time = 0;
    D3DXMatrixTranslation(&root->frame->localMatrix, -root->centre.x, -root->centre.y, -root->centre.z);
    root->frame->fileMatrix = root->frame->localMatrix;
  }

  ReleaseAndClear(object);
  ReleaseAndClear(objects);
  ReleaseAndClear(file);
  if (FAILED(hr)) {
    delete root;
    platform::DiagError("assets", "model %s: load failed (0x%08X)", path.c_str(), static_cast<unsigned>(hr));
  }
  return hr;
}

HRESULT AnimatedModel::ReadDataObject(IDirectXFileData* data, ModelRoot* root, DWORD options,
                                      IDirect3DDevice8* d3dDevice, ModelFrame* parent) {
  const GUID* type = nullptr;
  HRESULT hr = data->GetType(&type);
  if (FAILED(hr)) return hr;
  if (IsSameGuid(type, &TID_D3DRMMesh)) return ReadMesh(data, options, d3dDevice, parent);
  if (IsSameGuid(type, &TID_D3DRMFrameTransformMatrix)) {
    DWORD size = 0;
    void* bytes = nullptr;
    hr = data->GetData(nullptr, &size, &bytes);
    if (FAILED(hr)) return hr;
    if (!bytes || size < sizeof(D3DMATRIX)) return E_FAIL;
    std::memcpy(&parent->localMatrix, bytes, sizeof(D3DMATRIX));
    parent->fileMatrix = parent->localMatrix;
    return S_OK;
  }
  if (IsSameGuid(type, &TID_D3DRMAnimationSet)) {
    ReadAnimationSet(data, root, options, d3dDevice, parent);
    return S_OK;
  }
  if (IsSameGuid(type, &TID_D3DRMAnimation)) {
    ReadAnimation(data, root, options, d3dDevice, parent);
    return S_OK;
  }
  if (IsSameGuid(type, &TID_D3DRMFrame)) return ReadFrame(data, root, options, d3dDevice, parent);
  return S_OK;
}

HRESULT AnimatedModel::ReadFrame(IDirectXFileData* data, ModelRoot* root, DWORD options, IDirect3DDevice8* d3dDevice,
                                 ModelFrame* parent) {
  if (++framesRead_ > kMaxFrames) return E_FAIL;
  ModelFrame* frame = new (std::nothrow) ModelFrame();
  if (!frame) return E_OUTOFMEMORY;
  const HRESULT hr = ReadName(data, &frame->name);
  if (FAILED(hr)) {
    delete frame;
    return hr;
  }
  parent->AttachChild(frame);
  return ForEachDataChild(
      data, [&](IDirectXFileData* child) { return ReadDataObject(child, root, options, d3dDevice, frame); });
}

HRESULT AnimatedModel::ReadAnimationSet(IDirectXFileData* data, ModelRoot* root, DWORD options,
                                        IDirect3DDevice8* d3dDevice, ModelFrame* parent) {
  ModelFrame* set = new (std::nothrow) ModelFrame();
  if (!set) return E_OUTOFMEMORY;
  parent->AttachChild(set);
  HRESULT hr = ReadName(data, &set->name);
  if (FAILED(hr)) return hr;
  return ForEachDataChild(data, [&](IDirectXFileData* child) {
    const GUID* type = nullptr;
    HRESULT result = child->GetType(&type);
    if (FAILED(result)) return result;
    if (!IsSameGuid(type, &TID_D3DRMAnimation)) return S_OK;
    return ReadAnimation(child, root, options, d3dDevice, set);
  });
}

HRESULT AnimatedModel::ReadAnimation(IDirectXFileData* data, ModelRoot* root, DWORD options,
                                     IDirect3DDevice8* d3dDevice, ModelFrame* parent) {
  ModelFrame* animation = new (std::nothrow) ModelFrame();
  if (!animation) return E_OUTOFMEMORY;
  parent->AttachChild(animation);
  root->LinkAnimationFrame(animation);

  IDirectXFileObject* child = nullptr;
  HRESULT hr = S_OK;
  while (SUCCEEDED(hr) && SUCCEEDED(data->GetNextObject(&child)) && child) {
    IDirectXFileData* object = AsData(child);
    IDirectXFileDataReference* reference = object ? nullptr : AsReference(child);
    ReleaseAndClear(child);
    if (reference) {
      IDirectXFileData* referenced = nullptr;
      const bool resolved = SUCCEEDED(reference->Resolve(&referenced)) && referenced;
      ReleaseAndClear(reference);
      if (!resolved) continue;
      const GUID* type = nullptr;
      hr = referenced->GetType(&type);
      if (SUCCEEDED(hr) && IsSameGuid(type, &TID_D3DRMFrame)) {
        std::string name;
        if (animation->target) {
          hr = E_INVALIDARG;
        } else {
          hr = ReadName(referenced, &name);
          if (SUCCEEDED(hr) && name.empty()) hr = E_INVALIDARG;
        }
        if (SUCCEEDED(hr)) {
          animation->target = root->FindNamedFrame(name.c_str());
          if (!animation->target) hr = E_INVALIDARG;
        }
      }
      referenced->Release();
    } else if (object) {
      const GUID* type = nullptr;
      hr = object->GetType(&type);
      if (SUCCEEDED(hr)) {
        if (IsSameGuid(type, &TID_D3DRMFrame))
          hr = ReadDataObject(object, root, options, d3dDevice, animation);
        else if (IsSameGuid(type, &TID_D3DRMAnimationKey))
          hr = ReadAnimationKey(object, animation);
      }
      object->Release();
    }
  }
  ReleaseAndClear(child);
  return hr;
}

// AnimationKey data: key type, key count, then per key its time, its value
// count and the values. Every size is checked against the data.
HRESULT AnimatedModel::ReadAnimationKey(IDirectXFileData* data, ModelFrame* frame) {
  DWORD size = 0;
  void* bytes = nullptr;
  HRESULT hr = data->GetData(nullptr, &size, &bytes);
  if (FAILED(hr)) return hr;
  if (!bytes || size < 8) return E_INVALIDARG;
  const auto* base = static_cast<const unsigned char*>(bytes);
  DWORD keyType = 0, count = 0;
  std::memcpy(&keyType, base, 4);
  std::memcpy(&count, base + 4, 4);
  DWORD values = 0;
  bool taken = false;
  switch (keyType) {
    case 0:
      values = 4;
      taken = !frame->rotationKeys.empty();
      break;
    case 1:
      values = 3;
      taken = !frame->scaleKeys.empty();
      break;
    case 2:
      values = 3;
      taken = !frame->positionKeys.empty();
      break;
    case 4:
      values = 16;
      taken = !frame->matrixKeys.empty();
      break;
    default: return E_INVALIDARG;
  }
  if (taken) return E_INVALIDARG;
  const uint64_t stride = 8 + uint64_t(values) * 4;
  if (uint64_t(size) < 8 + uint64_t(count) * stride) return E_INVALIDARG;
  for (DWORD k = 0; k < count; ++k) {
    DWORD valueCount = 0;
    std::memcpy(&valueCount, base + 8 + k * stride + 4, 4);
    if (valueCount != values) return E_INVALIDARG;
  }

  try {
    for (DWORD k = 0; k < count; ++k) {
      const unsigned char* key = base + 8 + k * stride;
      DWORD time = 0;
      float v[16];
      std::memcpy(&time, key, 4);
      std::memcpy(v, key + 8, values * 4);
      switch (keyType) {
        case 0: frame->rotationKeys.push_back({time, D3DXQUATERNION(v[1], v[2], v[3], v[0])}); break;
        case 1: frame->scaleKeys.push_back({time, D3DXVECTOR3(v[0], v[1], v[2])}); break;
        case 2: frame->positionKeys.push_back({time, D3DXVECTOR3(v[0], v[1], v[2])}); break;
        default: frame->matrixKeys.push_back({time, D3DXMATRIX(v)}); break;
      }
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT AnimatedModel::ReadMesh(IDirectXFileData* data, DWORD options, IDirect3DDevice8* d3dDevice,
                                ModelFrame* parent) {
  FrameMesh* mesh = new (std::nothrow) FrameMesh();
  if (!mesh) return E_OUTOFMEMORY;
  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materials = nullptr;
  auto finish = [&](HRESULT hr) {
    ReleaseAndClear(adjacency);
    ReleaseAndClear(materials);
    if (mesh) delete mesh;
    return hr;
  };

  HRESULT hr = ReadName(data, &mesh->name);
  if (FAILED(hr)) return finish(hr);
  if (d3dDevice) d3dDevice->GetDeviceCaps(&caps);
  hr = D3DXLoadSkinMeshFromXof(data, options, d3dDevice, &adjacency, &materials, &mesh->materialCount, &mesh->boneNames,
                               &mesh->boneOffsetBuffer, &mesh->skinMesh);
  if (hr == D3DXERR_LOADEDMESHASNODATA) return finish(S_OK);
  if (FAILED(hr)) return finish(hr);

  try {
    const size_t entries = size_t(mesh->skinMesh->GetNumFaces()) * 3;
    if (!adjacency || adjacency->GetBufferSize() < entries * sizeof(DWORD)) return finish(E_FAIL);
    const auto* source = static_cast<const DWORD*>(adjacency->GetBufferPointer());
    mesh->adjacency.assign(source, source + entries);

    const DWORD bones = mesh->skinMesh->GetNumBones();
    if (bones > 0) {
      boneCapacity = std::max(boneCapacity, bones);
      mesh->boneMatrixPointers.assign(bones, UnboundBoneMatrix());
      mesh->boneOffsets = static_cast<D3DXMATRIX*>(mesh->boneOffsetBuffer->GetBufferPointer());
      hr = BuildBlendedMesh(mesh);
      if (FAILED(hr)) return finish(hr);
    } else {
      hr = mesh->skinMesh->GetOriginalMesh(&mesh->mesh);
      if (FAILED(hr)) return finish(hr);
      ReleaseAndClear(mesh->skinMesh);
      mesh->subsetCount = mesh->materialCount;
    }
    hr = ReadMaterials(mesh, materials);
    if (FAILED(hr)) return finish(hr);
  } catch (const std::bad_alloc&) {
    return finish(E_OUTOFMEMORY);
  }

  // Bounds of this mesh in its own coordinates.
  IDirect3DVertexBuffer8* vertices = nullptr;
  BYTE* bytes = nullptr;
  hr = mesh->mesh->GetVertexBuffer(&vertices);
  if (SUCCEEDED(hr)) {
    hr = vertices->Lock(0, 0, &bytes, D3DLOCK_READONLY);
    if (SUCCEEDED(hr)) {
      const DWORD count = mesh->mesh->GetNumVertices();
      const DWORD fvf = mesh->mesh->GetFVF();
      D3DXComputeBoundingBox(bytes, count, fvf, &parent->boxMin, &parent->boxMax);
      D3DXComputeBoundingSphere(bytes, count, fvf, &parent->sphereCentre, &parent->sphereRadius);
      vertices->Unlock();
    }
    vertices->Release();
  }
  parent->AttachMesh(mesh);
  mesh = nullptr;
  return finish(hr);
}

HRESULT AnimatedModel::ReadMaterials(FrameMesh* mesh, ID3DXBuffer* materialBuffer) {
  if (!materialBuffer || mesh->materialCount == 0) {
    mesh->materials.assign(1, D3DMATERIAL8{});
    mesh->textures.assign(1, nullptr);
    return S_OK;
  }
  if (materialBuffer->GetBufferSize() < size_t(mesh->materialCount) * sizeof(D3DXMATERIAL)) return E_FAIL;
  const auto* records = static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer());
  mesh->materials.resize(mesh->materialCount);
  mesh->textures.assign(mesh->materialCount, nullptr);
  for (DWORD i = 0; i < mesh->materialCount; ++i) {
    mesh->materials[i] = records[i].MatD3D;
    mesh->materials[i].Ambient = mesh->materials[i].Diffuse;
    if (!records[i].pTextureFilename) continue;
    mesh->textures[i] = LoadCachedTexture(device, records[i].pTextureFilename);
  }
  return S_OK;
}

HRESULT AnimatedModel::BuildBlendedMesh(FrameMesh* mesh) {
  IDirect3DDevice8* meshDevice = nullptr;
  HRESULT hr = mesh->skinMesh->GetDevice(&meshDevice);
  if (FAILED(hr)) return hr;
  ReleaseAndClear(mesh->mesh);
  ReleaseAndClear(mesh->boneCombinations);
  AlignedDelete16(boneMatrices);
  boneMatrices = nullptr;

  hr = mesh->skinMesh->ConvertToBlendedMesh(D3DXMESH_MANAGED | D3DXMESHOPT_VERTEXCACHE, mesh->adjacency.data(), nullptr,
                                            &mesh->subsetCount, &mesh->boneCombinations, nullptr, nullptr, &mesh->mesh);
  if (SUCCEEDED(hr)) {
    const DWORD position = mesh->mesh->GetFVF() & 0x00E;
    mesh->maxFaceInfluences = position == D3DFVF_XYZ ? 1 : (position - 4) / 2 + 1;
    mesh->splitIndex = mesh->subsetCount;
    if (caps.MaxVertexBlendMatrices <= 2) {
      const auto* combinations = static_cast<const D3DXBONECOMBINATION*>(mesh->boneCombinations->GetBufferPointer());
      for (DWORD i = 0; i < mesh->subsetCount; ++i) {
        DWORD used = 0;
        for (DWORD j = 0; j < mesh->maxFaceInfluences; ++j) used += combinations[i].BoneId[j] != 0xffffffffu;
        if (used > caps.MaxVertexBlendMatrices) {
          mesh->splitIndex = i;
          break;
        }
      }
      if (mesh->splitIndex < mesh->subsetCount) {
        ID3DXMesh* clone = nullptr;
        hr = mesh->mesh->CloneMeshFVF(mesh->mesh->GetOptions() | D3DXMESH_SOFTWAREPROCESSING, mesh->mesh->GetFVF(),
                                      meshDevice, &clone);
        if (SUCCEEDED(hr)) {
          mesh->mesh->Release();
          mesh->mesh = clone;
        }
      }
    }
  }
  if (SUCCEEDED(hr)) mesh->builtMethod = skinningMethod;
  meshDevice->Release();
  return hr;
}

HRESULT AnimatedModel::BindBones(ModelFrame* frame, ModelRoot* root) {
  for (ModelFrame* f = frame; f; f = f->sibling) {
    for (FrameMesh* m = f->meshes; m; m = m->next) {
      if (!m->skinMesh || !m->boneNames) continue;
      const DWORD bones = std::min<DWORD>(m->skinMesh->GetNumBones(), DWORD(m->boneMatrixPointers.size()));
      auto* const* names = static_cast<char* const*>(m->boneNames->GetBufferPointer());
      for (DWORD i = 0; i < bones; ++i) {
        ModelFrame* bone = root->FindNamedFrame(names[i]);
        m->boneMatrixPointers[i] = bone ? &bone->combinedMatrix : UnboundBoneMatrix();
      }
    }
    if (f->firstChild) BindBones(f->firstChild, root);
  }
  return S_OK;
}

HRESULT AnimatedModel::ComputeBounds(ModelRoot* root) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  D3DXVECTOR3 sum(0, 0, 0);
  DWORD count = 0;
  auto add = [&](ModelFrame* f, const D3DXMATRIX& running) {
    return ForEachPosition(f, running, [&](const D3DXVECTOR3& p) {
      sum += p;
      ++count;
    });
  };
  HRESULT hr = ForEachFrame(root->frame, identity, add);
  if (FAILED(hr)) return hr;

  D3DXVECTOR3 centre(0, 0, 0);
  float largest = 0;
  if (count > 0) {
    centre = sum * (1.0f / static_cast<float>(count));
    auto farthest = [&](ModelFrame* f, const D3DXMATRIX& running) {
      return ForEachPosition(f, running, [&](const D3DXVECTOR3& p) {
        const D3DXVECTOR3 d = p - centre;
        const float squared = D3DXVec3LengthSq(&d);
        if (squared > largest) largest = squared;
      });
    };
    hr = ForEachFrame(root->frame, identity, farthest);
    if (FAILED(hr)) return hr;
  }
  root->radius = std::sqrt(largest);
  root->centre = centre;
  return S_OK;
}

HRESULT AnimatedModel::ReleaseVolatileResources() {
  struct Walk {
    static void Frames(ModelFrame* frame) {
      for (ModelFrame* f = frame; f; f = f->sibling) {
        for (FrameMesh* m = f->meshes; m; m = m->next) {
          if (!m->skinMesh) continue;
          ReleaseAndClear(m->mesh);
          m->builtMethod = kSkinNone;
        }
        if (f->firstChild) Frames(f->firstChild);
      }
    }
  };
  for (ModelRoot* r = roots; r; r = r->next) Walk::Frames(r->frame);
  return S_OK;
}
