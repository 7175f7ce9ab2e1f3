// The route: loop length, the track line and the landmarks the train, camera and scenery share.
#pragma once

#include <cstdint>

namespace datagen::route {

constexpr uint32_t kLoopTicks = 432000;  // 90 s of route time
constexpr float kTicksPerUnit = 864;     // route ticks per unit along the track
constexpr uint32_t kPathKeyStep = 2160;  // position keys of the train and the camera
constexpr float kRailY = 400;            // rail top
constexpr float kTrackStartZ = 220;      // z of the locomotive at u = 0; the track runs toward -z
constexpr float kCameraBehind = 30;      // the eye, behind the locomotive's origin
constexpr float kEyeHeight = 5.5f;       // above the rail

inline float TrackZ(float s) { return kTrackStartZ - s; }

// Tunnel bores along s.
struct Span {
  float s0, s1;
};
constexpr Span kStartTunnel{-70, -12};
constexpr Span kMiddleTunnel{82.4f, 144.4f};
constexpr Span kEndTunnel{463, 600};
constexpr Span kTunnels[] = {kStartTunnel, kMiddleTunnel, kEndTunnel};
constexpr Span kBridge1{40, 56};    // "most_1", river at z ≈ 172
constexpr Span kBridge2{186, 204};  // "most_2", stream at z ≈ 25

constexpr float kBoreHalfWidth = 2.3f;
constexpr float kBoreHeight = 7.6f;

}  // namespace datagen::route
