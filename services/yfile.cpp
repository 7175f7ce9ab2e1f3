// YFile over CreateFileA and its family; names are converted from UTF-8 first.
#include "services/yfile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/win32/files.h"
#include "services/utf8_text.h"

YFile::~YFile() { Close(); }

bool YFile::Open(const char* name, unsigned flags) {
  Close();
  if (!name) return false;
  // The converted name, with its terminator, must fit in 256 bytes; an
  // invalid or overlong name fails instead of being cut.
  char ansi[256];
  if (ConvertUtf8ToAnsi(ansi, sizeof ansi, name, -1) <= 0) return false;
  const DWORD access = (flags & kReadWrite) ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_READ;
  const DWORD share = (flags & kReadWrite) ? (FILE_SHARE_READ | FILE_SHARE_WRITE) : FILE_SHARE_READ;
  const DWORD disposition = (flags & kCreate) ? CREATE_ALWAYS : OPEN_EXISTING;
  handle_ = CreateFileA(ansi, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return IsOpen();
}

void YFile::Close() {
  if (IsOpen()) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

uint32_t YFile::Read(void* destination, uint32_t count) {
  DWORD done = 0;
  if (!IsOpen() || !ReadFile(handle_, destination, count, &done, nullptr)) return 0;
  return done;
}

uint32_t YFile::Write(const void* source, uint32_t count) {
  DWORD done = 0;
  if (!IsOpen() || !WriteFile(handle_, source, count, &done, nullptr)) return 0;
  return done;
}

uint32_t YFile::Seek(int32_t offset, int origin) {
  if (!IsOpen() || origin < 0 || origin > 2) return INVALID_SET_FILE_POINTER;
  return SetFilePointer(handle_, offset, nullptr, static_cast<DWORD>(origin));
}

uint32_t YFile::Tell() { return Seek(0, 1); }

uint32_t YFile::GetSize() { return IsOpen() ? GetFileSize(handle_, nullptr) : INVALID_FILE_SIZE; }

int YFile::ReadAt(const char* name, int32_t offset, void* destination, uint32_t count) {
  if (!Open(name, 0)) return -1;
  if (offset != 0) Seek(offset, 0);
  const uint32_t got = Read(destination, count);
  Close();
  return static_cast<int>(got);
}

int YFile::ReadLine(char* buffer, int size) {
  if (!buffer || size < 2) return -1;
  const uint32_t got = Read(buffer, static_cast<uint32_t>(size - 1));
  if (got == 0) return -1;
  uint32_t end = got;   // where the line ends
  uint32_t next = got;  // where the next line starts
  for (uint32_t i = 0; i < got; ++i) {
    if (buffer[i] != '\r' && buffer[i] != '\n') continue;
    end = i;
    next = i + 1;
    if (i + 1 < got && (buffer[i + 1] == '\r' || buffer[i + 1] == '\n') && buffer[i + 1] != buffer[i]) next = i + 2;
    break;
  }
  buffer[end] = 0;
  if (next < got) Seek(-static_cast<int32_t>(got - next), 1);
  return static_cast<int>(end);
}

int YFile::WriteLine(const char* text) {
  const uint32_t length = static_cast<uint32_t>(std::strlen(text));
  Write(text, length);
  Write("\r\n", 2);
  return static_cast<int>(length) + 2;
}

int YFile::Printf(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  const int wanted = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (wanted < 0) return 0;
  const uint32_t length = static_cast<uint32_t>(std::strlen(text));
  Write(text, length);
  return static_cast<int>(length);
}

int ReadFileAt(const char* name, int32_t offset, void* destination, uint32_t count) {
  YFile file;
  return file.ReadAt(name, offset, destination, count);
}

int WriteFileAt(const char* name, int32_t offset, const void* source, uint32_t count) {
  YFile file;
  if (!file.Open(name, YFile::kReadWrite | YFile::kCreate)) return -1;
  if (offset != 0) file.Seek(offset, 0);
  const uint32_t written = file.Write(source, count);
  file.Close();
  return static_cast<int>(written);
}
