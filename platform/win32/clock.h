// The performance counter and the millisecond clocks, with a hook that lets tests fake them.
#pragma once

#include "platform/win32/win_types.h"

// 10^9 ticks per second. Fails (FALSE) only when a fake clock says the
// counter is absent.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Nanoseconds of CLOCK_MONOTONIC since the program started, plus 10^9, so
// the value is never 0. With KORVASH_CLOCK_SPEED set (see ClockSpeed) the
// nanoseconds since the start run that many times faster.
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

// The speed of the performance counter, read once from the environment
// variable KORVASH_CLOCK_SPEED: a number from 1 to 100 makes the counter run
// that many times faster than real time (for tests that play a whole game in
// a few minutes); unset means 1. Any other value is ignored with one line on
// standard error. The millisecond clocks, which pace the sound device, keep
// real time.
double ClockSpeed();
// The speed a KORVASH_CLOCK_SPEED value asks for: 1 for null, 0 for a value
// that is not a number from 1 to 100.
double ParseClockSpeed(const char* value);

}  // namespace platform
