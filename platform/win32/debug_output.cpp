// Debug output to standard error.
#include "platform/win32/debug_output.h"

#include <cstdio>

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}
