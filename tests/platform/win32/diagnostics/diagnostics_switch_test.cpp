// PLATFORM_DEBUG (" D3D8 ,nosuch,,dsound" in this test's environment), read once per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win32/diagnostics.h"

namespace {

TEST(DiagnosticSwitchTest, TheNamedChannelsShowInfoAndAMisspeltNameIsReportedOnce) {
  // The value mixes padding, upper case, an empty entry and an unknown name.
  ASSERT_STREQ(std::getenv("PLATFORM_DEBUG"), " D3D8 ,nosuch,,dsound");
  testing::internal::CaptureStderr();
  platform::DiagInfo("d3d8", "device of %dx%d", 640, 499);
  // gdi is not named, so its info line is dropped, while its warning below still shows.
  platform::DiagInfo("gdi", "not switched on");
  platform::DiagInfo("dsound", "audio device open");
  platform::DiagWarning("gdi", "clipped");
  // The unknown-name warning comes before the first channel line, so it was written when the first
  // diagnostic read the filter; this later call adds nothing.
  platform::ProcessDiagnosticFilter();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "korvash: win32: warning: PLATFORM_DEBUG: no channel is called \"nosuch\"; ignored (channels: win32, "
            "d3d8, d3dx, xfile, dsound, gdi, framework, assets, services, game, or all)\n"
            "korvash: d3d8: info: device of 640x499\n"
            "korvash: dsound: info: audio device open\n"
            "korvash: gdi: warning: clipped\n");
}

}  // namespace
