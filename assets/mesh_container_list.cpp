// MeshContainerList: walking an .x file's objects into placed meshes, drawing and freeing them.
#include "assets/mesh_container_list.h"

#include <cstring>

#include "assets/mesh_preparation.h"
#include "assets/resource_path.h"
#include "assets/texture_file.h"

MeshContainer::~MeshContainer() { Release(); }

void MeshContainer::Release() {
  for (IDirect3DTexture8* texture : textures)
    if (texture) texture->Release();
  textures.clear();
  materials.clear();
  if (mesh) mesh->Release();
  if (systemMesh) systemMesh->Release();
  mesh = systemMesh = nullptr;
  materialCount = 0;
  name.reset();
}

MeshContainerList::MeshContainerList() { D3DXMatrixIdentity(&current); }

MeshContainerList::~MeshContainerList() { DestroyDeviceResources(); }

MeshContainer* MeshContainerList::Container(size_t index) const {
  return index < containers_.size() ? containers_[index].get() : nullptr;
}

HRESULT MeshContainerList::Load(IDirect3DDevice8* device, std::string name) {
  const std::string path = ResolveResourcePath(std::move(name));
  D3DXMatrixIdentity(&current);
  currentName.reset();

  IDirectXFile* file = nullptr;
  HRESULT hr = DirectXFileCreate(&file);
  if (FAILED(hr)) return hr;
  hr = file->RegisterTemplates(const_cast<char*>(platform::kStandardXTemplates), platform::kStandardXTemplatesSize);
  IDirectXFileEnumObject* objects = nullptr;
  if (SUCCEEDED(hr)) hr = file->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, &objects);
  file->Release();
  if (FAILED(hr)) return hr;

  const size_t before = containers_.size();
  IDirectXFileData* object = nullptr;
  while (SUCCEEDED(hr) && SUCCEEDED(objects->GetNextDataObject(&object)) && object) {
    hr = ReadDataObject(object, device);
    object->Release();
  }
  objects->Release();
  // A file that cannot be read whole leaves nothing of itself behind.
  if (FAILED(hr)) containers_.resize(before);
  return hr;
}

HRESULT MeshContainerList::ReadDataObject(IDirectXFileData* object, IDirect3DDevice8* device) {
  const GUID* type = nullptr;
  HRESULT hr = object->GetType(&type);
  if (FAILED(hr)) return hr;

  if (*type == TID_D3DRMMesh) {
    containers_.push_back(std::make_unique<MeshContainer>());
    MeshContainer* container = containers_.back().get();
    container->name = currentName;
    D3DXMATRIX mirror;
    D3DXMatrixIdentity(&mirror);
    mirror._22 = -1.0f;
    D3DXMatrixMultiply(&container->world, &current, &mirror);
    hr = ReadMesh(object, device, container);
    if (FAILED(hr)) return hr;
  } else if (*type == TID_D3DRMFrameTransformMatrix) {
    DWORD size = 0;
    void* data = nullptr;
    hr = object->GetData(nullptr, &size, &data);
    if (FAILED(hr)) return hr;
    if (size < sizeof(D3DXMATRIX) || !data) return D3DXERR_INVALIDDATA;
    std::memcpy(&current, data, sizeof current);
  } else if (*type == TID_D3DRMFrame) {
    DWORD length = 0;
    hr = object->GetName(nullptr, &length);
    if (FAILED(hr)) return hr;
    if (length != 0) {
      std::string frameName(length, '\0');
      hr = object->GetName(frameName.data(), &length);
      if (FAILED(hr)) return hr;
      frameName.resize(std::strlen(frameName.c_str()));
      currentName = std::move(frameName);
    }
  }

  // Child data objects in order; references are not followed.
  IDirectXFileObject* child = nullptr;
  while (SUCCEEDED(object->GetNextObject(&child)) && child) {
    IDirectXFileData* data = nullptr;
    if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&data))) && data) {
      hr = ReadDataObject(data, device);
      data->Release();
    }
    child->Release();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT MeshContainerList::ReadMesh(IDirectXFileData* object, IDirect3DDevice8* device, MeshContainer* c) {
  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materialBuffer = nullptr;
  DWORD count = 0;
  HRESULT hr =
      D3DXLoadMeshFromXof(object, D3DXMESH_SYSTEMMEM, device, &adjacency, &materialBuffer, &count, &c->systemMesh);
  if (SUCCEEDED(hr)) {
    c->materialCount = count;
    c->materials.assign(count, D3DMATERIAL8{});
    c->textures.assign(count, nullptr);
    const auto* records =
        materialBuffer ? static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer()) : nullptr;
    for (DWORD i = 0; records && i < count; ++i) {
      D3DMATERIAL8& m = c->materials[i];
      m = records[i].MatD3D;
      m.Ambient.r = m.Diffuse.r;
      m.Ambient.g = m.Diffuse.g;
      m.Ambient.b = m.Diffuse.b;
      m.Diffuse.a = m.Ambient.a = 0.9f;
      if (records[i].pTextureFilename) {
        const std::string texturePath = ResolveResourcePath(records[i].pTextureFilename);
        c->textures[i] = LoadTextureFile(device, texturePath);
      }
    }
    hr = ComputeMeshBounds(c->systemMesh, &c->boxMin, &c->boxMax, &c->centre, &c->radius);
  }
  if (materialBuffer) materialBuffer->Release();
  if (SUCCEEDED(hr)) hr = PrepareDrawableMesh(&c->systemMesh, adjacency, &c->mesh);
  if (adjacency) adjacency->Release();
  return hr;
}

void MeshContainerList::Draw(IDirect3DDevice8* device, size_t index) {
  MeshContainer* c = Container(index);
  if (!c || !c->mesh || !device) return;
  device->SetTransform(D3DTS_WORLD, &c->world);
  for (DWORD i = 0; i < c->materialCount && i < c->materials.size(); ++i) {
    device->SetMaterial(&c->materials[i]);
    device->SetTexture(0, c->textures[i]);
    c->mesh->DrawSubset(i);
  }
}

void MeshContainerList::DestroyDeviceResources() {
  for (auto& c : containers_) c->Release();
  Clear();
}

void MeshContainerList::Clear() { containers_.clear(); }

void MeshContainerList::RestoreDeviceResources(IDirect3DDevice8* device) {
  for (auto& c : containers_) {
    if (!c->systemMesh) break;
    if (c->mesh) c->mesh->Release();
    c->mesh = nullptr;
    if (FAILED(c->systemMesh->CloneMeshFVF(0, c->systemMesh->GetFVF(), device, &c->mesh))) break;
  }
}

void MeshContainerList::ReleaseVolatileResources() {
  for (auto& c : containers_) {
    if (c->mesh) c->mesh->Release();
    c->mesh = nullptr;
  }
}
