// The smoke's depth order by distance from the eye, checked by the standard library's debug mode.
#include <algorithm>

#include <gtest/gtest.h>

#include "game/game_world.h"
#include "game/smoke_emitter.h"

namespace {

SmokeParticle At(float x, float y, float z) {
  SmokeParticle p;
  p.position = D3DXVECTOR3(x, y, z);
  return p;
}

// Turns the three-way result into the strict less-than that std::sort needs: a comes first only
// when it is farther from the eye, so equal distances compare false both ways.
bool FartherFirst(const SmokeParticle& a, const SmokeParticle& b) { return CompareByEyeDistance(&a, &b) < 0; }

TEST(CompareByEyeDistance, PutsTheFartherParticleFirstAndCallsEqualDistancesEqual) {
  EyePosition = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
  const SmokeParticle near = At(1.0f, 2.0f, 4.0f);
  const SmokeParticle far = At(1.0f, 2.0f, 13.0f);
  // This point is 1 away along x, as near is 1 away along z, so the two must compare equal in
  // either order.
  const SmokeParticle sameAsNear = At(0.0f, 2.0f, 3.0f);
  EXPECT_EQ(CompareByEyeDistance(&far, &near), -1);
  EXPECT_EQ(CompareByEyeDistance(&near, &far), 1);
  EXPECT_EQ(CompareByEyeDistance(&near, &sameAsNear), 0);
  EXPECT_EQ(CompareByEyeDistance(&sameAsNear, &near), 0);
  EXPECT_EQ(CompareByEyeDistance(&near, &near), 0);
}

TEST(CompareByEyeDistance, SortsFiftyParticlesWithManyEqualDistancesUnderTheDebugChecks) {
  EyePosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  static_assert(SmokeEmitter::kParticleCount == 50);
  SmokeParticle particles[50];
  // Five rings of ten particles each at the same distance, mixed up.
  for (int i = 0; i < 50; ++i) {
    // (i * 7) % 5 runs 0, 2, 4, 1, 3 and repeats, so each radius from 1 to 5 is used ten times,
    // interleaved.
    const float r = static_cast<float>(1 + (i * 7) % 5);
    // With the eye at the origin, both axis choices lie at distance r.
    particles[i] = (i % 2) ? At(r, 0.0f, 0.0f) : At(0.0f, 0.0f, -r);
  }
  // Any pair of particles on the same ring compares false both ways.
  std::sort(particles, particles + 50, FartherFirst);
  for (int i = 1; i < 50; ++i) {
    const float prev = D3DXVec3Length(&particles[i - 1].position);
    const float cur = D3DXVec3Length(&particles[i].position);
    EXPECT_GE(prev, cur) << i;
  }
  // The farthest ring has radius 5 and the nearest has radius 1.
  EXPECT_FLOAT_EQ(D3DXVec3Length(&particles[0].position), 5.0f);
  EXPECT_FLOAT_EQ(D3DXVec3Length(&particles[49].position), 1.0f);
}

}  // namespace
