// The window record and the log.
#include <gtest/gtest.h>

#include <cstring>

#include "services/ylog.h"
#include "services/ywindow.h"
#include "tests/services/test_support.h"

namespace {

using services_test::ReadFile;
using services_test::ScratchDir;
using services_test::WriteText;

TEST(YWindow, StartsAsAnActive200By200PopupAndIsTheCurrentRecord) {
  // The constructor makes the record current and the destructor clears it.
  EXPECT_EQ(YWindow::Current(), nullptr);
  {
    YWindow record;
    EXPECT_EQ(YWindow::Current(), &record);
    EXPECT_EQ(record.active, 1);
    EXPECT_EQ(record.window, nullptr);
    EXPECT_EQ(record.instance, nullptr);
    EXPECT_EQ(record.width, 200);
    EXPECT_EQ(record.height, 200);
    // 0x80000000 is the WS_POPUP style bit.
    EXPECT_EQ(record.style, 0x80000000u);
    EXPECT_STREQ(record.caption, "Just a simple QUARN window :-)");
    EXPECT_STREQ(record.windowClass.className, "QUARNCLASS");
    // Without the video system no window of its own can be made.
    EXPECT_EQ(record.Create(1), 0);
  }
  // A deleted record is no longer reachable.
  EXPECT_EQ(YWindow::Current(), nullptr);
}

TEST(YLog, NothingIsWrittenWithoutAnAttachedLog) {
  ScratchDir dir;
  // With no process log attached, LogPrintf discards its message.
  LogPrintf("lost %s %d\n", "message", 1);  // no log: nothing happens

  YLog log;
  // The third argument true truncates; in the next test false keeps what the file already holds.
  ASSERT_EQ(log.Open("first.log", false, true), 1);
  SetProcessLog(&log);
  LogPrintf("Sound: %s\n", "hello");
  SetProcessLog(nullptr);
  // Written after the log was detached, so it does not reach the file.
  LogPrintf("after\n");
  log.Close();
  const services_test::Bytes written = ReadFile("first.log");
  EXPECT_EQ(std::string(written.begin(), written.end()), "Sound: hello\n");
}

TEST(YLog, AppendsWithoutTruncateAndCutsLongMessages) {
  ScratchDir dir;
  WriteText("app.log", "old\n");
  YLog log;
  ASSERT_EQ(log.Open("app.log", false, false), 1);
  log.Printf("%s", std::string(600, 'x').c_str());
  log.Close();
  const services_test::Bytes written = ReadFile("app.log");
  // The 600-character message is cut to 511 characters, after the old line.
  EXPECT_EQ(std::string(written.begin(), written.end()), "old\n" + std::string(511, 'x'));

  YLog created;
  // Without truncation a missing file is created.
  EXPECT_EQ(created.Open("new.log", false, false), 1);
  EXPECT_TRUE(created.IsFileOpen());
  created.Close();
  YLog failed;
  // A path in a folder that does not exist cannot be opened, and Open returns 0.
  EXPECT_EQ(failed.Open("missing/dir/x.log", false, true), 0);
}

}  // namespace
