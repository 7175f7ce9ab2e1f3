// The sample archive reader, checking every count, name, index, offset and format it reads.
#include "services/sound/sample_archive.h"

#include <cstring>

namespace {

constexpr size_t kNameBytes = 64;
constexpr size_t kEntryHeaderBytes = 68;

int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

uint32_t ToU32(const uint8_t* p) { return static_cast<uint32_t>(ReadI32(p)); }

}  // namespace

IndexLookup FindArchiveEntry(const uint8_t* index, size_t size, const std::string& key, ArchiveEntry* entry) {
  if (!index || size < 4) return IndexLookup::kDamaged;
  const int64_t count = ReadI32(index);
  if (count < 0) return IndexLookup::kDamaged;
  uint64_t at = 4;
  for (int64_t i = 0; i < count; ++i) {
    if (at + kEntryHeaderBytes > size) return IndexLookup::kDamaged;
    const uint8_t* e = index + at;
    const int64_t variants = ReadI32(e + kNameBytes);
    if (variants < 1) return IndexLookup::kDamaged;
    const uint64_t entryBytes = kEntryHeaderBytes + 4 * static_cast<uint64_t>(variants);
    if (at + entryBytes > size) return IndexLookup::kDamaged;
    const void* nul = std::memchr(e, 0, kNameBytes);
    if (nul) {
      const size_t nameLength = static_cast<size_t>(static_cast<const uint8_t*>(nul) - e);
      if (nameLength == key.size() && std::memcmp(e, key.data(), nameLength) == 0) {
        entry->firstSample = ReadI32(e + kEntryHeaderBytes);
        entry->variantCount = variants;
        return IndexLookup::kFound;
      }
    }
    at += entryBytes;
  }
  return IndexLookup::kNotFound;
}

bool LocateArchiveSample(const ArchiveReader& read, uint64_t archiveSize, int64_t number, ArchiveSample* sample,
                         std::string* problem) {
  if (number < 0 || 4 + 4 * static_cast<uint64_t>(number) + 8 > archiveSize) {
    *problem = "its offset entry lies outside the sample file";
    return false;
  }
  uint8_t words[8];
  if (!read(4 + 4 * static_cast<uint64_t>(number), words, sizeof words)) {
    *problem = "its offset entry cannot be read";
    return false;
  }
  const uint64_t start = ToU32(words);
  const uint64_t end = ToU32(words + 4);
  if (start + 12 > end || end > archiveSize) {
    *problem = "its offsets lie outside the sample file";
    return false;
  }
  uint8_t header[12];
  if (!read(start, header, sizeof header)) {
    *problem = "its header cannot be read";
    return false;
  }
  const int64_t rate = ReadI32(header);
  const int64_t bits = ReadI32(header + 4);
  if (bits != 8 && bits != 16) {
    *problem = "its sample size is not 8 or 16 bits";
    return false;
  }
  if (rate < 100 || rate > 100000) {
    *problem = "its rate is outside 100 to 100000 samples per second";
    return false;
  }
  const uint64_t bytes = end - start - 12;
  if (bytes % static_cast<uint64_t>(bits / 8) != 0) {
    *problem = "its data is not whole samples";
    return false;
  }
  sample->dataOffset = static_cast<uint32_t>(start + 12);
  sample->dataBytes = static_cast<uint32_t>(bytes);
  sample->rate = static_cast<int>(rate);
  sample->bits = static_cast<int>(bits);
  return true;
}

void VariantDamage::Add(int64_t variant, const std::string& problem, int64_t count) {
  damaged_ += count;
  for (const auto& first : firsts_)
    if (first.second == problem) return;
  firsts_.emplace_back(variant, problem);
}

std::string VariantDamage::Message() const {
  if (damaged_ == 0) return {};
  std::string text;
  for (const auto& [variant, problem] : firsts_) {
    text += text.empty() ? "Sound: variant " + std::to_string(variant) + " of sample \"" + key_ + "\" is damaged: "
                         : "; variant " + std::to_string(variant) + ": ";
    text += problem;
  }
  if (damaged_ > 1)
    text += "; " + std::to_string(damaged_) + " of " + std::to_string(variants_) + " variants are damaged";
  return text + "\n";
}

std::string ArchiveKeyOf(const std::string& name) {
  for (size_t i = 0; i + 1 < name.size(); ++i)
    if (name[i] == '_' && name[i + 1] == 'd') return name.substr(0, i);
  return name;
}
