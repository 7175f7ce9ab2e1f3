// The resource table: entries keyed by type and name, each a block of bytes that lives until the program ends.
#include "platform/win32/module_resources.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A resource name or type: a number, or an upper-cased string.
struct ResourceId {
  bool isNumber = false;
  WORD number = 0;
  std::string text;

  static ResourceId From(LPCSTR value) {
    ResourceId id;
    if (IS_INTRESOURCE(value)) {
      id.isNumber = true;
      id.number = static_cast<WORD>(reinterpret_cast<uintptr_t>(value));
      return id;
    }
    // "#123" names the number 123, as resource scripts allow.
    if (value[0] == '#' && value[1]) {
      unsigned long n = 0;
      bool digits = true;
      for (const char* p = value + 1; *p && digits; ++p) {
        if (*p < '0' || *p > '9')
          digits = false;
        else
          n = n * 10 + static_cast<unsigned long>(*p - '0');
      }
      if (digits && n <= 0xFFFF) {
        id.isNumber = true;
        id.number = static_cast<WORD>(n);
        return id;
      }
    }
    for (const char* p = value; *p; ++p) id.text += (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 'a' + 'A') : *p;
    return id;
  }

  bool operator==(const ResourceId& other) const {
    return isNumber == other.isNumber && (isNumber ? number == other.number : text == other.text);
  }
};

struct Resource {
  ResourceId name;
  ResourceId type;
  std::vector<uint8_t> bytes;
};

std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}

// A list, so that entries never move once their handles are out.
std::list<Resource>& Table() {
  static auto* table = new std::list<Resource>();
  return *table;
}

}  // namespace

HRSRC FindResourceA(HMODULE /*module*/, LPCSTR name, LPCSTR type) {
  if (!name || !type) return nullptr;
  const ResourceId wantedName = ResourceId::From(name);
  const ResourceId wantedType = ResourceId::From(type);
  std::lock_guard<std::mutex> lock(TableMutex());
  for (Resource& resource : Table())
    if (resource.name == wantedName && resource.type == wantedType) return &resource;
  return nullptr;
}

HGLOBAL LoadResource(HMODULE /*module*/, HRSRC resource) { return resource; }

DWORD SizeofResource(HMODULE /*module*/, HRSRC resource) {
  if (!resource) return 0;
  return static_cast<DWORD>(static_cast<Resource*>(resource)->bytes.size());
}

LPVOID LockResource(HGLOBAL data) {
  if (!data) return nullptr;
  return static_cast<Resource*>(data)->bytes.data();
}

namespace platform {

void AddResource(LPCSTR name, LPCSTR type, const void* data, size_t size) {
  if (!name || !type) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> copy(bytes, bytes + (bytes ? size : 0));
  Resource entry{ResourceId::From(name), ResourceId::From(type), {}};
  std::lock_guard<std::mutex> lock(TableMutex());
  for (Resource& resource : Table()) {
    if (resource.name == entry.name && resource.type == entry.type) {
      // Replacing in place keeps handles valid; the old bytes are dropped.
      resource.bytes = std::move(copy);
      return;
    }
  }
  entry.bytes = std::move(copy);
  Table().push_back(std::move(entry));
}

}  // namespace platform
