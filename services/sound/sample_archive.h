// Reading the sample archive: the index "hdr" (named entries) and the data file "rus" (offset table and mono PCM
// samples).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// One entry of the index: its first archive sample number and how many
// variants (consecutive archive samples) it has.
struct ArchiveEntry {
  int64_t firstSample = 0;
  int64_t variantCount = 0;
};

enum class IndexLookup {
  kFound,
  kNotFound,  // the index was read to its end without a match
  kDamaged,   // an entry before a match runs past the index or has no variants
};

// Finds the first index entry whose name is exactly `key`. Entries must lie
// wholly inside the index and have at least one variant; a name needs its
// terminating zero within its 64 bytes (one without never matches).
IndexLookup FindArchiveEntry(const uint8_t* index, size_t size, const std::string& key, ArchiveEntry* entry);

// Where one archive sample's PCM data lies in "rus", and its format.
struct ArchiveSample {
  uint32_t dataOffset = 0;
  uint32_t dataBytes = 0;
  int rate = 0;
  int bits = 0;
};

// Reads `count` bytes at `offset` of "rus" into `destination`; false when
// they cannot all be read.
using ArchiveReader = std::function<bool(uint64_t offset, void* destination, uint32_t count)>;

// Locates archive sample `number` in a "rus" of `archiveSize` bytes. The
// offset words must lie inside the file, the sample inside the file after
// its 12-byte header (start + 12 <= end <= size), bits 8 or 16, the rate
// 100 to 100 000 and the data whole frames. On failure `problem` says why.
bool LocateArchiveSample(const ArchiveReader& read, uint64_t archiveSize, int64_t number, ArchiveSample* sample,
                         std::string* problem);

// Gathers the damaged variants of one entry into a single warning: the first
// variant with each distinct problem, and how many variants are damaged.
class VariantDamage {
 public:
  VariantDamage(std::string key, int64_t variants) : key_(std::move(key)), variants_(variants) {}
  // Variants from `variant` on (`count` of them) have `problem`.
  void Add(int64_t variant, const std::string& problem, int64_t count = 1);
  // The warning line, ending in a newline; empty when nothing was damaged.
  std::string Message() const;

 private:
  std::string key_;
  int64_t variants_ = 0;
  int64_t damaged_ = 0;
  std::vector<std::pair<int64_t, std::string>> firsts_;  // in the order first seen
};

// The archive key of a sample name: the name up to the first underscore that
// is followed by a lower-case 'd' ("shot_d3" and "shot" share "shot").
std::string ArchiveKeyOf(const std::string& name);
