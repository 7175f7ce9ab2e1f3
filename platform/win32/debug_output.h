// OutputDebugStringA: text for an attached debugger, here the process's standard error.
#pragma once

#include "platform/win32/win_types.h"

// Writes the text unchanged to standard error (no newline is added). A null
// text writes nothing.
void OutputDebugStringA(LPCSTR text);
