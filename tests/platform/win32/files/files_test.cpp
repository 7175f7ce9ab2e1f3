// CreateFileA and the handle functions, and the lexical GetFullPathNameA.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/win32/files.h"
#include "tests/support/temp_folder.h"

namespace {

// Write, Read, Exists and root_, used below, are members of the base.
class FilesTest : public test_support::TempFolderTest {};

// Share mode, security, attributes and template are fixed; the tests vary only the name, access
// and disposition.
HANDLE Open(const char* name, DWORD access, DWORD disposition) {
  return CreateFileA(name, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(FilesTest, OpensExistingFilesThroughThePathMapping) {
  Write("Sound/hdr", "0123456789");
  // A leading dot, backslashes and different case still reach Sound/hdr through the path mapping.
  HANDLE h = Open(".\\SOUND\\HDR", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetFileSize(h, nullptr), 10u);

  char buf[16] = {};
  // got starts at 99, so the checks show that each call set it.
  DWORD got = 99;
  EXPECT_TRUE(ReadFile(h, buf, 4, &got, nullptr));
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_TRUE(ReadFile(h, buf, 16, &got, nullptr));  // stops at the end
  EXPECT_EQ(got, 6u);
  EXPECT_EQ(std::string(buf, 6), "456789");
  EXPECT_TRUE(ReadFile(h, buf, 16, &got, nullptr));  // at the end: TRUE with 0 bytes
  EXPECT_EQ(got, 0u);

  DWORD wrote = 99;
  EXPECT_FALSE(WriteFile(h, "x", 1, &wrote, nullptr));  // opened for reading only
  // The failed write still sets the count to 0.
  EXPECT_EQ(wrote, 0u);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));  // already closed
}

TEST_F(FilesTest, OpenFailures) {
  // A directory named like a texture file, so opening it by that name must fail instead of opening
  // the directory.
  std::filesystem::create_directories(root_ / "Textures" / "x.tga");
  struct Case {
    const char* name;
    DWORD access;
    DWORD disposition;
  };
  // The last case uses a disposition that is not one of the constants.
  const Case cases[] = {
      {"missing.bin", GENERIC_READ, OPEN_EXISTING},         // OPEN_EXISTING never creates
      {".\\textures\\x.tga", GENERIC_READ, OPEN_EXISTING},  // a directory
      {"Textures", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS},
      {"nofolder\\new.bin", GENERIC_WRITE, CREATE_ALWAYS},
      {"other.bin", GENERIC_READ, 99},
  };
  for (const Case& c : cases) EXPECT_EQ(Open(c.name, c.access, c.disposition), INVALID_HANDLE_VALUE) << c.name;
  EXPECT_EQ(Open(nullptr, GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  // Neither failed open created a file.
  EXPECT_FALSE(Exists("missing.bin"));
  EXPECT_FALSE(Exists("other.bin"));
}

TEST_F(FilesTest, CreateAlwaysEmptiesAndReusesTheDifferentlyCasedFile) {
  Write("Score.Top", "old contents");
  // CREATE_ALWAYS on a name differing only in case truncates the existing file instead of making a
  // second one.
  HANDLE h = Open(".\\score.top", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(h, nullptr), 0u);
  DWORD wrote = 0;
  EXPECT_TRUE(WriteFile(h, "abcdef", 6, &wrote, nullptr));
  EXPECT_EQ(wrote, 6u);

  // Seek in each of the three ways and read back.
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
  // FILE_CURRENT adds 1 to position 2, giving 3, where the byte is 'd' of "abcdef".
  EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_CURRENT), 3u);
  char c = 0;
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(h, &c, 1, &got, nullptr));
  EXPECT_EQ(c, 'd');
  // FILE_END with -1 on the 6-byte file gives 5.
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_END), 5u);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 5u);
  EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);  // before the start
  // 7 is none of FILE_BEGIN, FILE_CURRENT or FILE_END.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
  LONG high = 0;
  // When a high part is passed, it comes back as 0 for a small offset.
  EXPECT_EQ(SetFilePointer(h, 4, &high, FILE_BEGIN), 4u);
  EXPECT_EQ(high, 0);
  EXPECT_TRUE(CloseHandle(h));

  EXPECT_EQ(Read("Score.Top"), "abcdef");
  // No lower-case twin appeared beside Score.Top.
  EXPECT_FALSE(Exists("score.top"));
}

TEST_F(FilesTest, BadHandlesFailEverywhere) {
  // The third value is a small nonzero handle that names no open file, so every call must fail
  // with it as it does with null and INVALID_HANDLE_VALUE.
  const HANDLE bad[] = {nullptr, INVALID_HANDLE_VALUE,
                        reinterpret_cast<HANDLE>(static_cast<intptr_t>(STDOUT_FILENO) + 1)};
  for (HANDLE h : bad) {
    char buf[4];
    // n starts nonzero, so the check shows that the failed read reset it.
    DWORD n = 77;
    EXPECT_FALSE(ReadFile(h, buf, 4, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(WriteFile(h, buf, 4, &n, nullptr));
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(CloseHandle(h));
  }
}

TEST_F(FilesTest, FullPathNameIsLexical) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string here = cwd;
  struct Case {
    const char* name;
    std::string full;
    const char* filePart;  // null: none
  };
  // Backslashes become slashes, and . and .. are resolved without looking at the disk. A .. at the
  // root stays at the root, and a trailing separator leaves a trailing slash and no file part.
  const Case cases[] = {
      {"smoke.bmp", here + "/smoke.bmp", "smoke.bmp"},
      {".\\Textures\\smoke.bmp", here + "/Textures/smoke.bmp", "smoke.bmp"},
      {"no\\such\\..\\dir\\.\\x.tga", here + "/no/dir/x.tga", "x.tga"},
      {"/a/b/../c", "/a/c", "c"},
      {"\\a\\..\\..\\..\\b", "/b", "b"},
      {"folder\\", here + "/folder/", nullptr},
      {"/", "/", nullptr},
  };
  for (const Case& c : cases) {
    char buf[PATH_MAX + 64];
    // The # fill shows whether the result and its terminator were written.
    std::memset(buf, '#', sizeof buf);
    // part starts non-null, so a null result must have been set by the call.
    char* part = buf;
    const DWORD n = GetFullPathNameA(c.name, sizeof buf, buf, &part);
    // The return value is the length without the terminator.
    EXPECT_EQ(n, c.full.size()) << c.name;
    EXPECT_EQ(std::string(buf), c.full) << c.name;
    if (c.filePart)
      EXPECT_STREQ(part, c.filePart) << c.name;
    else
      EXPECT_EQ(part, nullptr) << c.name;
  }
}

TEST_F(FilesTest, FullPathNameReportsTheSizeNeeded) {
  const std::string full = "/x/name.txt";
  char buf[12];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(GetFullPathNameA("/x/name.txt", 11, buf, nullptr), 12u);  // no room for the terminator
  EXPECT_EQ(buf[0], '#');
  // A size of 0 with a null buffer only asks for the size needed: 11 characters plus the
  // terminator gives 12.
  EXPECT_EQ(GetFullPathNameA("/x/name.txt", 0, nullptr, nullptr), 12u);
  // With enough room, the return drops to 11, the length without the terminator.
  EXPECT_EQ(GetFullPathNameA("/x/name.txt", 12, buf, nullptr), 11u);
  EXPECT_STREQ(buf, "/x/name.txt");
  // Empty and null names fail with 0.
  EXPECT_EQ(GetFullPathNameA("", 12, buf, nullptr), 0u);
  EXPECT_EQ(GetFullPathNameA(nullptr, 12, buf, nullptr), 0u);
}

}  // namespace
