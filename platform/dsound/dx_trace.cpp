// The failed-call report: one formatted line to the debug output, and the box.
#include "platform/dsound/dx_trace.h"

#include <cstdio>

#include "platform/win32/debug_output.h"
#include "platform/win32/message_box.h"

HRESULT DXTraceA(const char* file, DWORD line, HRESULT hr, const char* message, BOOL popMessageBox) {
  char text[1024];
  std::snprintf(text, sizeof text, "%s(%u): %s hr=0x%08X\n", file ? file : "", static_cast<unsigned>(line),
                message ? message : "", static_cast<unsigned>(hr));
  OutputDebugStringA(text);
  if (popMessageBox) {
    char box[1200];
    std::snprintf(box, sizeof box, "File: %s\nLine: %u\nError Code: 0x%08X\nCalling: %s", file ? file : "",
                  static_cast<unsigned>(line), static_cast<unsigned>(hr), message ? message : "");
    MessageBoxA(nullptr, box, "Unexpected error encountered", MB_OK | MB_ICONERROR);
  }
  // hr comes back unchanged, so a caller can write return DXTraceA(...).
  return hr;
}
