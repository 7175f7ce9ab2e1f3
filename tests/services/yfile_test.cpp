// YFile: opening by UTF-8 name with the flags, reading, writing, seeking and the size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/yfile.h"
#include "tests/services/test_support.h"

namespace {

using services_test::ScratchDir;
using services_test::WriteText;

class YFileTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
};

TEST_F(YFileTest, OpenFlagsDecideCreationAndWriting) {
  YFile file;
  EXPECT_FALSE(file.Open("missing.bin", 0));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Open("missing.bin", YFile::kReadWrite));
  ASSERT_TRUE(file.Open("new.bin", YFile::kReadWrite | YFile::kCreate));
  EXPECT_EQ(file.Write("hello", 5), 5u);
  file.Close();
  EXPECT_FALSE(file.IsOpen());

  ASSERT_TRUE(file.Open("new.bin", 0));
  EXPECT_EQ(file.Write("x", 1), 0u);  // read-only
  char text[8] = {};
  EXPECT_EQ(file.Read(text, sizeof text), 5u);
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ(file.Read(text, sizeof text), 0u);  // at the end
  file.Close();

  // Creating again empties the file.
  ASSERT_TRUE(file.Open("new.bin", YFile::kReadWrite | YFile::kCreate));
  EXPECT_EQ(file.GetSize(), 0u);
}

TEST_F(YFileTest, SeekTellAndSize) {
  WriteText("data.bin", "0123456789");
  YFile file;
  ASSERT_TRUE(file.Open("data.bin", 0));
  EXPECT_EQ(file.GetSize(), 10u);
  EXPECT_EQ(file.Seek(0, 2), 10u);
  EXPECT_EQ(file.Seek(4, 0), 4u);
  EXPECT_EQ(file.Seek(-1, 1), 3u);
  EXPECT_EQ(file.Tell(), 3u);
  char c = 0;
  EXPECT_EQ(file.Read(&c, 1), 1u);
  EXPECT_EQ(c, '3');
  EXPECT_EQ(file.Seek(-20, 1), 0xFFFFFFFFu);
  EXPECT_EQ(file.Seek(0, 7), 0xFFFFFFFFu);
}

TEST_F(YFileTest, NamesAreUtf8AndMustFitTheNameBuffer) {
  WriteText("mus\xC3\xAD.ogg", "x");
  YFile file;
  EXPECT_TRUE(file.Open("mus\xC3\xAD.ogg", 0));
  // Invalid UTF-8 and characters beyond U+FFFF fail instead of being cut.
  EXPECT_FALSE(file.Open("mus\xC3.ogg", 0));
  EXPECT_FALSE(file.Open("\xF0\x90\x80\xAF", 0));
  EXPECT_FALSE(file.IsOpen());

  // A name of 255 bytes and its terminator fit; one of 256 bytes fails even
  // though the file exists.
  const std::string folder(200, 'd');
  std::filesystem::create_directory(folder);
  const std::string fits = folder + "/" + std::string(54, 'f');
  const std::string tooLong = folder + "/" + std::string(55, 'f');
  WriteText(fits, "x");
  WriteText(tooLong, "x");
  ASSERT_EQ(fits.size(), 255u);
  EXPECT_TRUE(file.Open(fits.c_str(), 0));
  EXPECT_FALSE(file.Open(tooLong.c_str(), 0));
}

size_t OpenDescriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST_F(YFileTest, NoDescriptorOutlivesItsFile) {
  WriteText("one", "1");
  WriteText("two", "2");
  const size_t before = OpenDescriptors();
  {
    YFile file;
    ASSERT_TRUE(file.Open("one", 0));
    EXPECT_EQ(OpenDescriptors(), before + 1);
  }
  EXPECT_EQ(OpenDescriptors(), before) << "a destroyed YFile closes its file";
  {
    YFile file;
    ASSERT_TRUE(file.Open("one", 0));
    ASSERT_TRUE(file.Open("two", 0));
    EXPECT_EQ(OpenDescriptors(), before + 1) << "opening again closes the old file first";
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, '2');
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(YFileClosed, OperationsOnAClosedFileFail) {
  YFile file;
  char c;
  EXPECT_EQ(file.Read(&c, 1), 0u);
  EXPECT_EQ(file.Write("x", 1), 0u);
  EXPECT_EQ(file.Seek(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(file.GetSize(), 0xFFFFFFFFu);
}

}  // namespace
