// YLog, the services library's diagnostic log (file, debug output, list window), and LogPrintf, which writes to the
// attached log.
#pragma once

#include "platform/win32/win_types.h"
#include "services/yfile.h"

class YLog {
 public:
  YLog() = default;
  // Closes what Open made.
  ~YLog();
  YLog(const YLog&) = delete;
  YLog& operator=(const YLog&) = delete;

  // Opens the log file: emptied with truncate, else appended to (created
  // when missing). With withWindow, a list window titled "YLog Window" along
  // the bottom of the screen (128 pixels high, as wide as the screen) shows
  // every message too. 1 on success, 0 when the file cannot be opened.
  int Open(const char* name, bool withWindow, bool truncate);
  // Formats into 512 bytes (longer text is cut) and writes it.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes the text's bytes, as they are, to the file when it is open, to
  // the debug output and to the list window, holding the log's lock. Gives
  // up when the lock cannot be had within 5 seconds and returns that wait's
  // result (WAIT_TIMEOUT, or WAIT_FAILED for a log never opened); otherwise
  // the result of releasing the lock (TRUE).
  DWORD Write(const char* text);
  // Adds the text as the list window's last line, dropping the oldest
  // lines while the window holds no more; nothing without a window.
  void AddToWindow(const char* text);
  bool IsFileOpen() const { return file_.IsOpen(); }
  // Closes the file and the list window; the result of closing the lock.
  BOOL Close();

  // The list window, or null.
  HWND Window() const { return window_; }

 private:
  YFile file_;
  HWND window_ = nullptr;
  HANDLE mutex_ = nullptr;
};

// Attaches a log for LogPrintf (null detaches). The program attaches none.
void SetProcessLog(YLog* log);
// The log LogPrintf writes to, or null.
YLog* ProcessLog();
// Formats and writes a message to the attached log; nothing without one.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
