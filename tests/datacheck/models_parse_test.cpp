// Every .x model of the generated game data parses with the standard templates.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/xfile/dxfile.h"
#include "tests/support/data_folder.h"

TEST(XFileGameData, EveryModelParses) {
  if (test_support::DataFolder().empty()) GTEST_SKIP() << test_support::kNoDataMessage;
  const std::filesystem::path meshes = std::filesystem::path(test_support::DataFolder()) / "Meshes";
  IDirectXFile* file = nullptr;
  ASSERT_EQ(DirectXFileCreate(&file), DXFILE_OK);
  ASSERT_EQ(
      file->RegisterTemplates(const_cast<char*>(platform::kStandardXTemplates), platform::kStandardXTemplatesSize),
      DXFILE_OK);
  int models = 0;
  for (const auto& entry : std::filesystem::directory_iterator(meshes)) {
    if (entry.path().extension() != ".x") continue;
    ++models;
    IDirectXFileEnumObject* e = nullptr;
    const std::string path = entry.path().string();
    EXPECT_EQ(file->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, &e), DXFILE_OK) << path;
    IDirectXFileData* data = nullptr;
    int objects = 0;
    while (e && SUCCEEDED(e->GetNextDataObject(&data))) {
      ++objects;
      data->Release();
    }
    EXPECT_GT(objects, 0) << path;
    if (e) e->Release();
  }
  file->Release();
  EXPECT_GT(models, 0);
}
