// Fuzzes the sample archive reader: the input is a 4-byte index length, the index "hdr", then the data file "rus".
#include <cstring>
#include <string>
#include <vector>

#include "services/sound/sample_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t hdrSize = 0;
  std::memcpy(&hdrSize, data, 4);
  data += 4;
  size -= 4;
  if (hdrSize > size) hdrSize = static_cast<uint32_t>(size);
  const std::vector<uint8_t> hdr(data, data + hdrSize);
  const std::vector<uint8_t> rus(data + hdrSize, data + size);

  const ArchiveReader read = [&rus](uint64_t offset, void* destination, uint32_t count) {
    if (offset > rus.size() || count > rus.size() - offset) return false;
    std::memcpy(destination, rus.data() + offset, count);
    return true;
  };
  std::vector<std::string> keys = {"shot", "limon", "train", "", "shotpulemet"};
  // The first entry's name as the index spells it, so matches happen.
  if (hdr.size() >= 68)
    keys.emplace_back(reinterpret_cast<const char*>(hdr.data() + 4),
                      strnlen(reinterpret_cast<const char*>(hdr.data() + 4), 64));
  for (const std::string& name : keys) {
    ArchiveEntry entry;
    if (FindArchiveEntry(hdr.data(), hdr.size(), ArchiveKeyOf(name), &entry) != IndexLookup::kFound) continue;
    if (entry.variantCount < 1) __builtin_trap();
    for (int64_t k = 0; k < entry.variantCount && k < 64; ++k) {
      ArchiveSample sample;
      std::string problem;
      if (!LocateArchiveSample(read, rus.size(), entry.firstSample + k, &sample, &problem)) continue;
      // Whatever is accepted lies inside the data file.
      if (static_cast<uint64_t>(sample.dataOffset) + sample.dataBytes > rus.size()) __builtin_trap();
      if (sample.bits != 8 && sample.bits != 16) __builtin_trap();
    }
  }
  return 0;
}
