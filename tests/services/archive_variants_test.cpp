// The sample archive's variant walk: an entry claiming millions of variants, and one warning per damaged entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "services/ini_settings.h"
#include "services/sound/sample_archive.h"
#include "services/sound/sound_facade.h"
#include "services/sound/ysound.h"
#include "tests/services/test_support.h"

namespace {

using services_test::ArchiveEntryPlan;
using services_test::ArchiveSamplePlan;
using services_test::Bytes;
using services_test::ConstantPcm16;
using services_test::Peak;
using services_test::Pump;

// Each test writes an ini and the two archive files into its own scratch directory, and TearDown
// resets the sound facade so the next test starts from nothing.
class ArchiveVariants : public ::testing::Test {
 protected:
  void TearDown() override { SoundResetForTest(); }
  // Starts the facade on the archive, loads `name` and returns what it printed.
  std::string Load(const Bytes& hdr, const Bytes& rus, const char* name) {
    services_test::WriteText("korvash.ini", "[Game]\r\nmusic=0\r\n[Sound]\r\n");
    services_test::WriteFile("hdr", hdr);
    services_test::WriteFile("rus", rus);
    EXPECT_TRUE(IniSetFile("korvash.ini"));
    // Only what init, one pump and the load print to stderr is captured, so the returned text
    // holds exactly the warnings of that load.
    testing::internal::CaptureStderr();
    SoundInit();
    Pump(1);
    SoundLoadSample(name);
    return testing::internal::GetCapturedStderr();
  }
  // Counts non-overlapping occurrences rather than lines: each search resumes past the previous
  // match, so "aa" in "aaaa" counts 2.
  static size_t LinesNaming(const std::string& text, const std::string& what) {
    size_t lines = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++lines;
    return lines;
  }
  services_test::ScratchDir dir_;
};

TEST_F(ArchiveVariants, MillionsOfVariantsStopAtTheOffsetTableWithOneWarning) {
  // Four million variants from sample 0; the data file holds two samples.
  Bytes hdr, rus;
  // The entry asks for 4000000 variants from sample 0, but only samples 0 and 1 exist, so variants
  // 2 to 3999999, 3999998 of them, are damaged and reported together in one line.
  services_test::MakeArchive({{"limon", 0, 4000000}},
                             {{22050, 16, ConstantPcm16(1, 2205, 4000)}, {22050, 16, ConstantPcm16(1, 2205, 5000)}},
                             &hdr, &rus);
  const std::string message = Load(hdr, rus, "limon");
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_EQ(LinesNaming(message, "sample \"limon\""), 1u) << message;
  EXPECT_NE(message.find("variant 2 of sample \"limon\" is damaged"), std::string::npos) << message;
  EXPECT_NE(message.find("3999998 of 4000000 variants are damaged"), std::string::npos) << message;
  EXPECT_EQ(SoundPlay("limon", 0, 0), DS_OK);
  // A peak near 4000 / 32768, about 0.122, matches the 4000-amplitude sample rather than the 5000
  // one.
  EXPECT_NEAR(Peak(Pump(100)), 4000 / 32768.0f, 0.005f);
}

TEST_F(ArchiveVariants, AnEntryPastTheTableFailsWithOneWarning) {
  Bytes hdr, rus;
  // An entry starting at sample 3000000 puts its first offset entry outside the file, so the load
  // fails and nothing can play.
  services_test::MakeArchive({{"shot", 3000000, 4000000}}, {{22050, 16, ConstantPcm16(1, 100, 4000)}}, &hdr, &rus);
  const std::string message = Load(hdr, rus, "shot");
  EXPECT_EQ(LinesNaming(message, "sample \"shot\" is damaged"), 1u) << message;
  EXPECT_NE(message.find("variant 0 of sample \"shot\" is damaged: its offset entry lies outside the sample file"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("Cannot load shot"), std::string::npos) << message;
  EXPECT_EQ(SoundPlay("shot", 0, 0), kSoundNoBuffer);
}

TEST_F(ArchiveVariants, DifferentProblemsOfOneEntryShareOneWarning) {
  std::vector<ArchiveSamplePlan> samples(6, {22050, 16, ConstantPcm16(1, 100, 3000)});
  // Variants 1 and 2 share one problem and variant 4 has another; the message names the first
  // variant with each problem, 1 and 4, and counts all three.
  samples[1].bits = 12;
  samples[2].bits = 12;
  samples[4].rate = 5;
  Bytes hdr, rus;
  services_test::MakeArchive({{"pena", 0, 6}}, samples, &hdr, &rus);
  const std::string message = Load(hdr, rus, "pena");
  EXPECT_EQ(LinesNaming(message, "\"pena\""), 1u) << message;
  EXPECT_NE(message.find("variant 1 of sample \"pena\" is damaged: its sample size is not 8 or 16 bits; variant 4: "
                         "its rate is outside 100 to 100000 samples per second; 3 of 6 variants are damaged"),
            std::string::npos)
      << message;
  // Three good variants remain, so the sample still loads and plays.
  EXPECT_EQ(SoundPlay("pena", 0, 0), DS_OK);
}

TEST(VariantDamageTest, SaysNothingWhenNothingWasDamaged) {
  EXPECT_EQ(VariantDamage("a", 3).Message(), "");
  VariantDamage one("a", 3);
  one.Add(2, "broken");
  // A single damaged variant gets its line without any "of 3 variants" count.
  EXPECT_EQ(one.Message(), "Sound: variant 2 of sample \"a\" is damaged: broken\n");
}

}  // namespace
