// Waiting for what the X server delivers: a bound that is only a safety net, never a measure of speed.
#pragma once

#include <chrono>
#include <thread>

namespace test_support {

// Far above what the busiest machine needs to deliver an event; a test that
// reaches it has lost the event, not waited too little.
inline constexpr std::chrono::seconds kWindowSystemPatience{60};

// Calls pump() until done() holds or the safety net runs out; returns done().
template <typename Pump, typename Done>
bool PumpUntil(Pump pump, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kWindowSystemPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace test_support
