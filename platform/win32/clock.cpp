// The performance counter and the millisecond clocks over CLOCK_MONOTONIC.
#include "platform/win32/clock.h"

#include <time.h>

namespace {

const platform::ClockHook* activeHook = nullptr;

int64_t MonotonicNanoseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

const int64_t programStart = MonotonicNanoseconds();

DWORD Milliseconds() {
  if (activeHook) return activeHook->milliseconds;
  return static_cast<DWORD>(static_cast<uint64_t>(MonotonicNanoseconds() / 1000000) & 0xFFFFFFFFu);
}

}  // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  if (activeHook) {
    if (!activeHook->counterPresent) {
      frequency->QuadPart = 0;
      return FALSE;
    }
    frequency->QuadPart = activeHook->frequency;
    return TRUE;
  }
  frequency->QuadPart = 1000000000;
  return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
  if (!counter) return FALSE;
  if (activeHook) {
    if (!activeHook->counterPresent) {
      counter->QuadPart = 0;
      return FALSE;
    }
    counter->QuadPart = activeHook->counter;
    return TRUE;
  }
  counter->QuadPart = MonotonicNanoseconds() - programStart + 1000000000;
  return TRUE;
}

DWORD timeGetTime() { return Milliseconds(); }

DWORD GetTickCount() { return Milliseconds(); }

namespace platform {

void SetClockHook(const ClockHook* hook) { activeHook = hook; }

}  // namespace platform
