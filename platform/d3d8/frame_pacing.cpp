/*
 * Paces frames in two ways: a swap interval requested through SDL, and a clock-based limiter for
 * cases where presenting does not wait for the display. Configure chooses between them and needs a
 * current GL context, because it queries the renderer name. WaitForFrame then sleeps, once per
 * frame, until one display period after the previous frame. PLATFORM_FRAME_LIMIT=off turns both
 * off.
 */
#include "platform/d3d8/internal/frame_pacing.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/win32/diagnostics.h"

namespace platform::d3d8 {
namespace {

// Mesa's software renderers present without waiting for any display.
bool SoftwareRenderer() {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // With no current context the renderer is treated as hardware.
  if (!renderer) return false;
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(renderer, name)) return true;
  return false;
}

std::chrono::nanoseconds DisplayPeriod(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0)
    return kDefaultFramePeriod;
  // For example, 60 Hz gives 16,666,666 ns; integer division truncates.
  return std::chrono::nanoseconds{1'000'000'000 / mode.refresh_rate};
}

}  // namespace

bool FrameLimitOff() {
  const char* value = std::getenv("PLATFORM_FRAME_LIMIT");
  return value && SDL_strcasecmp(value, "off") == 0;
}

FrameLimiter::Clock::duration FrameLimiter::WaitBefore(Clock::time_point now) {
  Clock::duration wait{0};
  // The first call and a zero period never wait. With a 16 ms period, a last frame at 100 and now
  // at 110, the wait is 6 and last_ becomes 116. A late frame sets last_ to now, so time lost is
  // not made up.
  if (started_ && period_.count() > 0 && now < last_ + period_) wait = last_ + period_ - now;
  started_ = true;
  last_ = now + wait;
  return wait;
}

void FramePacing::Configure(SDL_Window* window, bool immediate) {
  const bool off = FrameLimitOff();
  const SwapChoice choice = ChooseSwapInterval(
      !off && !immediate, [](int interval) { return SDL_GL_SetSwapInterval(interval) == 0; },
      [] { return SDL_GL_GetSwapInterval(); });
  swapInterval_ = choice.interval;
  // The clock limits frames only when limiting is on, the presentation interval is not immediate,
  // and either the display does not wait or a software renderer is in use.
  const bool byClock = !off && !immediate && (!choice.displayWaits || SoftwareRenderer());
  limiter_.SetPeriod(byClock ? DisplayPeriod(window) : std::chrono::nanoseconds{0});
  platform::DiagInfo("d3d8", "frames: %s, swap interval %d%s",
                     immediate ? "presentation interval immediate" : "default presentation interval", choice.interval,
                     byClock ? ", at most the display's refresh rate by the clock" : "");
}

void FramePacing::WaitForFrame() {
  const FrameLimiter::Clock::duration wait = limiter_.WaitBefore(FrameLimiter::Clock::now());
  if (wait.count() > 0) std::this_thread::sleep_for(wait);
}

}  // namespace platform::d3d8
