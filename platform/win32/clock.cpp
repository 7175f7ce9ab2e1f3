// The performance counter and the millisecond clocks over CLOCK_MONOTONIC, or stepped per presented frame.
#include "platform/win32/clock.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "platform/win32/diagnostics.h"

namespace {

constexpr int64_t kCounterStart = 1000000000;  // the counter's value at the start: never 0

const platform::ClockHook* activeHook = nullptr;

int64_t MonotonicNanoseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

const int64_t programStart = MonotonicNanoseconds();

DWORD RealMilliseconds() {
  return static_cast<DWORD>(static_cast<uint64_t>(MonotonicNanoseconds() / 1000000) & 0xFFFFFFFFu);
}

// The stepped clock: frames presented so far, and the counter's last value.
std::atomic<int64_t> steppedFrames{0};
std::atomic<int64_t> lastSteppedCount{0};

int64_t StepNanoseconds() { return std::llround(platform::ClockStep() * 1000000.0); }

int64_t SteppedNanoseconds() { return kCounterStart + steppedFrames.load() * StepNanoseconds(); }

// The framework draws no frame while its timer shows no time passed since
// the last reading; a counter that moved only with the frames would stand
// still for ever once the timer was started again between two frames. So,
// as a real counter, each read is at least one tick later than the last.
int64_t SteppedCount() {
  const int64_t stepped = SteppedNanoseconds();
  int64_t last = lastSteppedCount.load();
  int64_t value;
  do {
    value = std::max(stepped, last + 1);
  } while (!lastSteppedCount.compare_exchange_weak(last, value));
  return value;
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
  if (platform::ClockStep() != 0.0) {
    counter->QuadPart = SteppedCount();
    return TRUE;
  }
  const int64_t elapsed = MonotonicNanoseconds() - programStart;
  const double speed = platform::ClockSpeed();
  counter->QuadPart =
      (speed == 1.0 ? elapsed : static_cast<int64_t>(static_cast<double>(elapsed) * speed)) + kCounterStart;
  return TRUE;
}

DWORD timeGetTime() {
  if (activeHook) return activeHook->milliseconds;
  if (platform::ClockStep() != 0.0)
    return static_cast<DWORD>(static_cast<uint64_t>(SteppedNanoseconds() / 1000000) & 0xFFFFFFFFu);
  return RealMilliseconds();
}

DWORD GetTickCount() {
  if (activeHook) return activeHook->milliseconds;
  return RealMilliseconds();
}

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

double ParseClockStep(const char* value) {
  if (value == nullptr) return 0.0;
  char* end = nullptr;
  const double step = std::strtod(value, &end);
  if (end == value || *end != '\0' || !(step >= 1.0 && step <= 1000.0)) return -1.0;
  return step;
}

double ClockStep() {
  static const double step = [] {
    const char* value = std::getenv("KORVASH_CLOCK_STEP");
    const double parsed = ParseClockStep(value);
    if (parsed >= 0.0) return parsed;
    DiagWarning("win32", "KORVASH_CLOCK_STEP=%s ignored: give a number of milliseconds from 1 to 1000", value);
    return 0.0;
  }();
  return step;
}

void AdvanceClockStep() {
  if (ClockStep() != 0.0) steppedFrames.fetch_add(1);
}

}  // namespace platform
