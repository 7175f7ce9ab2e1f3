// Every number of the skinned fixture replaced in turn by hostile values: loads may fail, never crash.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "assets/animated_model.h"
#include "tests/assets/models/model_fixtures.h"
#include "tests/assets/models/test_device.h"

namespace {

// Where each number of the text starts and how long it is.
std::vector<std::pair<size_t, size_t>> Numbers(const std::string& text) {
  // Each entry is a start offset and a length. For "4; 2, 3" the entries are (0,1), (3,1) and
  // (6,1).
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t i = 0; i < text.size();) {
    // A number starts at a digit or a minus sign that does not follow a letter or digit, so the
    // digits inside names such as "bone0" are never replaced. A minus followed by no digit still
    // yields an entry one character long.
    const bool starts = (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '-') &&
                        (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])));
    if (!starts) {
      ++i;
      continue;
    }
    // Only digits and dots extend a number, so "-1.0" is one entry, while an exponent letter would
    // end it.
    size_t j = i + 1;
    while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
    out.emplace_back(i, j - i);
    i = j;
  }
  return out;
}

TEST(ModelMutation, HostileNumbersNeverCrashTheLoaderOrTheDraw) {
  IDirect3DDevice8* device = models_test::TestDevice();
  if (!device) GTEST_SKIP() << "no display";
  const std::string original = models_test::kSkinnedStrip;
  const char* replacements[] = {"0", "1", "5", "4294967295", "-1", "1e30"};
  int loaded = 0;
  for (const auto& [at, length] : Numbers(original)) {
    // Numbers before the first "Frame" are skipped so the "xof" header stays readable; otherwise
    // every mutant would fail before reaching the data.
    if (at < original.find("Frame")) continue;  // keep the header
    for (const char* value : replacements) {
      // Each mutant starts from a fresh copy, so the offsets from Numbers() stay valid and only
      // one number differs.
      std::string text = original;
      text.replace(at, length, value);
      AnimatedModel model;
      model.device = device;
      model.path = models_test::WriteScratchFile("Meshes/mutant.x", text);
      ::testing::internal::CaptureStderr();
      const HRESULT hr = model.Load();
      ::testing::internal::GetCapturedStderr();
      // A refused file is an allowed outcome; only mutants that load are drawn and ray-tested.
      if (FAILED(hr)) continue;
      ++loaded;
      model.SetAnimationTime(2400);
      device->BeginScene();
      model.Render();
      device->EndScene();
      // A frame that is missing, or that has no mesh container, passes nullptr, which IntersectRay
      // must also survive.
      model.IntersectRay(FindFrame(&model, "strip") && FindFrame(&model, "strip")->meshes
                             ? FindFrame(&model, "strip")->meshes->mesh
                             : nullptr,
                         D3DXVECTOR3(0, 1, -5), D3DXVECTOR3(0, 0, 1), 1, 10);
    }
  }
  // At least one mutant must load, or the draw and ray paths were never exercised.
  EXPECT_GT(loaded, 0);
}

}  // namespace
