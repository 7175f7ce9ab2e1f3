// Typed registry values with defaults: strings, 32-bit integers, booleans and GUIDs.
#pragma once

#include "platform/win32/registry.h"
#include "platform/win32/win_types.h"

// Reads the value into buffer (bufferLength bytes), always terminated: a
// value stored without its terminator, or one that fills the buffer, is cut
// to bufferLength - 1 characters. When the value cannot be read the buffer
// receives defaultText cut the same way (empty for null). S_OK.
HRESULT RegReadString(HKEY key, LPCSTR name, LPSTR buffer, DWORD bufferLength, LPCSTR defaultText);
// Writes text and its terminator as REG_SZ. E_FAIL when the write fails.
HRESULT RegWriteString(HKEY key, LPCSTR name, LPCSTR text);

// Reads a 4-byte value; any other size, or no value, gives the default. S_OK.
HRESULT RegReadInt(HKEY key, LPCSTR name, DWORD* value, DWORD defaultValue);
// Writes the value as REG_DWORD. E_FAIL when the write fails.
HRESULT RegWriteInt(HKEY key, LPCSTR name, DWORD value);

HRESULT RegReadBool(HKEY key, LPCSTR name, BOOL* value, BOOL defaultValue);
HRESULT RegWriteBool(HKEY key, LPCSTR name, BOOL value);

// Reads 16 bytes; any other size, or no value, gives the default. S_OK.
HRESULT RegReadGuid(HKEY key, LPCSTR name, GUID* value, const GUID& defaultValue);
// Writes the GUID's 16 bytes as REG_BINARY. E_FAIL when the write fails.
HRESULT RegWriteGuid(HKEY key, LPCSTR name, GUID value);
