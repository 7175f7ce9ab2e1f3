// Win32 file functions over POSIX descriptors; every open goes through platform::OpenFile.
#pragma once

#include "platform/win32/win_types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_NORMAL 0x00000080u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
struct OVERLAPPED;  // overlapped input and output is not supported
using LPOVERLAPPED = OVERLAPPED*;
using LPDWORD = DWORD*;
using PLONG = LONG*;

// Opens a regular file. GENERIC_READ alone opens for reading, GENERIC_WRITE
// alone for writing, both for both. OPEN_EXISTING never creates;
// CREATE_ALWAYS creates or empties the file. Sharing flags, attributes and
// the template are ignored; security attributes and other dispositions are
// not supported. A directory fails. Returns INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

// Reads until bytesToRead bytes are read or the file ends; TRUE with 0
// bytes read at the end of the file. overlapped must be null.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);

// Writes every byte or fails. overlapped must be null.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped);

// Moves the file position. With distanceHigh, it and distance form one
// signed 64-bit distance and it receives the new position's high 32 bits.
// Returns the new position's low 32 bits, INVALID_SET_FILE_POINTER on error
// (a negative position is an error).
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);

// The file size's low 32 bits (high 32 bits into sizeHigh when given), or
// INVALID_FILE_SIZE for a handle that is not an open file.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);

// Closes a file opened by CreateFileA, or an event or mutex. FALSE for any
// other handle.
BOOL CloseHandle(HANDLE object);

namespace platform {
// The descriptor behind a handle from CreateFileA, or -1.
int FileDescriptorOf(HANDLE file);
}  // namespace platform

// The full path of fileName, worked out lexically: the working directory
// (unless the name starts with a separator) joined with the name, '\' and
// '/' both separators, "." and ".." folded, '/' in the result. Returns the
// length written, or, when the buffer is too small, the size needed
// including the terminator (the buffer is then untouched); 0 for a null or
// empty name. filePart, when given, points after the last separator in the
// buffer, or is null when the result ends in a separator.
DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart);
