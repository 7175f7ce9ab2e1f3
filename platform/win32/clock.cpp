// The performance counter and the millisecond clocks over CLOCK_MONOTONIC.
#include "platform/win32/clock.h"

#include <time.h>

#include <cstdlib>

#include "platform/win32/diagnostics.h"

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
  const int64_t elapsed = MonotonicNanoseconds() - programStart;
  const double speed = platform::ClockSpeed();
  counter->QuadPart =
      (speed == 1.0 ? elapsed : static_cast<int64_t>(static_cast<double>(elapsed) * speed)) + 1000000000;
  return TRUE;
}

DWORD timeGetTime() { return Milliseconds(); }

DWORD GetTickCount() { return Milliseconds(); }

namespace platform {

void SetClockHook(const ClockHook* hook) { activeHook = hook; }

double ParseClockSpeed(const char* value) {
  if (value == nullptr) return 1.0;
  char* end = nullptr;
  const double speed = std::strtod(value, &end);
  if (end == value || *end != '\0' || !(speed >= 1.0 && speed <= 100.0)) return 0.0;
  return speed;
}

double ClockSpeed() {
  static const double speed = [] {
    const char* value = std::getenv("KORVASH_CLOCK_SPEED");
    const double parsed = ParseClockSpeed(value);
    if (parsed != 0.0) return parsed;
    DiagWarning("win32", "KORVASH_CLOCK_SPEED=%s ignored: give a number from 1 to 100", value);
    return 1.0;
  }();
  return speed;
}

}  // namespace platform
