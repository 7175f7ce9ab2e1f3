// The registry: keys and typed values under the predefined roots, kept in a file of the user's configuration folder.
#pragma once

#include "platform/win32/files.h"
#include "platform/win32/win_types.h"

using REGSAM = DWORD;
using PHKEY = HKEY*;

#define KORVASH_PREDEFINED_KEY(value) (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(value))))
#define HKEY_CLASSES_ROOT KORVASH_PREDEFINED_KEY(0x80000000u)
#define HKEY_CURRENT_USER KORVASH_PREDEFINED_KEY(0x80000001u)
#define HKEY_LOCAL_MACHINE KORVASH_PREDEFINED_KEY(0x80000002u)
#define HKEY_USERS KORVASH_PREDEFINED_KEY(0x80000003u)

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u

#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif
#ifndef ERROR_REGISTRY_IO_FAILED
#define ERROR_REGISTRY_IO_FAILED 1016L
#endif

// The store is the file "korvash/registry" in $XDG_CONFIG_HOME (else in
// ~/.config). It is read anew by every call and replaced atomically by every
// change, so a value written is there for a second process and the next
// run. Key and value names compare ASCII case-insensitively; subkeys are
// separated by '\'. A null or empty value name is the key's default value.

// Opens an existing key below key (a predefined root or an open key); a
// null or empty subKey opens key itself again. A key nobody created gives
// ERROR_FILE_NOT_FOUND with *result set to null. desired decides whether
// values may be set through the new handle (KEY_SET_VALUE).
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);

// Opens subKey below key, creating it and the keys above it when missing;
// *disposition (when given) tells which. A subKey that starts with '\'
// gives ERROR_BAD_PATHNAME; a null one ERROR_INVALID_PARAMETER. The class,
// options and security are not kept. ERROR_REGISTRY_IO_FAILED when the
// store cannot be written.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM desired,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, DWORD* disposition);

// Reads a value: *type (when given) receives its type; with data null,
// *dataSize receives its size in bytes; otherwise the bytes are copied when
// *dataSize is large enough (ERROR_MORE_DATA with the size needed when not,
// nothing copied) and *dataSize becomes their count. Strings come back as
// they were stored, with a terminator only when one was written. A missing
// value gives ERROR_FILE_NOT_FOUND and writes nothing; a handle that is not
// open ERROR_INVALID_HANDLE; data without dataSize ERROR_INVALID_PARAMETER.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);

// Stores dataSize bytes as the value, replacing any value of that name.
// ERROR_ACCESS_DENIED through a handle opened without KEY_SET_VALUE,
// ERROR_INVALID_PARAMETER for data null with a size, ERROR_REGISTRY_IO_FAILED
// when the store cannot be written (the old store is then kept).
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);

// Closes an open key (ERROR_SUCCESS); predefined roots need no closing and
// also give ERROR_SUCCESS; anything else ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY key);
