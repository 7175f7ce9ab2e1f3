// SmokeEmitter on the recording device: emission from C-library random numbers, respawn and drift rules, the eye-facing
// square and its fading grey, one draw per particle, and an emitter without a buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/smoke_emitter.h"
#include "tests/support/recording_device.h"

namespace {

using test_support::Recorded;
using test_support::RecordingDevice;

constexpr int kCount = SmokeEmitter::kParticleCount;

// The random angle as the C library's next number gives it.
float NextAngle() { return 2.0f * 3.14159f * static_cast<float>(std::rand() % 1000) / 1000.0f; }

class Smoke : public ::testing::Test {
 protected:
  void SetUp() override {
    std::srand(1234);
    smoke = new SmokeEmitter(device, D3DXVECTOR3(0, 50, 0));
  }
  void TearDown() override {
    smoke->DestroyDeviceResources();
    delete smoke;
    device->Release();
    EXPECT_EQ(RecordingDevice::LiveBuffers(), 0);
  }
  RecordingDevice* device = new RecordingDevice();
  SmokeEmitter* smoke = nullptr;
};

TEST_F(Smoke, EveryParticleStartsAtTheEmitterGoingStraightUp) {
  EXPECT_FLOAT_EQ(smoke->lastTime, 0.0f);
  EXPECT_EQ(smoke->lifeBase, 0);
  ASSERT_EQ(device->created.size(), 1u);
  EXPECT_EQ(device->created[0].length, 96u);
  EXPECT_EQ(device->created[0].usage, DWORD{D3DUSAGE_WRITEONLY});
  EXPECT_EQ(device->created[0].fvf, 0x142u);
  EXPECT_EQ(device->created[0].pool, D3DPOOL_MANAGED);
  // The lives are the cosines of the first 50 random angles after the seed.
  std::srand(1234);
  for (int i = 0; i < kCount; ++i) {
    const SmokeParticle& p = smoke->particles[i];
    EXPECT_EQ(p.position, D3DXVECTOR3(0, 50, 0)) << i;
    EXPECT_EQ(p.velocity, D3DXVECTOR3(0, 20, 0)) << i;
    EXPECT_FLOAT_EQ(p.age, 0.0f) << i;
    EXPECT_FLOAT_EQ(p.life, std::cos(NextAngle())) << i;
  }
}

TEST_F(Smoke, PositionsMoveWithApplicationTimeAgesWithElapsedTime) {
  for (SmokeParticle& p : smoke->particles) p.life = 5.0f;  // none is emitted again
  smoke->SetEmitter(D3DXVECTOR3(1, 2, 3));
  // dt = 0.5 s of application time, 0.005 s of frame time: still straight up.
  smoke->Update(0.5f, 0.005f, D3DXVECTOR3(0, 10, 0), 0.0f);
  for (const SmokeParticle& p : smoke->particles) {
    EXPECT_FLOAT_EQ(p.position.y, 60.0f);
    EXPECT_FLOAT_EQ(p.age, 0.005f);
    EXPECT_FLOAT_EQ(p.life, 4.995f);
    EXPECT_FLOAT_EQ(p.size, 0.405f);
    EXPECT_EQ(p.velocity, D3DXVECTOR3(0, 20, 0));  // age 0.01 not yet passed: no drift
  }
  EXPECT_FLOAT_EQ(smoke->lastTime, 0.5f);
}

TEST_F(Smoke, APauseSpanIsNotMovedThrough) {
  for (SmokeParticle& p : smoke->particles) p.life = 5.0f;
  smoke->Update(2.0f, 0.001f, D3DXVECTOR3(0, 1, 0), 0.0f);
  const D3DXVECTOR3 before = smoke->particles[0].position;
  // Three seconds paused: application time 5 with a paused span of 3 moves nothing.
  smoke->Update(5.0f, 0.001f, D3DXVECTOR3(0, 1, 0), 3.0f);
  EXPECT_EQ(smoke->particles[0].position, before);
  EXPECT_FLOAT_EQ(smoke->lastTime, 5.0f);
}

// Over a seeded run of frames: a particle is emitted again from the emitter,
// heading along the normalised direction at 20, once its life falls below 0
// or its age passes 1; an older one drifts with x in [0, 2] and y, z on a
// circle of radius 7; its size is its age + 0.4.
TEST_F(Smoke, RespawnInvariantsAndDriftBoundsOverASeededRun) {
  const D3DXVECTOR3 direction(0, 3, 4), heading(0, 12, 16);
  const D3DXVECTOR3 emitter(0, 3.519f, 1.402f);
  smoke->SetEmitter(emitter);
  smoke->Update(100.0f, 0.02f, direction, 0.0f);  // the first update jumps by the whole time
  int respawned = 0, drifting = 0, negativeLives = 0;
  for (int frame = 1; frame <= 200; ++frame) {
    SmokeParticle previous[kCount];
    std::memcpy(previous, smoke->particles, sizeof previous);
    smoke->Update(100.0f + 0.02f * frame, 0.02f, direction, 0.0f);
    for (int i = 0; i < kCount; ++i) {
      const SmokeParticle& p = smoke->particles[i];
      const SmokeParticle& was = previous[i];
      EXPECT_FLOAT_EQ(p.size, p.age + 0.4f);
      EXPECT_LE(p.age, 1.0f);
      EXPECT_LE(p.life, 1.0f);
      const bool due = was.life - 0.02f < 0.0f || was.age + 0.02f > 1.0f;
      if (due) {
        ++respawned;
        EXPECT_EQ(p.position, emitter) << frame << " " << i;
        EXPECT_FLOAT_EQ(p.age, 0.0f);
        EXPECT_NEAR(p.velocity.y, heading.y, 1e-4f);
        EXPECT_NEAR(p.velocity.z, heading.z, 1e-4f);
        EXPECT_GE(p.life, -1.0f);
        negativeLives += p.life < 0.0f;
      } else {
        ++drifting;
        EXPECT_FLOAT_EQ(p.age, was.age + 0.02f);
        EXPECT_FLOAT_EQ(p.life, was.life - 0.02f);
        // Moved by 0.02 s of the velocity it had, then given a new drift.
        EXPECT_NEAR(p.position.y, was.position.y + 0.02f * was.velocity.y, 1e-3f);
        EXPECT_GE(p.velocity.x, 0.0f);
        EXPECT_LE(p.velocity.x, 2.0f);
        EXPECT_NEAR(p.velocity.y * p.velocity.y + p.velocity.z * p.velocity.z, 49.0f, 1e-3f);
        EXPECT_NEAR(p.velocity.x, 2.0f * (p.velocity.z / 7) * (p.velocity.z / 7), 1e-5f);
      }
    }
  }
  EXPECT_GT(respawned, 200);
  EXPECT_GT(drifting, 2000);
  // About half of all emissions come out with a negative life.
  EXPECT_GT(negativeLives, respawned / 4);
  EXPECT_LT(negativeLives, respawned * 3 / 4);
}

TEST_F(Smoke, ASeededRunRepeats) {
  auto run = [&] {
    std::srand(99);
    SmokeEmitter emitter(device, D3DXVECTOR3(0, 50, 0));
    for (int frame = 1; frame <= 30; ++frame) emitter.Update(0.016f * frame, 0.016f, D3DXVECTOR3(0, 1, 0), 0);
    std::vector<SmokeParticle> out(emitter.particles, emitter.particles + kCount);
    emitter.DestroyDeviceResources();
    return out;
  };
  const auto first = run(), second = run();
  ASSERT_EQ(std::memcmp(first.data(), second.data(), sizeof(SmokeParticle) * kCount), 0);
}

TEST_F(Smoke, EachParticleIsOneEyeFacingSquareThatFadesWithAge) {
  struct Case {
    float age;
    DWORD colour;
  };
  // g = 255 - ftol(255 x age).
  const Case cases[] = {
      {0.0f, 0x01FFFFFFu}, {0.25f, 0x01C0C0C0u}, {0.5f, 0x01808080u}, {0.999f, 0x01010101u}, {1.0f, 0x01000000u}};
  const D3DXVECTOR3 eye(0, 50, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    SmokeParticle& p = smoke->particles[7];
    p.position = D3DXVECTOR3(0, 50, 0);
    p.age = c.age;
    p.size = c.age + 0.4f;
    device->calls.clear();
    EXPECT_EQ(smoke->Render(device, eye, 7), D3D_OK);
    const auto draws = device->Draws();
    ASSERT_EQ(draws.size(), 1u);
    const Recorded& draw = draws[0];
    EXPECT_EQ(draw.a, DWORD{D3DPT_TRIANGLESTRIP});
    EXPECT_EQ(draw.c, 2u);
    EXPECT_EQ(draw.fvf, 0x142u);
    EXPECT_EQ(draw.stride, 24u);
    SmokeVertex v[4];
    ASSERT_EQ(draw.vertices.size(), sizeof v);
    std::memcpy(v, draw.vertices.data(), sizeof v);
    const float s = c.age + 0.4f;
    const float corners[4][4] = {{-s, s, 0, 0}, {s, s, 1, 0}, {-s, -s, 0, 1}, {s, -s, 1, 1}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(v[i].x, corners[i][0]);
      EXPECT_FLOAT_EQ(v[i].y, corners[i][1]);
      EXPECT_FLOAT_EQ(v[i].z, 0.0f);
      EXPECT_FLOAT_EQ(v[i].u, corners[i][2]);
      EXPECT_FLOAT_EQ(v[i].v, corners[i][3]);
      EXPECT_EQ(v[i].diffuse, c.colour);
    }
    // Facing the eye along +z with its top toward world up.
    const D3DMATRIX& w = draw.world;
    EXPECT_FLOAT_EQ(w._11, 1.0f);
    EXPECT_FLOAT_EQ(w._22, 1.0f);
    EXPECT_FLOAT_EQ(w._33, 1.0f);
    EXPECT_FLOAT_EQ(w._42, 50.0f);
    EXPECT_EQ(draw.states.at(D3DRS_ALPHABLENDENABLE), DWORD{TRUE});
    EXPECT_EQ(draw.states.at(D3DRS_SRCBLEND), DWORD{D3DBLEND_SRCCOLOR});
    EXPECT_EQ(draw.states.at(D3DRS_DESTBLEND), DWORD{D3DBLEND_INVSRCCOLOR});
    EXPECT_EQ(draw.states.at(D3DRS_LIGHTING), DWORD{FALSE});
    EXPECT_EQ(device->states.at(D3DRS_ALPHABLENDENABLE), DWORD{FALSE});
    EXPECT_EQ(device->states.at(D3DRS_LIGHTING), DWORD{TRUE});
    EXPECT_EQ(device->states.at(D3DRS_ZWRITEENABLE), DWORD{TRUE});
  }
}

TEST_F(Smoke, ASlantedSightLineKeepsTheTopTowardWorldUp) {
  SmokeParticle& p = smoke->particles[0];
  p.position = D3DXVECTOR3(0, 0, 0);
  smoke->Render(device, D3DXVECTOR3(10, 10, 0), 0);
  const D3DMATRIX w = device->Draws().at(0).world;
  const float r2 = std::sqrt(0.5f);
  // d = (r2, r2, 0); u = (-r2, r2, 0); right = u x d = (0, 0, -1).
  EXPECT_NEAR(w._31, r2, 1e-6f);
  EXPECT_NEAR(w._32, r2, 1e-6f);
  EXPECT_NEAR(w._21, -r2, 1e-6f);
  EXPECT_NEAR(w._22, r2, 1e-6f);
  EXPECT_NEAR(w._13, -1.0f, 1e-6f);
  EXPECT_NEAR(w._11, 0.0f, 1e-6f);
}

TEST_F(Smoke, FiftyParticlesAreFiftyDraws) {
  for (int i = 0; i < kCount; ++i) smoke->Render(device, D3DXVECTOR3(0, 0, 100), i);
  EXPECT_EQ(device->Draws().size(), 50u);
  // One small buffer refilled for every particle: nothing more was created.
  EXPECT_EQ(device->created.size(), 1u);
}

TEST(SmokeWithoutBuffer, DrawsNothingAndSucceeds) {
  auto* device = new RecordingDevice();
  device->failVertexBuffers = 1;
  {
    SmokeEmitter smoke(device, D3DXVECTOR3(0, 50, 0));
    EXPECT_EQ(smoke.vertexBuffer, nullptr);
    device->calls.clear();
    EXPECT_EQ(smoke.Render(device, D3DXVECTOR3(0, 0, 10), 0), S_OK);
    EXPECT_TRUE(device->calls.empty());
    smoke.Update(1.0f, 0.1f, D3DXVECTOR3(0, 1, 0), 0);  // the particles still move
    smoke.DestroyDeviceResources();
  }
  device->Release();
}

}  // namespace
