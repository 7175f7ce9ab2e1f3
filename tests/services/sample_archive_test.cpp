// The sample archive reader: finding index entries, locating samples in the data file, and sample keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/sound/sample_archive.h"
#include "tests/services/test_support.h"

namespace {

using services_test::Bytes;
using services_test::PutU32;

// Builds one index entry. The name field is 64 bytes, padded with 0 or, when unterminated, with
// 'n'. The variant count follows, then up to four sample numbers counting up from first, and none
// for a negative count.
Bytes Entry(const std::string& name, int32_t variants, int32_t first, bool terminated = true) {
  Bytes e(64, terminated ? 0 : 'n');
  std::memcpy(e.data(), name.data(), std::min<size_t>(name.size(), 64));
  PutU32(e, static_cast<uint32_t>(variants));
  for (int32_t k = 0; k < std::max(variants, 0) && k < 4; ++k) PutU32(e, static_cast<uint32_t>(first + k));
  return e;
}

// The count word is written as given, even when it disagrees with the entries, so damaged indexes
// can be built.
Bytes Index(int32_t count, std::initializer_list<Bytes> entries) {
  Bytes out;
  PutU32(out, static_cast<uint32_t>(count));
  for (const Bytes& e : entries) out.insert(out.end(), e.begin(), e.end());
  return out;
}

// Drops the last bytes to simulate a file that ends early.
Bytes Cut(Bytes b, size_t bytes) {
  b.resize(b.size() - bytes);
  return b;
}

struct IndexCase {
  const char* what;
  Bytes index;
  IndexLookup expected;
  int64_t firstSample;
  int64_t variants;
};

TEST(FindArchiveEntry, FindsTheFirstMatchAndStopsAtDamage) {
  // The first exact, case-sensitive match wins. An unterminated name is skipped, not treated as
  // damage. A bad count, fewer than one variant, sizes past the data or a short index give
  // kDamaged.
  const IndexCase cases[] = {
      {"second entry", Index(2, {Entry("shot", 1, 0), Entry("limon", 3, 5)}), IndexLookup::kFound, 5, 3},
      {"first match wins", Index(2, {Entry("limon", 1, 1), Entry("limon", 1, 2)}), IndexLookup::kFound, 1, 1},
      {"case matters", Index(1, {Entry("LIMON", 1, 0)}), IndexLookup::kNotFound, 0, 0},
      {"prefix is no match", Index(1, {Entry("limonade", 1, 0)}), IndexLookup::kNotFound, 0, 0},
      {"no entries", Index(0, {}), IndexLookup::kNotFound, 0, 0},
      {"name without terminator is skipped", Index(2, {Entry("x", 1, 0, false), Entry("limon", 1, 9)}),
       IndexLookup::kFound, 9, 1},
      {"negative count", Index(-1, {Entry("limon", 1, 0)}), IndexLookup::kDamaged, 0, 0},
      {"count beyond the file", Index(3, {Entry("a", 1, 0)}), IndexLookup::kDamaged, 0, 0},
      {"no variants", Index(2, {Entry("a", 0, 0), Entry("limon", 1, 0)}), IndexLookup::kDamaged, 0, 0},
      {"negative variants", Index(2, {Entry("a", -5, 0), Entry("limon", 1, 0)}), IndexLookup::kDamaged, 0, 0},
      {"variants beyond the file", Index(1, {Entry("limon", 1000000, 0)}), IndexLookup::kDamaged, 0, 0},
      {"cut inside an entry", Cut(Index(1, {Entry("limon", 1, 0)}), 1), IndexLookup::kDamaged, 0, 0},
      {"shorter than the count", Bytes{1, 0}, IndexLookup::kDamaged, 0, 0},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveEntry entry;
    // Each case looks up the same name, "limon".
    EXPECT_EQ(FindArchiveEntry(c.index.data(), c.index.size(), "limon", &entry), c.expected);
    if (c.expected == IndexLookup::kFound) {
      EXPECT_EQ(entry.firstSample, c.firstSample);
      EXPECT_EQ(entry.variantCount, c.variants);
    }
  }
}

// A data file of one sample with the given offsets and header.
Bytes Data(uint32_t start, uint32_t end, int32_t rate, int32_t bits, size_t dataBytes) {
  // Word 0 is 0, words 1 and 2 hold the sample's start and end offsets, and the header at 12 holds
  // rate, bits and a 0. The data follows at 24.
  Bytes out;
  PutU32(out, 0);
  PutU32(out, start);
  PutU32(out, end);
  PutU32(out, static_cast<uint32_t>(rate));
  PutU32(out, static_cast<uint32_t>(bits));
  PutU32(out, 0);
  out.resize(out.size() + dataBytes, 0x11);
  return out;
}

struct SampleCase {
  const char* what;
  Bytes data;
  int64_t number;
  bool ok;
};

TEST(LocateArchiveSample, ChecksOffsetsFormatAndSize) {
  // A sample's header starts at 12 and its data at 24.
  const SampleCase cases[] = {
      {"good", Data(12, 24 + 100, 22050, 16, 100), 0, true},
      {"8-bit odd size", Data(12, 24 + 7, 11025, 8, 7), 0, true},
      {"negative number", Data(12, 124, 22050, 16, 100), -1, false},
      {"offset words outside", Data(12, 124, 22050, 16, 100), 100, false},
      {"offset words partly outside", Data(12, 124, 22050, 16, 100), 6, false},
      {"end before header", Data(12, 20, 22050, 16, 100), 0, false},
      {"end before start", Data(60, 12, 22050, 16, 100), 0, false},
      {"end past the file", Data(12, 1000, 22050, 16, 100), 0, false},
      {"start past the file", Data(0xFFFFFFF0u, 0xFFFFFFFFu, 22050, 16, 100), 0, false},
      {"12 bits", Data(12, 124, 22050, 12, 100), 0, false},
      {"0 bits", Data(12, 124, 22050, 0, 100), 0, false},
      {"rate 0", Data(12, 124, 0, 16, 100), 0, false},
      {"rate 99", Data(12, 124, 99, 16, 100), 0, false},
      {"rate too high", Data(12, 124, 100001, 16, 100), 0, false},
      {"negative rate", Data(12, 124, -22050, 16, 100), 0, false},
      {"half a 16-bit sample", Data(12, 24 + 99, 22050, 16, 99), 0, false},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes& data = c.data;
    // Checking offset against the size first means size - offset cannot wrap, so offset + count
    // past the end is refused without overflow.
    const ArchiveReader read = [&data](uint64_t offset, void* destination, uint32_t count) {
      if (offset > data.size() || count > data.size() - offset) return false;
      std::memcpy(destination, data.data() + offset, count);
      return true;
    };
    ArchiveSample sample;
    std::string problem;
    EXPECT_EQ(LocateArchiveSample(read, data.size(), c.number, &sample, &problem), c.ok);
    if (c.ok) {
      // An accepted sample's data starts at 24 and runs to the end of the file.
      EXPECT_EQ(sample.dataOffset, 24u);
      EXPECT_EQ(sample.dataBytes, data.size() - 24);
    } else {
      // Every rejection also explains itself in problem.
      EXPECT_FALSE(problem.empty());
    }
  }
}

TEST(ArchiveKeyOf, CutsAtTheFirstUnderscoreBeforeALowerCaseD) {
  // Cuts at the first "_d", whatever follows it. Underscores before other letters and an
  // upper-case "_D" stay, and "_d" alone leaves an empty key.
  const std::pair<std::string, std::string> cases[] = {
      {"shotlimon_d3", "shotlimon"},
      {"shotlimon", "shotlimon"},
      {"pes_limon", "pes_limon"},
      {"pes_limon_d1", "pes_limon"},
      {"shotpulemet_d\x01", "shotpulemet"},
      {"a_D1", "a_D1"},
      {"x_", "x_"},
      {"_d", ""},
      {"dis_limon_d1", "dis_limon"},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(ArchiveKeyOf(name), key) << name;
}

}  // namespace
