// The frame timer over the performance counter, or the millisecond clock where there is none.
#include "framework/frame_timer.h"

#include <cstdint>

#include "platform/win32/clock.h"

namespace {

struct TimerState {
  bool initialised = false;
  bool usesCounter = false;
  int64_t ticksPerSecond = 0;
  // Counter source, in ticks.
  int64_t baseTicks = 0;
  int64_t lastElapsedTicks = 0;
  int64_t stopTicks = 0;  // 0 while running
  // Millisecond clock source, in seconds.
  double baseSeconds = 0.0;
  double lastElapsedSeconds = 0.0;
  double stopSeconds = 0.0;  // 0 while running
  bool stopped = true;
};

TimerState timer;

float CounterCommand(FrameTimerCommand command) {
  int64_t now;
  if (timer.stopTicks != 0 && command != FrameTimerCommand::Start && command != FrameTimerCommand::AbsoluteTime) {
    now = timer.stopTicks;  // time stands still while stopped
  } else {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    now = counter.QuadPart;
  }
  const double frequency = static_cast<double>(timer.ticksPerSecond);
  switch (command) {
    case FrameTimerCommand::Reset:
      timer.baseTicks = now;
      timer.lastElapsedTicks = now;
      timer.stopTicks = 0;
      timer.stopped = false;
      return 0.0f;
    case FrameTimerCommand::Start:
      if (timer.stopped) timer.baseTicks += now - timer.stopTicks;
      timer.stopTicks = 0;
      timer.lastElapsedTicks = now;
      timer.stopped = false;
      return 0.0f;
    case FrameTimerCommand::Stop:
      timer.stopTicks = now;
      timer.lastElapsedTicks = now;
      timer.stopped = true;
      return 0.0f;
    case FrameTimerCommand::Advance: timer.stopTicks += timer.ticksPerSecond / 10; return 0.0f;
    case FrameTimerCommand::AbsoluteTime: return static_cast<float>(static_cast<double>(now) / frequency);
    case FrameTimerCommand::AppTime: return static_cast<float>(static_cast<double>(now - timer.baseTicks) / frequency);
    case FrameTimerCommand::ElapsedTime: {
      const double elapsed = static_cast<double>(now - timer.lastElapsedTicks) / frequency;
      timer.lastElapsedTicks = now;
      return static_cast<float>(elapsed);
    }
  }
  return -1.0f;
}

float ClockCommand(FrameTimerCommand command) {
  double now;
  if (timer.stopSeconds != 0.0 && command != FrameTimerCommand::Start && command != FrameTimerCommand::AbsoluteTime) {
    now = timer.stopSeconds;
  } else {
    now = static_cast<double>(timeGetTime()) * 0.001;
  }
  switch (command) {
    case FrameTimerCommand::Reset:
      timer.baseSeconds = now;
      timer.lastElapsedSeconds = now;
      timer.stopSeconds = 0.0;
      timer.stopped = false;
      return 0.0f;
    case FrameTimerCommand::Start:
      if (timer.stopped) timer.baseSeconds += now - timer.stopSeconds;
      timer.stopSeconds = 0.0;
      timer.lastElapsedSeconds = now;
      timer.stopped = false;
      return 0.0f;
    case FrameTimerCommand::Stop:
      timer.stopSeconds = now;
      timer.lastElapsedSeconds = now;
      timer.stopped = true;
      return 0.0f;
    case FrameTimerCommand::Advance: timer.stopSeconds += static_cast<double>(0.1f); return 0.0f;
    case FrameTimerCommand::AbsoluteTime: return static_cast<float>(now);
    case FrameTimerCommand::AppTime: return static_cast<float>(now - timer.baseSeconds);
    case FrameTimerCommand::ElapsedTime: {
      const double elapsed = now - timer.lastElapsedSeconds;
      timer.lastElapsedSeconds = now;
      return static_cast<float>(elapsed);
    }
  }
  return -1.0f;
}

}  // namespace

float FrameTimer(FrameTimerCommand command) {
  if (!timer.initialised) {
    LARGE_INTEGER frequency;
    timer.usesCounter = QueryPerformanceFrequency(&frequency) != FALSE && frequency.QuadPart > 0;
    if (timer.usesCounter) timer.ticksPerSecond = frequency.QuadPart;
    timer.initialised = true;
  }
  const int value = static_cast<int>(command);
  if (value < 0 || value > 6) return -1.0f;
  return timer.usesCounter ? CounterCommand(command) : ClockCommand(command);
}

void ResetFrameTimerForTest() { timer = TimerState(); }
