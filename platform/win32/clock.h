// The performance counter and the millisecond clocks, with a hook that lets tests fake them.
#pragma once

#include "platform/win32/win_types.h"

// 10^9 ticks per second. Fails (FALSE) only when a fake clock says the
// counter is absent.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Nanoseconds of CLOCK_MONOTONIC since the program started, plus 10^9, so
// the value is never 0. With KORVASH_CLOCK_SPEED set (see ClockSpeed) the
// nanoseconds since the start run that many times faster; with
// KORVASH_CLOCK_STEP set (see ClockStep) they are the presented frames
// times the step instead, and each read is at least one tick later than
// the read before it.
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
// Monotonic milliseconds as a wrapping DWORD; with KORVASH_CLOCK_STEP set,
// the stepped counter's milliseconds.
DWORD timeGetTime();
// Monotonic milliseconds as a wrapping DWORD, always in real time (it paces
// the sound device's refills of a mixer that plays in real time).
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

// The stepped clock for tests, read once from the environment variable
// KORVASH_CLOCK_STEP: a number of milliseconds from 1 to 1000 makes the
// performance counter and timeGetTime move on by that step per presented
// frame (AdvanceClockStep) instead of with real time, so that a game plays
// the same in game time however fast the machine draws. It takes the place
// of KORVASH_CLOCK_SPEED. GetTickCount keeps real time. Unset means off (0);
// any other value is ignored with one line on standard error.
double ClockStep();
// The step in milliseconds a KORVASH_CLOCK_STEP value asks for: 0 for null,
// -1 for a value that is not a number from 1 to 1000.
double ParseClockStep(const char* value);
// One frame presented: the stepped clock moves on by its step (nothing
// happens while it is off). The Direct3D layer's Present calls it.
void AdvanceClockStep();

}  // namespace platform
