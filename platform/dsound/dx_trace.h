// DXTraceA: the DirectX error library's report of a failed call, to the debug output and optionally a message box.
#pragma once

#include "platform/win32/win_types.h"

// Writes "file(line): message hr=0x........" and a newline to the debug
// output and, when popMessageBox is TRUE, shows the same report in an error
// box. Returns hr.
HRESULT DXTraceA(const char* file, DWORD line, HRESULT hr, const char* message, BOOL popMessageBox);
