// YFile: the services library's file object over one Win32 file handle, with UTF-8 names.
#pragma once

#include <cstdint>

#include "platform/win32/win_types.h"

class YFile {
 public:
  // Open flags.
  static constexpr unsigned kReadWrite = 1;  // else read-only
  static constexpr unsigned kCreate = 2;     // create or empty; else the file must exist

  YFile() = default;
  // Closes the file when it is still open.
  ~YFile();
  YFile(const YFile&) = delete;
  YFile& operator=(const YFile&) = delete;

  // Opens a file by its UTF-8 name. Fails for names that are not valid UTF-8
  // (code points up to U+FFFF) or that do not fit in 255 bytes once converted.
  bool Open(const char* name, unsigned flags);
  void Close();
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

  // Bytes read: 0 at the end of the file or on failure.
  uint32_t Read(void* destination, uint32_t count);
  // Bytes written: all of them, or 0 on failure.
  uint32_t Write(const void* source, uint32_t count);
  // Origin 0 start, 1 current, 2 end. The new position, 0xFFFFFFFF on failure.
  uint32_t Seek(int32_t offset, int origin);
  uint32_t Tell();
  // Size in bytes (low 32 bits); 0xFFFFFFFF when no file is open.
  uint32_t GetSize();

  // The file's last-write or creation time (100-ns ticks since 1601, UTC);
  // false when no file is open.
  bool GetWriteTime(uint64_t* time);
  bool GetCreationTime(uint64_t* time);

  // Opens the name read-only into this object, reads `count` bytes from
  // `offset` and closes it: the bytes read, or -1 when it does not open.
  int ReadAt(const char* name, int32_t offset, void* destination, uint32_t count);
  // Reads one line (ended by CR, LF, CR LF or LF CR) into the buffer,
  // terminated, and leaves the file after its line end: the line's length,
  // or -1 at the end of the file or when the buffer holds under 2 bytes.
  int ReadLine(char* buffer, int size);
  // Writes the text and CR LF: the text's length plus 2.
  int WriteLine(const char* text);
  // Formats into 512 bytes (longer text is cut) and writes it: its length.
  int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// YFile::ReadAt with a file object of its own.
int ReadFileAt(const char* name, int32_t offset, void* destination, uint32_t count);
// Creates or empties the file, writes `count` bytes at `offset` and closes
// it: the bytes written, or -1 when it cannot be created.
int WriteFileAt(const char* name, int32_t offset, const void* source, uint32_t count);
