// Bounded formatting of debugger output.
#include "framework/debug_trace.h"

#include <cstdarg>
#include <cstdio>

#include "platform/win32/debug_output.h"

HRESULT TraceFailure(LPCSTR file, DWORD line, HRESULT code, LPCSTR message) {
  char place[256];
  std::snprintf(place, sizeof place, "%s(%u): ", file ? file : "", static_cast<unsigned>(line));
  OutputDebugStringA(place);
  if (message) OutputDebugStringA(message);
  if (code != 0) {
    char result[32];
    std::snprintf(result, sizeof result, "(hr=%08x)\n", static_cast<unsigned>(static_cast<uint32_t>(code)));
    OutputDebugStringA(result);
  }
  OutputDebugStringA("\n");
  return code;
}

void DebugPrint(LPCSTR format, ...) {
  if (format == nullptr) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  OutputDebugStringA(text);
}
