// Reports of failed calls in the framework's DirectSound wrapper, with the source position.
#pragma once

#include "platform/dsound/dx_trace.h"

// The failed call's name and result to the debug output and an error box;
// evaluates to the result.
#define SOUND_TRACE(name, hr) DXTraceA(__FILE__, static_cast<DWORD>(__LINE__), (hr), (name), TRUE)
// The same without the box.
#define SOUND_TRACE_QUIET(name, hr) DXTraceA(__FILE__, static_cast<DWORD>(__LINE__), (hr), (name), FALSE)
