#include "assets/aligned_alloc16.h"

#include <cstdint>
#include <cstdlib>

void* AlignedNew16(size_t size) {
  if (size > SIZE_MAX - 16) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + 16));
  if (!block) return nullptr;
  const unsigned shift = 16 - unsigned(reinterpret_cast<uintptr_t>(block) % 16);
  unsigned char* p = block + shift;
  p[-1] = static_cast<unsigned char>(shift);
  return p;
}

void AlignedDelete16(void* p) {
  if (!p) return;
  auto* bytes = static_cast<unsigned char*>(p);
  std::free(bytes - bytes[-1]);
}
