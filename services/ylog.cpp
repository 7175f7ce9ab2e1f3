// The log file and LogPrintf.
#include "services/ylog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

YLog* g_log = nullptr;

}  // namespace

int YLog::Open(const char* name, bool /*withWindow*/, bool truncate) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (truncate) return file_.Open(name, YFile::kReadWrite | YFile::kCreate) ? 1 : 0;
  if (file_.Open(name, YFile::kReadWrite)) {
    file_.Seek(0, 2);
    return 1;
  }
  return file_.Open(name, YFile::kReadWrite | YFile::kCreate) ? 1 : 0;
}

void YLog::Printf(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Write(text);
}

void YLog::Write(const char* text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_.IsOpen()) file_.Write(text, static_cast<uint32_t>(std::strlen(text)));
}

void YLog::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  file_.Close();
}

void SetProcessLog(YLog* log) { g_log = log; }

void LogPrintf(const char* format, ...) {
  if (!g_log) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_log->Write(text);
}
