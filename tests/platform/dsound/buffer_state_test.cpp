// Play, Stop, cursors, looping and two-part ring locking of secondary buffers, heard through the offline mixer.
#include <cstring>

#include "tests/platform/dsound/dsound_fixture.h"

namespace dsound_test {
namespace {

// 100 frames of a constant 0.5, 16-bit mono at the device rate (one buffer
// frame per device frame).
std::vector<uint8_t> HalfLevel(int frames) { return Pcm16(std::vector<int>(frames, 16384)); }

// Values run start, start+1, and so on, so a heard sample names its frame. For example, Ramp(100,
// 1000) played from frame 30 gives 1030/32768 on the mixer's float scale.
std::vector<int> Ramp(int frames, int start) {
  std::vector<int> v;
  for (int i = 0; i < frames; ++i) v.push_back(start + i);
  return v;
}

using BufferState = DirectSoundTest;

TEST_F(BufferState, OneShotStopsAtItsEndAndReturnsToZero) {
  IDirectSoundBuffer* b = MakeWith(1, 16, 44100, HalfLevel(100));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(b), DWORD{DSBSTATUS_PLAYING});

  std::vector<float> out = Pump(60);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  // Cursors are in bytes: 60 frames of 16-bit mono are 120 bytes.
  EXPECT_EQ(PlayCursor(b), 120u);

  out = Pump(100);
  // Only 40 frames were left, so the next 100 frames are 40 of signal and then silence. out[2 * i]
  // is the left channel of the interleaved stereo mix.
  for (int i = 0; i < 40; ++i) ASSERT_FLOAT_EQ(out[2 * i], 0.5f) << i;
  for (int i = 40; i < 100; ++i) ASSERT_FLOAT_EQ(out[2 * i], 0.0f) << i;
  EXPECT_EQ(Status(b), 0u);
  // A one-shot buffer that runs off its end is rewound to 0, unlike one halted by Stop.
  EXPECT_EQ(PlayCursor(b), 0u);

  // Played again, it starts from the beginning.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  out = Pump(150);
  for (int i = 0; i < 100; ++i) ASSERT_FLOAT_EQ(out[2 * i], 0.5f) << i;
  // Frame 100 lies past the end, so the second run also stops by itself.
  EXPECT_FLOAT_EQ(out[2 * 100], 0.0f);
  EXPECT_EQ(Status(b), 0u);
}

TEST_F(BufferState, PlayOnAPlayingBufferOnlyChangesTheLoopFlag) {
  IDirectSoundBuffer* b = MakeWith(1, 16, 44100, HalfLevel(100));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  Pump(30);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // If Play had restarted the buffer, the cursor would read 0 here instead of the 60 bytes already
  // played.
  EXPECT_EQ(PlayCursor(b), 60u) << "Play restarted a playing buffer";
  EXPECT_EQ(Status(b), DWORD{DSBSTATUS_PLAYING | DSBSTATUS_LOOPING});

  // Now looping: it runs past its end.
  std::vector<float> out = Pump(120);
  // 30 + 120 = 150 frames have played, so frame 149 lies in the second pass and sound carries on
  // past the end of the 100-frame buffer.
  EXPECT_FLOAT_EQ(out[2 * 119], 0.5f);
  // 150 frames mod 100 is 50 frames, which is 100 bytes.
  EXPECT_EQ(PlayCursor(b), 100u);

  // And back to one-shot: it stops at the next end.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(PlayCursor(b), 100u);
  // Only 50 frames remain to the end, so 60 are enough to stop it.
  Pump(60);
  EXPECT_EQ(Status(b), 0u);
}

TEST_F(BufferState, StopKeepsThePosition) {
  IDirectSoundBuffer* b = MakeWith(1, 16, 44100, Pcm16(Ramp(100, 1000)));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  Pump(30);
  ASSERT_EQ(b->Stop(), DS_OK);
  EXPECT_EQ(Status(b), 0u);
  // Stop leaves the cursor at 30 frames (60 bytes) instead of rewinding it.
  EXPECT_EQ(PlayCursor(b), 60u);

  std::vector<float> out = Pump(50);
  // A stopped buffer adds nothing, so every float on both channels is exactly zero.
  for (float s : out) ASSERT_EQ(s, 0.0f);
  EXPECT_EQ(PlayCursor(b), 60u);

  // Play resumes where it stopped.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  out = Pump(1);
  EXPECT_FLOAT_EQ(out[0], 1030 / 32768.0f);
}

TEST_F(BufferState, LoopingWrapsAround) {
  IDirectSoundBuffer* b = MakeWith(1, 16, 44100, Pcm16(Ramp(100, 500)));
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::vector<float> out = Pump(250);
  // Each of the 250 frames is the ramp value at i mod 100: two full wraps and half of a third
  // pass.
  for (int i = 0; i < 250; ++i) ASSERT_FLOAT_EQ(out[2 * i], (500 + i % 100) / 32768.0f) << i;
  // 250 mod 100 is 50 frames, which is 100 bytes.
  EXPECT_EQ(PlayCursor(b), 100u);
  EXPECT_EQ(Status(b), DWORD{DSBSTATUS_PLAYING | DSBSTATUS_LOOPING});
}

TEST_F(BufferState, SetCurrentPositionRoundsDownToABlockAndWorksWhilePlaying) {
  IDirectSoundBuffer* b = MakeWith(2, 16, 44100, Pcm16(Ramp(200, 0)));  // 100 stereo frames
  // Stereo 16-bit frames are 4 bytes, so 43 rounds down to 40.
  ASSERT_EQ(b->SetCurrentPosition(43), DS_OK);
  EXPECT_EQ(PlayCursor(b), 40u);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  Pump(5);
  // Moving the cursor while playing takes effect at the next mix. Byte 8 is frame 2, whose samples
  // are 4 on the left and 5 on the right.
  ASSERT_EQ(b->SetCurrentPosition(8), DS_OK);
  std::vector<float> out = Pump(1);
  EXPECT_FLOAT_EQ(out[0], 4 / 32768.0f);
  EXPECT_FLOAT_EQ(out[1], 5 / 32768.0f);
  // 400 bytes is the whole buffer size, and a position equal to the size is refused.
  EXPECT_EQ(b->SetCurrentPosition(400), DSERR_INVALIDPARAM);
}

TEST_F(BufferState, TwoPartLockAtTheRingEndIsHeardInOrderAfterUnlock) {
  IDirectSoundBuffer* b = Make(1, 16, 44100, 200);  // 100 frames
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // A lock of 80 bytes from 160 in a 200-byte ring splits into 40 bytes at the end and 40 bytes
  // from the start.
  ASSERT_EQ(b->Lock(160, 80, &p1, &n1, &p2, &n2, 0), DS_OK);
  ASSERT_EQ(n1, 40u);
  ASSERT_EQ(n2, 40u);
  ASSERT_NE(p2, nullptr);
  const std::vector<uint8_t> first = Pcm16(Ramp(20, 1000));
  const std::vector<uint8_t> second = Pcm16(Ramp(20, 2000));
  std::memcpy(p1, first.data(), n1);
  std::memcpy(p2, second.data(), n2);

  // Until Unlock the mixer hears the old contents (silence).
  ASSERT_EQ(b->SetCurrentPosition(160), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Ring frames 80 to 99 and then 0 to 19 are heard. Bytes written through the lock pointers are
  // not heard before Unlock.
  for (float s : Pump(40)) ASSERT_EQ(s, 0.0f);
  ASSERT_EQ(b->Stop(), DS_OK);

  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  ASSERT_EQ(b->SetCurrentPosition(160), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::vector<float> out = Pump(40);
  // Started again at byte 160, the first 20 frames come from the end part and the next 20 from the
  // wrapped part.
  for (int i = 0; i < 20; ++i) ASSERT_FLOAT_EQ(out[2 * i], (1000 + i) / 32768.0f) << i;
  for (int i = 0; i < 20; ++i) ASSERT_FLOAT_EQ(out[2 * (20 + i)], (2000 + i) / 32768.0f) << i;
}

TEST_F(BufferState, LockWithoutSecondPointerStopsAtTheRingEnd) {
  IDirectSoundBuffer* b = Make(1, 16, 44100, 200);
  void* p1 = nullptr;
  DWORD n1 = 0;
  // With no second pointer, the part past the ring end is dropped: only 40 of the 80 bytes are
  // granted.
  ASSERT_EQ(b->Lock(160, 80, &p1, &n1, nullptr, nullptr, 0), DS_OK);
  EXPECT_EQ(n1, 40u);
  ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
}

TEST_F(BufferState, LockShowsTheCurrentContentsAndUnlockWritesOnlyWhatWasWritten) {
  IDirectSoundBuffer* b = MakeWith(1, 16, 44100, Pcm16({1, 2, 3, 4}));
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // DSBLOCK_ENTIREBUFFER grants the whole 8-byte buffer as one part, even with a size of 0.
  ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  ASSERT_EQ(n1, 8u);
  EXPECT_EQ(n2, 0u);
  EXPECT_EQ(std::memcmp(p1, Pcm16({1, 2, 3, 4}).data(), 8), 0);
  static_cast<uint8_t*>(p1)[0] = 9;
  // Byte 2 is the low byte of the second sample. Because only 2 bytes are passed to Unlock, this
  // change is discarded.
  static_cast<uint8_t*>(p1)[2] = 9;
  ASSERT_EQ(b->Unlock(p1, 2, p2, 0), DS_OK);  // only the first sample is written back
  ASSERT_EQ(b->Lock(0, 8, &p1, &n1, &p2, &n2, 0), DS_OK);
  // The second sample is still 2, so Unlock copied back only the length it was given.
  EXPECT_EQ(std::memcmp(p1, Pcm16({9, 2, 3, 4}).data(), 8), 0);
  ASSERT_EQ(b->Unlock(p1, 0, p2, 0), DS_OK);
}

TEST_F(BufferState, LockAndUnlockRefuseBadRequests) {
  IDirectSoundBuffer* b = Make(1, 16, 44100, 200);
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // Offset 200 equals the size and is out of range. 201 bytes exceed the buffer. A size of 0 needs
  // DSBLOCK_ENTIREBUFFER. The first part pointer is required.
  EXPECT_EQ(b->Lock(200, 10, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 201, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 10, nullptr, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  // Unlock with no lock outstanding is a call in the wrong state, not a bad argument.
  EXPECT_EQ(b->Unlock(p1, 0, nullptr, 0), DSERR_INVALIDCALL);

  ASSERT_EQ(b->Lock(0, 10, &p1, &n1, &p2, &n2, 0), DS_OK);
  void* q1 = nullptr;
  DWORD m1 = 0;
  // A second lock while one is outstanding is refused as a wrong-state call.
  EXPECT_EQ(b->Lock(20, 10, &q1, &m1, nullptr, nullptr, 0), DSERR_INVALIDCALL);
  uint8_t foreign[10];
  // Unlock must be given the pointer that Lock returned.
  EXPECT_EQ(b->Unlock(foreign, 10, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
}

TEST_F(BufferState, CursorsMoveInSmallWholeBlockSteps) {
  // A one-second music ring, 22 050 Hz stereo 16-bit (block 4).
  IDirectSoundBuffer* b = Make(2, 16, 22050, 88200);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD play = 0, write = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  // Play starts at 0, and nothing has been mixed yet.
  EXPECT_EQ(play, 0u);
  // Write cursor: one device callback (512 frames = 256 buffer frames) ahead.
  EXPECT_EQ(write, 1024u);

  // Each device callback moves the play cursor by 256 frames.
  for (int pass = 1; pass <= 4; ++pass) {
    // The device runs at twice this buffer's rate, so each callback moves the cursor 256 frames ×
    // 4 bytes = 1024 bytes.
    Pump(platform::audio::kCallbackFrames);
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 1024u * pass);
    EXPECT_EQ(write, 1024u * (pass + 1));
  }

  // Odd steps never give a position inside a block.
  DWORD last = play;
  for (int i = 0; i < 20; ++i) {
    // 3 device frames are 1.5 buffer frames. The cursor reports only whole frames, yet the half
    // frames accumulate rather than being lost.
    Pump(3);
    play = PlayCursor(b);
    ASSERT_EQ(play % 4, 0u);
    ASSERT_GE(play, last);
    last = play;
  }
  // The 20 steps are 60 device frames, which is 30 buffer frames or 120 bytes past the 4096
  // reached above.
  EXPECT_EQ(last, 4096u + 30 * 4);

  // The write cursor wraps with the ring.
  ASSERT_EQ(b->SetCurrentPosition(88200 - 400), DS_OK);
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  // Play at 87800 plus 1024 wraps the 88200-byte ring to 624.
  EXPECT_EQ(write, 1024u - 400u);

  // A stopped buffer has both cursors together.
  ASSERT_EQ(b->Stop(), DS_OK);
  ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(write, play);
}

}  // namespace
}  // namespace dsound_test
