// The process-wide frame timer: application time and frame time in seconds.
#pragma once

enum class FrameTimerCommand : int {
  Reset = 0,
  Start = 1,
  Stop = 2,
  Advance = 3,
  AbsoluteTime = 4,
  AppTime = 5,
  ElapsedTime = 6,
};

// Runs one timer command and returns its result in seconds: 0 for Reset,
// Start, Stop and Advance; the current time for AbsoluteTime; the time
// since the base time for AppTime; the time since the previous
// ElapsedTime (or Start, Stop, Reset) for ElapsedTime; -1 for any other
// value. The timer starts out stopped, so the first Start makes
// application time count from 0. The clock is the performance counter, or
// timeGetTime when the counter is missing, chosen on the first call.
float FrameTimer(FrameTimerCommand command);

// Returns the timer to its state at program start, so the next call
// chooses the clock again. For tests.
void ResetFrameTimerForTest();
