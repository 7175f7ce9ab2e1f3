// The log's lock: writers on several threads never mix their lines; a log never opened writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/synchronization.h"
#include "services/ylog.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(YLogLock, WritersOnSeveralThreadsKeepTheirLinesWhole) {
  const test_support::TempFolder scratch("korvash-log");
  const std::filesystem::path path = scratch.path() / "threads.log";
  YLog log;
  // Open reports success with 1.
  ASSERT_EQ(log.Open(path.c_str(), false, true), 1);
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&log, t] {
      for (int i = 0; i < 200; ++i) {
        const std::string line = "thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                                 std::string(static_cast<size_t>(40 + i % 50), 'a' + t) + "\n";
        EXPECT_EQ(log.Write(line.c_str()), static_cast<DWORD>(TRUE));
      }
    });
  for (std::thread& writer : writers) writer.join();
  EXPECT_TRUE(log.Close());
  std::ifstream in(path);
  std::map<int, int> next;
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word, filler;
    int thread = -1, index = -1;
    // Reads the two fixed words, the thread number, the line index and the filler.
    words >> word >> thread >> word >> index >> filler;
    ASSERT_GE(thread, 0) << line;
    // next[thread] starts at 0 through std::map's default value. Lines must arrive 0, 1, 2 and so
    // on for each thread.
    EXPECT_EQ(index, next[thread]++) << "each thread's lines in its order";
    EXPECT_EQ(filler, std::string(static_cast<size_t>(40 + index % 50), static_cast<char>('a' + thread))) << line;
    ++lines;
  }
  // Four threads of 200 lines each make 800 whole lines.
  EXPECT_EQ(lines, 800);
}

TEST(YLogLock, LogNeverOpenedWritesNothing) {
  YLog log;
  // Without Open, Write returns WAIT_FAILED and Close returns false.
  EXPECT_EQ(log.Write("nowhere\n"), WAIT_FAILED);
  EXPECT_FALSE(log.Close());
}

}  // namespace
