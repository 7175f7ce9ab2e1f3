// The log: file, debug output and list window under one mutex, and LogPrintf.
#include "services/ylog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/gdi/list_box.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/synchronization.h"
#include "platform/win32/window.h"
#include "services/ywindow.h"

namespace {

YLog* g_log = nullptr;

constexpr DWORD kLockWaitMs = 5000;
constexpr DWORD kWindowStyle = 0x00FF4040u;  // overlapped, both scroll bars, strings, no selection
constexpr int kWindowHeight = 128;
constexpr WPARAM kHorizontalExtent = 2048;

}  // namespace

YLog::~YLog() {
  if (mutex_ || window_) Close();
}

int YLog::Open(const char* name, bool withWindow, bool truncate) {
  if (truncate) {
    if (!file_.Open(name, YFile::kReadWrite | YFile::kCreate)) return 0;
  } else if (file_.Open(name, YFile::kReadWrite)) {
    file_.Seek(0, 2);
  } else if (!file_.Open(name, YFile::kReadWrite | YFile::kCreate)) {
    return 0;
  }
  if (withWindow && !window_) {
    platform::RegisterSystemControls();
    const YWindow* record = YWindow::Current();
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    window_ = CreateWindowExA(0, "LISTBOX", "YLog Window", kWindowStyle, 0, screenHeight - kWindowHeight, screenWidth,
                              kWindowHeight, record ? record->window : nullptr, nullptr,
                              record ? record->instance : nullptr, nullptr);
    if (window_) {
      SendMessageA(window_, LB_SETHORIZONTALEXTENT, kHorizontalExtent, 0);
      ShowWindow(window_, SW_SHOW);
      UpdateWindow(window_);
    }
  }
  if (!mutex_) mutex_ = CreateMutexA(nullptr, FALSE, nullptr);
  return 1;
}

void YLog::Printf(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Write(text);
}

DWORD YLog::Write(const char* text) {
  const DWORD wait = WaitForSingleObject(mutex_, kLockWaitMs);
  // An abandoned lock is still taken: its writer ended, the log goes on.
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return wait;
  if (file_.IsOpen()) file_.Write(text, static_cast<uint32_t>(std::strlen(text)));
  OutputDebugStringA(text);
  AddToWindow(text);
  return static_cast<DWORD>(ReleaseMutex(mutex_));
}

void YLog::AddToWindow(const char* text) {
  if (!window_) return;
  LRESULT index = SendMessageA(window_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  // A full list drops its oldest lines until the new one fits.
  while (index < 0) {
    if (SendMessageA(window_, LB_DELETESTRING, 0, 0) < 0) return;
    index = SendMessageA(window_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SendMessageA(window_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

BOOL YLog::Close() {
  WaitForSingleObject(mutex_, kLockWaitMs);
  file_.Close();
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
  const BOOL closed = mutex_ ? CloseHandle(mutex_) : FALSE;
  mutex_ = nullptr;
  return closed;
}

void SetProcessLog(YLog* log) { g_log = log; }

YLog* ProcessLog() { return g_log; }

void LogPrintf(const char* format, ...) {
  if (!g_log) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_log->Write(text);
}
