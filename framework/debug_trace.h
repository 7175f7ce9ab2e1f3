// Debugger output: failure traces with their source place and result code, and formatted messages.
#pragma once

#include "platform/win32/win_types.h"

// Writes "file(line): ", the message, "(hr=XXXXXXXX)\n" when code is not 0,
// and "\n" to the debugger (OutputDebugStringA); the place is cut to 255
// characters. Returns code.
HRESULT TraceFailure(LPCSTR file, DWORD line, HRESULT code, LPCSTR message);

// Formats like printf into at most 511 characters and writes them to the debugger.
void DebugPrint(LPCSTR format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
