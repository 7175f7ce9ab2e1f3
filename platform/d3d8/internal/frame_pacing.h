// Keeps presented frames to the display: the swap interval, and a real-time limit where the driver has no vsync.
#pragma once

#include "platform/internal_only.h"

#include <chrono>

struct SDL_Window;

namespace platform::d3d8 {

// The time between frames where the display's refresh rate is unknown.
constexpr std::chrono::nanoseconds kDefaultFramePeriod{1'000'000'000 / 60};

// Whether PLATFORM_FRAME_LIMIT=off asks for frames as fast as they can be
// drawn (for benchmarks and tests that measure frame rates).
bool FrameLimitOff();

// The wait before each frame so that frames are at least one period apart
// (no frame is made up for later when one came late). A period of zero
// never waits.
class FrameLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  void SetPeriod(std::chrono::nanoseconds period) { period_ = period; }
  std::chrono::nanoseconds period() const { return period_; }
  // How long to wait, at now, before presenting; presenting is then noted
  // at now plus that wait.
  Clock::duration WaitBefore(Clock::time_point now);

 private:
  std::chrono::nanoseconds period_{0};
  bool started_ = false;
  Clock::time_point last_{};
};

// A device's pacing: the swap interval of its window and, where swaps do
// not wait for the display, the limiter at the display's refresh rate.
class FramePacing {
 public:
  // For a new back buffer on window, with the context current: waits for
  // the display (adaptive where offered, else every refresh) unless
  // PLATFORM_FRAME_LIMIT=off; limits by the clock where that cannot wait.
  void Configure(SDL_Window* window);
  // Just before the swap: sleeps as long as the limiter asks.
  void WaitForFrame();
  // The least time between frames by the clock; zero when the display paces them.
  std::chrono::nanoseconds limit() const { return limiter_.period(); }

 private:
  FrameLimiter limiter_;
};

}  // namespace platform::d3d8
