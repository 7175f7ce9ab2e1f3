// The fixed texts of the framework's error boxes.
#pragma once

#include <string>

#include "platform/win32/win_types.h"

// The text shown for a failure code (the fallback text for unknown codes).
std::string ErrorBoxText(HRESULT code);

// Appended to the text of a box after which the program closes.
extern const char kExitNote[];
// Appended to the warning shown when the reference device takes over.
extern const char kReferenceNote[];
