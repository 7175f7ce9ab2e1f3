// The performance counter and the millisecond clocks, with a hook that lets tests fake them.
#pragma once

#include "platform/win32/win_types.h"

// 10^9 ticks per second. Fails (FALSE) only when a fake clock says the
// counter is absent.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Nanoseconds of CLOCK_MONOTONIC since the program started, plus 10^9, so
// the value is never 0.
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
// Monotonic milliseconds as a wrapping DWORD.
DWORD timeGetTime();
DWORD GetTickCount();

namespace platform {

// A fake clock that tests set and advance by hand. counter must never be 0.
struct ClockHook {
  bool counterPresent = true;
  LONGLONG frequency = 1000000000;
  LONGLONG counter = 1000000000;
  DWORD milliseconds = 0;  // what timeGetTime and GetTickCount return
};

// Makes the clock functions read *hook (the caller keeps it alive) until
// SetClockHook(nullptr) restores the real clocks.
void SetClockHook(const ClockHook* hook);

}  // namespace platform
