// The diagnostics channel: which lines PLATFORM_DEBUG lets through, and the lines as written.
#include "platform/win32/diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

using platform::DiagnosticFilter;
using platform::DiagnosticLevel;
using platform::FormatDiagnostic;

// Pairs one PLATFORM_DEBUG value with the channels whose info lines it must show and the names it
// must report as unknown, in the order written.
struct FilterCase {
  const char* value;  // null: the variable is unset
  std::vector<std::string> infoShown;
  std::vector<std::string> unknown;
};

TEST(DiagnosticFilterTest, TheVariableSwitchesOnTheInfoLinesOfTheChannelsItNames) {
  // every is the whole channel list, expected for "all" and walked for each case.
  const std::vector<std::string> every(std::begin(platform::kDiagnosticChannels),
                                       std::end(platform::kDiagnosticChannels));
  // Names are trimmed of spaces and tabs and matched without regard to case, and empty entries are
  // skipped. Unknown names are reported with their written case. A space does not separate names,
  // so "d3d8 dsound" is a single unknown name.
  const FilterCase cases[] = {
      {nullptr, {}, {}},
      {"", {}, {}},
      {" , ,", {}, {}},
      {"all", every, {}},
      {"ALL", every, {}},
      {"d3d8", {"d3d8"}, {}},
      {"d3d8,dsound", {"d3d8", "dsound"}, {}},
      {" D3D8 ,\tGdi ", {"d3d8", "gdi"}, {}},
      {"d3d8,,game,", {"d3d8", "game"}, {}},
      {"d3d9,xfile", {"xfile"}, {"d3d9"}},
      {"d3d, d3d8x ,Sound", {}, {"d3d", "d3d8x", "Sound"}},
      {"all,nothing", every, {"nothing"}},
      {"d3d8 dsound", {}, {"d3d8 dsound"}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.value ? std::string("\"") + c.value + "\"" : std::string("unset"));
    const DiagnosticFilter filter(c.value);
    for (const std::string& channel : every) {
      SCOPED_TRACE(channel);
      EXPECT_TRUE(filter.Shows(channel.c_str(), DiagnosticLevel::Error));
      // Errors and warnings show on every channel, whatever the value.
      EXPECT_TRUE(filter.Shows(channel.c_str(), DiagnosticLevel::Warning));
      const bool named = std::find(c.infoShown.begin(), c.infoShown.end(), channel) != c.infoShown.end();
      EXPECT_EQ(filter.Shows(channel.c_str(), DiagnosticLevel::Info), named);
    }
    // UnknownNames keeps the order and case of the value, as with "Sound".
    EXPECT_EQ(filter.UnknownNames(), c.unknown);
  }
}

TEST(DiagnosticFilterTest, ANameThatIsNoChannelSwitchesNothingOn) {
  const DiagnosticFilter named("nosuch");
  // An unknown name does not switch on info for that name, though warnings under it still show, as
  // they do on any channel.
  EXPECT_FALSE(named.Shows("nosuch", DiagnosticLevel::Info));
  EXPECT_TRUE(named.Shows("nosuch", DiagnosticLevel::Warning));
  const DiagnosticFilter all("all");
  // "all" shows info for any name, even one outside the channel list.
  EXPECT_TRUE(all.Shows("nosuch", DiagnosticLevel::Info));
  // A null channel gets no info from a named list, but its errors show even when the variable is
  // unset.
  EXPECT_FALSE(DiagnosticFilter("d3d8").Shows(nullptr, DiagnosticLevel::Info));
  EXPECT_TRUE(DiagnosticFilter(nullptr).Shows(nullptr, DiagnosticLevel::Error));
}

TEST(DiagnosticFormatTest, EveryLineCarriesTheProgramChannelAndLevel) {
  struct Case {
    const char* channel;
    DiagnosticLevel level;
    const char* text;
    const char* line;
  };
  // Trailing CR and LF are dropped. Any inner LF or CR LF splits the text into one prefixed line
  // per part, and empty or null text still gives one prefixed line.
  const Case cases[] = {
      {"d3d8", DiagnosticLevel::Warning, "shader link failed", "korvash: d3d8: warning: shader link failed\n"},
      {"xfile", DiagnosticLevel::Error, "a.x: bad token", "korvash: xfile: error: a.x: bad token\n"},
      {"dsound", DiagnosticLevel::Info, "open", "korvash: dsound: info: open\n"},
      // A line end the text brings is not doubled.
      {"game", DiagnosticLevel::Warning, "kept\n", "korvash: game: warning: kept\n"},
      {"game", DiagnosticLevel::Warning, "kept\r\n\n", "korvash: game: warning: kept\n"},
      // Each line of a longer text is a line of its own.
      {"d3d8", DiagnosticLevel::Error, "compile failed: 0:1: one\n0:2: two\n",
       "korvash: d3d8: error: compile failed: 0:1: one\nkorvash: d3d8: error: 0:2: two\n"},
      {"d3d8", DiagnosticLevel::Error, "a\r\nb", "korvash: d3d8: error: a\nkorvash: d3d8: error: b\n"},
      {"gdi", DiagnosticLevel::Error, "", "korvash: gdi: error: \n"},
      {"gdi", DiagnosticLevel::Error, nullptr, "korvash: gdi: error: \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FormatDiagnostic(c.channel, c.level, c.text), c.line);
  }
}

// The process's filter with PLATFORM_DEBUG unset: warnings and errors only.
TEST(DiagnoseTest, WarningsAndErrorsAreWrittenAndInfoLinesAreNot) {
  // The variable must be unset in this test's environment, so the process uses the default filter.
  ASSERT_EQ(std::getenv("PLATFORM_DEBUG"), nullptr);
  testing::internal::CaptureStderr();
  platform::DiagWarning("gdi", "text cell (%d, %d) clipped", 3, -4);
  platform::DiagError("win32", "%s: %s", "CreateWindowExA", "no display");
  platform::DiagInfo("win32", "video driver %s", "x11");
  // Both info lines are dropped, whether they are sent through DiagInfo or through Diagnose at the
  // Info level.
  platform::Diagnose("assets", DiagnosticLevel::Info, "model %s loaded", "a.x");
  // The format takes printf-style conversions, such as the zero-padded hexadecimal here.
  platform::Diagnose("assets", DiagnosticLevel::Error, "model %s: load failed (0x%08X)", "b.x", 0x88760B59u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "korvash: gdi: warning: text cell (3, -4) clipped\n"
            "korvash: win32: error: CreateWindowExA: no display\n"
            "korvash: assets: error: model b.x: load failed (0x88760B59)\n");
}

TEST(DiagnoseTest, ALongTextIsWrittenWhole) {
  // At 5000 characters, the text is long enough that a line cut short at any small length would
  // fail the comparison.
  const std::string log(5000, 'x');
  testing::internal::CaptureStderr();
  platform::DiagError("d3d8", "shader compile failed: %s", log.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "korvash: d3d8: error: shader compile failed: " + log + "\n");
}

}  // namespace
