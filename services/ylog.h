// YLog, the services library's diagnostic log file, and LogPrintf, which writes to the attached log.
#pragma once

#include <mutex>

#include "services/yfile.h"

class YLog {
 public:
  // Opens the log file: emptied with truncate, else appended to (created
  // when missing). A list window is not supported; withWindow is ignored.
  // 1 on success, 0 when the file cannot be opened.
  int Open(const char* name, bool withWindow, bool truncate);
  // Formats into 512 bytes (longer text is cut) and writes it.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes the text's bytes, as they are, to the file when it is open.
  void Write(const char* text);
  bool IsFileOpen() const { return file_.IsOpen(); }
  void Close();

 private:
  YFile file_;
  std::mutex mutex_;
};

// Attaches a log for LogPrintf (null detaches). The program attaches none.
void SetProcessLog(YLog* log);
// Formats and writes a message to the attached log; nothing without one.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
