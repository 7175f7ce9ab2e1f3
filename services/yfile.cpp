// YFile over CreateFileA and its family; names are converted from UTF-8 first.
#include "services/yfile.h"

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
