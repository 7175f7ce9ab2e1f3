// The program's own resources (FindResourceA, LoadResource, SizeofResource, LockResource) and the table that holds
// them.
#pragma once

#include <cstddef>

#include "platform/win32/win_types.h"

using HRSRC = void*;
using HGLOBAL = void*;

#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
// The type of raw data resources: the resource script and the files it names.
#define RT_RCDATA MAKEINTRESOURCEA(10)

// Finds a resource of the program by name and type. Either may be a string
// (compared ASCII case-insensitively, as resource names are) or a number
// made with MAKEINTRESOURCE. The module is ignored: the program is the only
// module. NULL when there is no such resource.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// The resource's data handle (valid while the program runs); NULL for NULL.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The resource's size in bytes; 0 for NULL.
DWORD SizeofResource(HMODULE module, HRSRC resource);
// The first byte of the resource's data; NULL for NULL.
LPVOID LockResource(HGLOBAL data);

namespace platform {

// Adds a resource to the program, as a resource script linked into the
// executable would on Windows: the bytes are copied and kept until the
// program ends. Name and type as for FindResourceA. A resource of the same
// name and type is replaced.
void AddResource(LPCSTR name, LPCSTR type, const void* data, size_t size);

}  // namespace platform
