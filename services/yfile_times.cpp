// YFile's file times, read from the open handle.
#include "platform/win32/file_search.h"
#include "services/yfile.h"

namespace {

uint64_t Ticks(const FILETIME& time) { return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

}  // namespace

bool YFile::GetWriteTime(uint64_t* time) {
  FILETIME write{};
  if (!time || !IsOpen() || !GetFileTime(handle_, nullptr, nullptr, &write)) return false;
  *time = Ticks(write);
  return true;
}

bool YFile::GetCreationTime(uint64_t* time) {
  FILETIME creation{};
  if (!time || !IsOpen() || !GetFileTime(handle_, &creation, nullptr, nullptr)) return false;
  *time = Ticks(creation);
  return true;
}
