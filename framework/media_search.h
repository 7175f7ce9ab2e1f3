// Finding a media file by trying its full path, its bare name and the SDK media folder.
#pragma once

#include <cstddef>

#include "platform/win32/win_types.h"

// The SDK's media folder named in the registry with "\Media\" appended, or
// an empty text when the registry names none (always, on this platform).
// The text lives for the whole program.
const char* SdkMediaDirectory();

// Looks for fileName as its full path, then as its bare name in the working
// directory, then in SdkMediaDirectory(); the first that opens for reading
// is copied into path (pathSize bytes including the terminator) and S_OK
// returned. A candidate too long for path counts as not found. When none is
// found, E_FAIL with fileName copied into path if it fits, else "". A null
// path or fileName, or a pathSize of 0, gives E_INVALIDARG.
HRESULT LocateMediaFile(char* path, size_t pathSize, const char* fileName);
