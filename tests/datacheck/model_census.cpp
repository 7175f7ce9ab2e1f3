// Walks a .x file's data objects with the game's .x reader, counting animations and collecting texture names.
#include "tests/datacheck/model_census.h"

#include <cstring>

#include "platform/xfile/dxfile.h"

namespace datacheck {
namespace {

bool SameGuid(const GUID* a, const GUID& b) { return a && std::memcmp(a, &b, sizeof(GUID)) == 0; }

void Visit(IDirectXFileData* data, ModelCensus* census, bool insideSet) {
  const GUID* type = nullptr;
  data->GetType(&type);
  if (SameGuid(type, TID_D3DRMAnimation) && insideSet) ++census->animations;
  if (SameGuid(type, TID_D3DRMTextureFilename)) {
    DWORD size = 0;
    void* bytes = nullptr;
    if (SUCCEEDED(data->GetData(nullptr, &size, &bytes)) && size >= sizeof(char*)) {
      const char* name = nullptr;
      std::memcpy(&name, bytes, sizeof name);
      if (name) census->textures.emplace_back(name);
    }
  }
  const bool set = SameGuid(type, TID_D3DRMAnimationSet);
  IDirectXFileObject* child = nullptr;
  while (SUCCEEDED(data->GetNextObject(&child)) && child) {
    // References name objects written elsewhere, which are visited where they stand.
    IDirectXFileData* childData = nullptr;
    if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&childData))) && childData) {
      Visit(childData, census, set);
      childData->Release();
    }
    child->Release();
  }
}

}  // namespace

ModelCensus TakeCensus(const std::string& path) {
  ModelCensus census;
  IDirectXFile* file = nullptr;
  if (FAILED(DirectXFileCreate(&file))) return census;
  IDirectXFileEnumObject* objects = nullptr;
  if (SUCCEEDED(file->RegisterTemplates(const_cast<char*>(platform::kStandardXTemplates),
                                        platform::kStandardXTemplatesSize)) &&
      SUCCEEDED(file->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, &objects))) {
    census.read = true;
    IDirectXFileData* object = nullptr;
    while (SUCCEEDED(objects->GetNextDataObject(&object)) && object) {
      Visit(object, &census, false);
      object->Release();
    }
    objects->Release();
  }
  file->Release();
  return census;
}

}  // namespace datacheck
