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

// The swap interval a window gets: `waitForDisplay` asks for adaptive
// waiting (-1) where offered, else every refresh (1); otherwise 0 (no
// waiting). `trySet` sets an interval and says whether the driver took it;
// `inForce` reads the interval back, which is what the choice reports.
struct SwapChoice {
  int interval;       // in force after the choice
  bool displayWaits;  // swaps wait for the display
};
template <typename TrySet, typename InForce>
SwapChoice ChooseSwapInterval(bool waitForDisplay, TrySet trySet, InForce inForce) {
  if (!waitForDisplay) {
    trySet(0);
  } else if (!trySet(-1)) {
    trySet(1);
  }
  const int interval = inForce();
  return {interval, waitForDisplay && interval != 0};
}

// A device's pacing: the swap interval of its window and, where swaps do
// not wait for the display, the limiter at the display's refresh rate.
class FramePacing {
 public:
  // For a new back buffer on window, with the context current. By default
  // waits for the display (adaptive where offered, else every refresh) and
  // limits by the clock where that cannot wait. `immediate`
  // (D3DPRESENT_INTERVAL_IMMEDIATE) and PLATFORM_FRAME_LIMIT=off present
  // without waiting.
  void Configure(SDL_Window* window, bool immediate = false);
  // Just before the swap: sleeps as long as the limiter asks.
  void WaitForFrame();
  // The least time between frames by the clock; zero when the display paces them.
  std::chrono::nanoseconds limit() const { return limiter_.period(); }
  // The swap interval in force since the last Configure.
  int swapInterval() const { return swapInterval_; }

 private:
  FrameLimiter limiter_;
  int swapInterval_ = 0;
};

}  // namespace platform::d3d8
