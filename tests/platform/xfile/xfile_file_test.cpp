// The .x file library object: template registration, files opened by path, failure messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/xfile/dxfile.h"
#include "tests/platform/xfile/xfile_fixtures.h"
#include "tests/support/temp_folder.h"

using namespace xfile_test;

namespace {

// Each test gets its own scratch folder and a fresh IDirectXFile, so templates registered in one
// test do not reach another.
class XFileFile : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<test_support::TempFolder>("xfile_test");
    dir_ = scratch_->str();
    // An ASSERT in SetUp stops the test before any body code touches a null file_.
    ASSERT_EQ(DirectXFileCreate(&file_), DXFILE_OK);
  }
  void TearDown() override {
    // The library object is released before the scratch folder is removed.
    if (file_) file_->Release();
    scratch_.reset();
  }
  // Creates any missing parent folders, writes the bytes in binary mode and returns the full path;
  // the temporary stream closes at the end of its statement, so the file is complete on return.
  std::string Write(const std::string& relative, const Bytes& bytes) {
    const std::string path = dir_ + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  }
  HRESULT Open(const std::string& path, IDirectXFileEnumObject** e) {
    // CreateEnumObject takes a non-const char pointer, hence the cast.
    return file_->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, e);
  }

  std::string dir_;
  std::unique_ptr<test_support::TempFolder> scratch_;
  // Null until SetUp succeeds, which is what the check in TearDown relies on.
  IDirectXFile* file_ = nullptr;
};

}  // namespace

TEST_F(XFileFile, OpensAFileThroughThePathMapping) {
  Write("Meshes/scene.x", FromString(kSceneText));
  IDirectXFileEnumObject* e = nullptr;
  // The game writes backslashes and whatever case it likes.
  ASSERT_EQ(Open(dir_ + "\\MESHES\\Scene.X", &e), DXFILE_OK);
  IDirectXFileEnumObject* reference = nullptr;
  ASSERT_EQ(Parse(FromString(kSceneText), &reference), S_OK);
  // The file opened by path must give the same dump as an in-memory parse with the standard
  // templates.
  EXPECT_EQ(Dump(e), Dump(reference));
  e->Release();
  reference->Release();
}

TEST_F(XFileFile, RegisteringTheStandardTemplatesAgainIsAccepted) {
  EXPECT_EQ(
      file_->RegisterTemplates(const_cast<char*>(platform::kStandardXTemplates), platform::kStandardXTemplatesSize),
      DXFILE_OK);
  // The same templates in the binary encoding, too.
  const Bytes binary = TextToBinary(FromString(platform::kStandardXTemplates), false);
  // The binary form of the same template block must be accepted as well.
  EXPECT_EQ(file_->RegisterTemplates(const_cast<uint8_t*>(binary.data()), DWORD(binary.size())), DXFILE_OK);
  IDirectXFileEnumObject* e = nullptr;
  ASSERT_EQ(Open(Write("a.x", FromString(kSceneText)), &e), DXFILE_OK);
  e->Release();
}

TEST_F(XFileFile, RegisteredTemplatesServeLaterFilesButAFilesOwnDoNot) {
  const std::string declares =
      "xof 0303txt 0032\ntemplate Extra { <01010101-0202-0303-0404-050505050505> DWORD a; }\nExtra { 5; }\n";
  const std::string uses = "xof 0303txt 0032\nExtra { 5; }\n";
  IDirectXFileEnumObject* e = nullptr;
  ASSERT_EQ(Open(Write("declares.x", FromString(declares)), &e), DXFILE_OK);
  e->Release();
  ::testing::internal::CaptureStderr();
  // A second file using Extra without declaring it fails, so templates met inside a file are not
  // kept by file_; stderr is captured to keep the error line out of the test log.
  EXPECT_EQ(Open(Write("uses.x", FromString(uses)), &e), DXFILEERR_NOTEMPLATE);
  ::testing::internal::GetCapturedStderr();
  const std::string block = "xof 0303txt 0032\ntemplate Extra { <01010101-0202-0303-0404-050505050505> DWORD a; }\n";
  // Once registered on file_, Extra serves the file that failed before.
  ASSERT_EQ(file_->RegisterTemplates(const_cast<char*>(block.data()), DWORD(block.size())), DXFILE_OK);
  ASSERT_EQ(Open(dir_ + "/uses.x", &e), DXFILE_OK);
  e->Release();
}

TEST_F(XFileFile, FailuresGiveACodeAndOneLineNamingTheFile) {
  // A directory with a .x name, which must be refused like a missing file.
  std::filesystem::create_directories(dir_ + "/folder.x");
  // Three vertices are declared but only one is given, so the parse fails.
  const std::string broken = Write("broken.x", FromString("xof 0303txt 0032\nMesh { 3; 0.0;0.0;0.0;; }\n"));
  const struct {
    const char* what;
    std::string path;
    HRESULT code;
    const char* says;
  } cases[] = {
      {"missing file", dir_ + "/missing.x", DXFILEERR_FILENOTFOUND, "missing.x"},
      {"a directory", dir_ + "/folder.x", DXFILEERR_FILENOTFOUND, "folder.x"},
      {"broken file", broken, DXFILEERR_PARSEERROR, "broken.x"},
      {"not a .x file", Write("text.x", FromString("hello")), DXFILEERR_BADFILETYPE, "text.x"},
  };
  for (const auto& c : cases) {
    // A non-null starting value, so the null check below proves that Open wrote the out pointer.
    IDirectXFileEnumObject* e = reinterpret_cast<IDirectXFileEnumObject*>(1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Open(c.path, &e), c.code) << c.what;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(e, nullptr) << c.what;
    EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
    // Exactly one newline and it is the last character, so the message is a single line.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << c.what << ": " << said;
  }
}

TEST_F(XFileFile, RefusesWhatIsNotBuilt) {
  IDirectXFileEnumObject* e = nullptr;
  const std::string path = Write("a.x", FromString(kSceneText));
  // Load option 1 and a null name are both refused with DXFILEERR_BADVALUE.
  EXPECT_EQ(file_->CreateEnumObject(const_cast<char*>(path.c_str()), 1, &e), DXFILEERR_BADVALUE);
  EXPECT_EQ(file_->CreateEnumObject(nullptr, DXFILELOAD_FROMFILE, &e), DXFILEERR_BADVALUE);
  ASSERT_EQ(Open(path, &e), DXFILE_OK);
  IDirectXFileData* header = nullptr;
  ASSERT_EQ(e->GetNextDataObject(&header), DXFILE_OK);
  DWORD size = 0;
  void* data = nullptr;
  // Asking for Header's data by member name must fail rather than return the whole object.
  EXPECT_LT(header->GetData("major", &size, &data), 0);
  header->Release();
  e->Release();
  ::testing::internal::CaptureStderr();
  const std::string withData = "xof 0303txt 0032\nHeader { 1; 0; 1; }\n";
  // A template block that also holds a data object is refused.
  EXPECT_LT(file_->RegisterTemplates(const_cast<char*>(withData.data()), DWORD(withData.size())), 0);
  ::testing::internal::GetCapturedStderr();
}

// A file loaded twice in a row is parsed once; what is handed out must still
// be what the file holds now, read with the templates of the object asked.
TEST_F(XFileFile, ASecondLoadOfAFileSeesItAsItIsNow) {
  const std::string path = Write("scene.x", FromString(kSceneText));
  IDirectXFileEnumObject* expected = nullptr;
  ASSERT_EQ(Parse(FromString(kSceneText), &expected), S_OK);
  const std::string scene = Dump(expected);
  expected->Release();
  // Swallows the error line and turns a failure into the text "error <code>", so results and
  // failures compare as plain strings.
  auto dumpOf = [&](IDirectXFile* file) {
    IDirectXFileEnumObject* e = nullptr;
    ::testing::internal::CaptureStderr();
    const HRESULT hr = file->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, &e);
    ::testing::internal::GetCapturedStderr();
    if (hr != DXFILE_OK) return "error " + std::to_string(hr);
    std::string dump = Dump(e);
    e->Release();
    return dump;
  };
  // A second library object that loads the same path.
  IDirectXFile* other = nullptr;
  ASSERT_EQ(DirectXFileCreate(&other), DXFILE_OK);
  EXPECT_EQ(dumpOf(file_), scene);
  EXPECT_EQ(dumpOf(other), scene);

  // Changed in place to text of the same length, with its modification time put back.
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  std::string changed = kSceneText;
  const size_t translation = changed.find("30.0, 1.0;;");
  ASSERT_NE(translation, std::string::npos);
  // "30.0" becomes "31.0", four characters for four, so the file keeps its size.
  changed.replace(translation, 4, "31.0");
  Write("scene.x", FromString(changed));
  // utimensat takes access time first and modification time second, so both are put back as they
  // were.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  IDirectXFileEnumObject* changedReference = nullptr;
  ASSERT_EQ(Parse(FromString(changed), &changedReference), S_OK);
  const std::string changedScene = Dump(changedReference);
  changedReference->Release();
  // Guards that the edit really changes the dump, or the check below would prove nothing.
  ASSERT_NE(changedScene, scene);
  EXPECT_EQ(dumpOf(file_), changedScene);

  // Replaced by another file under the same name.
  const std::string replacement = Write("replacement.x", FromString(kSceneText));
  // The rename swaps a new file with the original text in under the same path.
  ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
  EXPECT_EQ(dumpOf(other), scene);

  // Broken: an error, not the document read before.
  Write("scene.x", FromString("xof 0303txt 0032\nMesh { 3; 0.0;0.0;0.0;; }\n"));
  // The broken file must give its own parse error rather than the document read before.
  EXPECT_EQ(dumpOf(file_), "error " + std::to_string(DXFILEERR_PARSEERROR));
  other->Release();
}

TEST_F(XFileFile, ASecondLoadUsesTheTemplatesOfTheObjectAsked) {
  const std::string uses = Write("uses.x", FromString("xof 0303txt 0032\nExtra { 5; }\n"));
  const std::string block = "xof 0303txt 0032\ntemplate Extra { <01010101-0202-0303-0404-050505050505> DWORD a; }\n";
  ASSERT_EQ(file_->RegisterTemplates(const_cast<char*>(block.data()), DWORD(block.size())), DXFILE_OK);
  // This object has no Extra registered, unlike file_.
  IDirectXFile* without = nullptr;
  ASSERT_EQ(DirectXFileCreate(&without), DXFILE_OK);
  IDirectXFileEnumObject* e = nullptr;
  ASSERT_EQ(Open(uses, &e), DXFILE_OK);
  e->Release();
  ::testing::internal::CaptureStderr();
  // Even right after file_ loaded the same path, this object must fail with its own templates.
  EXPECT_EQ(without->CreateEnumObject(const_cast<char*>(uses.c_str()), DXFILELOAD_FROMFILE, &e), DXFILEERR_NOTEMPLATE);
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(without->RegisterTemplates(const_cast<char*>(block.data()), DWORD(block.size())), DXFILE_OK);
  // After registering Extra itself, the same object loads the file.
  ASSERT_EQ(without->CreateEnumObject(const_cast<char*>(uses.c_str()), DXFILELOAD_FROMFILE, &e), DXFILE_OK);
  e->Release();
  without->Release();
}
