// The sound device, its channels and sources: volume and pan conversion, channel rules, the ring refill and its timing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/win32/clock.h"
#include "services/sound/sound_sources.h"
#include "services/sound/sound_streams.h"
#include "services/sound/ysound.h"
#include "services/yfile.h"
#include "tests/services/test_support.h"

namespace {

using services_test::Bytes;
using services_test::Peak;
using services_test::Pump;

struct VolumeCase {
  float linear;
  LONG expected;
};

// Zero, negative and NaN gains all land on -10000, the same value as 2^-10. Gains above 1 give
// positive values: 2.0 gives +1000.
TEST(ConvertVolume, HundredthsOfADecibelFromLinear) {
  const VolumeCase cases[] = {
      {1.0f, 0},      {0.5f, -1000},   {0.25f, -2000}, {0.0009765625f, -10000},
      {0.0f, -10000}, {-1.0f, -10000}, {NAN, -10000},  {2.0f, 1000},  // above 1 is not clamped
      {0.7f, -514},  // 1000 x log2(0.7) = -514.57, truncated toward zero
  };
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(c.linear);
    EXPECT_EQ(ConvertVolume(c.linear), c.expected);
  }
}

// The expected value is pan × 10000, truncated toward zero and clamped to ±10000, with the sign
// flipped when reverse is set. For example, -0.5 reversed gives +5000.
struct PanCase {
  float pan;
  bool reverse;
  LONG expected;
};

TEST(ConvertPan, ScaledClampedAndReversed) {
  const PanCase cases[] = {
      {0.0f, false, 0},          {2.0f, false, 10000}, {-3.0f, false, -10000},
      {-0.5f, true, 5000},       {0.5f, true, -5000},  {0.12345f, false, 1234},  // truncated toward zero
      {-0.12345f, false, -1234},
  };
  for (const PanCase& c : cases) {
    SCOPED_TRACE(c.pan);
    EXPECT_EQ(ConvertPan(c.pan, c.reverse), c.expected);
  }
}

// A stream over bytes in memory that counts what it is asked.
class FakeStream : public YSoundStream {
 public:
  // When a deleted pointer is given, the destructor sets the flag, so a test can see whether the
  // code that took the stream deleted it.
  FakeStream(int channels, int bits, int rate, Bytes data, bool* deleted = nullptr)
      : channels_(channels), bits_(bits), rate_(rate), data_(std::move(data)), deleted_(deleted) {}
  ~FakeStream() override {
    if (deleted_) *deleted_ = true;
  }
  void GetFormat(int* c, int* b, int* r) override {
    *c = channels_;
    *b = bits_;
    *r = rate_;
  }
  // Copies at most what remains after position_, and returns 0 once the data is used up. bytesRead
  // keeps growing across rewinds, so it totals every byte handed out.
  int Read(uint8_t* destination, uint32_t length) override {
    const size_t n = std::min<size_t>(length, data_.size() - position_);
    if (n) std::memcpy(destination, data_.data() + position_, n);
    position_ += n;
    bytesRead += n;
    return static_cast<int>(n);
  }
  // Every attempt is counted, including failed ones. When rewindWorks is false the position stays
  // where it was, so later reads keep returning 0.
  bool Rewind() override {
    ++rewinds;
    if (!rewindWorks) return false;
    position_ = 0;
    return true;
  }
  bool Open(const char*) override { return true; }

  // These fields are public so tests can read them and set rewindWorks after building the stream.
  size_t bytesRead = 0;
  int rewinds = 0;
  bool rewindWorks = true;

 private:
  int channels_, bits_, rate_;
  Bytes data_;
  size_t position_ = 0;
  bool* deleted_;
};

// A buffer that refuses to play and counts its releases.
class RefusingBuffer : public IDirectSoundBuffer {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return ++releases; }
  HRESULT GetCurrentPosition(LPDWORD, LPDWORD) override { return DS_OK; }
  HRESULT GetStatus(LPDWORD status) override {
    *status = 0;
    return DS_OK;
  }
  HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT Play(DWORD, DWORD, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT SetCurrentPosition(DWORD) override { return DS_OK; }
  HRESULT SetFormat(LPCWAVEFORMATEX) override { return DS_OK; }
  HRESULT SetVolume(LONG) override { return DS_OK; }
  HRESULT SetPan(LONG) override { return DS_OK; }
  HRESULT Stop() override { return DS_OK; }
  HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DS_OK; }
  int releases = 0;
};

class RefusingSource : public YSoundSource {
 public:
  // Hands out the member buffer, so the test can later count how many times the device released
  // it.
  bool AcquireBuffer(IDirectSoundBuffer** out) override {
    *out = &buffer;
    return true;
  }
  int Refill(IDirectSoundBuffer*) override { return 1; }
  unsigned Flags() const override { return 0; }
  RefusingBuffer buffer;
};

class SoundDevice : public ::testing::Test {
 protected:
  // The fake clock starts at 1000 ms before Init, so every later time the device records is
  // measured against this hook. The device is opened with four channels.
  void SetUp() override {
    clock_.milliseconds = 1000;
    platform::SetClockHook(&clock_);
    ASSERT_TRUE(device().Init(nullptr, 4));
    Pump(1);  // from here on only the test pump advances the mixer
  }
  void TearDown() override {
    device().Shutdown();
    platform::SetClockHook(nullptr);
  }
  // The device is a process-wide singleton shared by every test, which is why TearDown shuts it
  // down.
  static YSound& device() { return YSound::Instance(); }
  // Moves only the fake clock. The device sees the change when Update next reads it.
  void Advance(DWORD ms) { clock_.milliseconds += ms; }

  platform::ClockHook clock_;
};

// A gain of 0.0 converts to -10000. The play is refused with kSoundVolumeTooLow, and neither
// channel 0 nor the source is left pointing at the other.
TEST_F(SoundDevice, AVolumeAtTheMinimumIsRefusedAndTheChannelStaysFree) {
  FakeStream* stream = new FakeStream(2, 16, 22050, services_test::ConstantPcm16(2, 100, 1000));
  YStreamSource source(stream, YSoundSource::kLoop, 1);
  EXPECT_EQ(device().PlaySource(&source, 0.0f, 0.0f, 0), 0);
  EXPECT_EQ(device().errorCode, kSoundVolumeTooLow);
  EXPECT_EQ(device().channels[0].source, nullptr);
  EXPECT_EQ(source.channel, nullptr);
}

// SetUp opened four channels, so the fifth source finds none free. The first four are expected to
// fill channels 0 to 3 in order.
TEST_F(SoundDevice, WithEveryChannelBusyNothingIsInterrupted) {
  std::vector<std::unique_ptr<YStreamSource>> sources;
  for (int i = 0; i < 5; ++i)
    sources.push_back(std::make_unique<YStreamSource>(
        new FakeStream(1, 16, 22050, services_test::ConstantPcm16(1, 100, 1000)), YSoundSource::kLoop, 1));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(device().PlaySource(sources[i].get(), 1.0f, 0.0f, 0), 1);
  EXPECT_EQ(device().FindFreeChannel(), -1);
  EXPECT_EQ(device().PlaySource(sources[4].get(), 1.0f, 0.0f, 0), 0);
  EXPECT_EQ(device().errorCode, kSoundNoFreeChannel);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sources[i]->channel, &device().channels[i]);
  EXPECT_EQ(sources[4]->channel, nullptr);
  // Destroying a playing source frees its channel.
  sources[1].reset();
  EXPECT_EQ(device().FindFreeChannel(), 1);
}

// With a 16-second ring, the ring is 22050 frames × 2 channels × 2 bytes × 16 = 1,411,200 bytes.
// The prefill reads half of that, 705,600 bytes, well within the 2,000,000 the stream holds.
TEST_F(SoundDevice, ARingIsBufferSecondsLongAndPrefilledByHalf) {
  auto* stream = new FakeStream(2, 16, 22050, Bytes(2000000, 1));
  YStreamSource source(stream, YSoundSource::kLoop, 16);
  ASSERT_EQ(device().PlaySource(&source, 1.0f, 0.0f, 0), 1);
  EXPECT_EQ(source.bufferBytes, 22050u * 2 * 2 * 16);
  EXPECT_EQ(stream->bytesRead, 22050u * 2 * 2 * 16 / 2);
}

struct RingCase {
  int channels;
  int rate;
  // Worked example: mono at 11025 Hz gives a 22050-byte ring. Half of that is 11025, which rounds
  // down to 11024 because a frame is 2 bytes.
  uint32_t prefill;  // half the ring, rounded down to whole frames
};

TEST_F(SoundDevice, RefillsAreWholeFrames) {
  // Stereo at 11025 Hz gives a 44100-byte ring; its half, 22050, rounds down to the 4-byte frame
  // as 22048. Stereo at 22050 Hz gives a half of exactly 44100, which is already whole frames.
  const RingCase cases[] = {{1, 11025, 11024}, {2, 11025, 22048}, {2, 22050, 44100}};
  for (const RingCase& c : cases) {
    // Folds channels and rate into one traced number; for example, stereo at 11025 Hz shows as
    // 211025.
    SCOPED_TRACE(c.channels * 100000 + c.rate);
    auto* stream = new FakeStream(c.channels, 16, c.rate, Bytes(200000, 1));
    YStreamSource source(stream, YSoundSource::kLoop, 1);
    ASSERT_EQ(device().PlaySource(&source, 1.0f, 0.0f, 0), 1);
    EXPECT_EQ(source.writePosition, c.prefill);
    EXPECT_EQ(stream->bytesRead, c.prefill);
    for (int pass = 0; pass < 5; ++pass) {
      // The pumped amount grows by 37 on each pass, so the play cursor stops at varied offsets.
      // The write position must still end on a frame boundary after every refill.
      Pump(4410 + 37 * pass);
      Advance(100);
      device().Update();
      EXPECT_EQ(source.writePosition % source.blockAlign, 0u);
    }
  }
}

// Starting the source counts as the last pass. At 99 ms nothing is read; the refill comes at
// exactly 100 ms, and the same 100 ms gap is required before the next one.
TEST_F(SoundDevice, UpdatesRefillAtMostEvery100Milliseconds) {
  auto* stream = new FakeStream(2, 16, 22050, Bytes(2000000, 1));
  YStreamSource source(stream, YSoundSource::kLoop, 1);
  ASSERT_EQ(device().PlaySource(&source, 1.0f, 0.0f, 0), 1);
  Pump(4410);
  Advance(99);
  device().Update();  // 99 ms after the last pass: nothing
  const size_t afterStart = stream->bytesRead;
  Advance(1);
  device().Update();
  const size_t afterFirst = stream->bytesRead;
  EXPECT_GT(afterFirst, afterStart);
  Pump(4410);
  Advance(50);
  device().Update();
  EXPECT_EQ(stream->bytesRead, afterFirst);
  Advance(50);
  device().Update();
  EXPECT_GT(stream->bytesRead, afterFirst);
}

// 2205 frames at 22050 Hz is 0.1 s of data, at 16384, which is half of full scale. Because no loop
// flag is set, the source reaches silence without ever rewinding, and the channel stays held after
// an Update.
TEST_F(SoundDevice, ANonLoopingStreamEndsInSilenceWhileItsChannelPlaysOn) {
  auto* stream = new FakeStream(2, 16, 22050, services_test::ConstantPcm16(2, 2205, 16384));
  YStreamSource source(stream, 0, 1);
  ASSERT_EQ(device().PlaySource(&source, 1.0f, 0.0f, 0), 1);
  const std::vector<float> start = Pump(2000);
  EXPECT_NEAR(start[1000], 0.5f, 0.01f);
  Pump(2800);  // past the 0.1 s of data
  const std::vector<float> after = Pump(4000);
  EXPECT_EQ(Peak(after), 0.0f);
  Advance(400);
  device().Update();
  EXPECT_EQ(source.channel, &device().channels[0]);
  EXPECT_EQ(stream->rewinds, 0);
}

struct LoopEndCase {
  const char* what;
  size_t frames;
  bool rewindWorks;
  int rewindsPerRead;
};

// ReadLooped returns 0 in both cases and tries exactly one rewind per read. The output starts
// filled with 0xEE, so any byte it failed to write would show up in the check.
TEST_F(SoundDevice, ALoopingStreamThatCannotGoOnFillsWithSilence) {
  const LoopEndCase cases[] = {
      {"rewind fails", 100, false, 1},
      {"empty stream", 0, true, 1},
  };
  for (const LoopEndCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto* stream = new FakeStream(1, 16, 22050, services_test::ConstantPcm16(1, static_cast<int>(c.frames), 500));
    stream->rewindWorks = c.rewindWorks;
    YStreamSource source(stream, YSoundSource::kLoop, 1);
    Bytes out(1000, 0xEE);
    EXPECT_EQ(source.ReadLooped(stream, out.data(), static_cast<uint32_t>(out.size())), 0);
    EXPECT_EQ(stream->rewinds, c.rewindsPerRead);
    // Mono 16-bit data has 2 bytes per frame, so in the failing-rewind case the first 200 bytes
    // are real data and every byte after them must be zero.
    const size_t sound = c.frames * 2;
    for (size_t i = sound; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  }
}

// 441 frames of mono 16-bit audio is 882 bytes, or 20 ms at 22050 Hz. The play starts at 1000 ms
// on the fake clock. At 1150 ms the channel is still held; at 1300 ms it is freed, but the source
// itself survives until DestroySource.
TEST_F(SoundDevice, AOneShotSourceIsReleasedAtTheFirstUpdate300MillisecondsAfterItsStart) {
  services_test::ScratchDir dir;
  services_test::WriteFile("shot.raw", services_test::ConstantPcm16(1, 441, 8000));  // 20 ms at 22050 Hz
  YFile file;
  ASSERT_TRUE(file.Open("shot.raw", 0));
  YStaticSource* source = device().CreateStaticFromFile(file, 882, 1, 16, 22050, 0);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(device().PlaySource(source, 1.0f, 0.0f, 0), 1);
  EXPECT_GT(Peak(Pump(441)), 0.2f);
  Pump(4410);  // the sound has ended
  Advance(150);
  device().Update();
  EXPECT_EQ(source->channel, &device().channels[0]);  // too early
  Advance(150);
  device().Update();
  EXPECT_EQ(source->channel, nullptr);
  EXPECT_EQ(device().channels[0].source, nullptr);
  device().DestroySource(source);
}

// The buffer refuses to play, so PlaySource fails with kSoundPlayFailed, releases the buffer once
// and clears the channel's pointer. StopAll and Shutdown afterwards must not release it a second
// time.
TEST_F(SoundDevice, AFailedPlayReleasesTheBufferOnce) {
  RefusingSource source;
  EXPECT_EQ(device().PlaySource(&source, 1.0f, 0.0f, 0), 0);
  EXPECT_EQ(device().errorCode, kSoundPlayFailed);
  EXPECT_EQ(source.buffer.releases, 1);
  EXPECT_EQ(device().channels[0].buffer, nullptr);
  device().StopAll();
  device().Shutdown();
  EXPECT_EQ(source.buffer.releases, 1);
  EXPECT_EQ(source.channel, nullptr);
}

struct TailCase {
  int bits;
  uint8_t silence;
};

// The file holds only 100 bytes but the sample asks for 200. The missing tail is filled with PCM
// silence: 0x00 for signed 16-bit samples and 0x80 for unsigned 8-bit ones.
TEST_F(SoundDevice, AStaticSampleThatRunsPastTheFileEndsInSilence) {
  services_test::ScratchDir dir;
  services_test::WriteFile("short.raw", Bytes(100, 0x55));
  for (const TailCase& c : {TailCase{16, 0x00}, TailCase{8, 0x80}}) {
    SCOPED_TRACE(c.bits);
    YFile file;
    ASSERT_TRUE(file.Open("short.raw", 0));
    YStaticSource* source = device().CreateStaticFromFile(file, 200, 1, c.bits, 22050, 0);
    ASSERT_NE(source, nullptr);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // Locking the whole 200 bytes from offset 0 is expected to come back as a single region, which
    // is why only p1 is checked.
    ASSERT_GE(source->buffer->Lock(0, 200, &p1, &n1, &p2, &n2, 0), 0);
    ASSERT_EQ(n1, 200u);
    const auto* bytes = static_cast<const uint8_t*>(p1);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(bytes[i], 0x55);
    for (int i = 100; i < 200; ++i) ASSERT_EQ(bytes[i], c.silence);
    source->buffer->Unlock(p1, n1, p2, n2);
    device().DestroySource(source);
  }
}

// Static samples expose the 3D buffer interface, while a stream ring only takes volume. The
// interface obtained here is released straight away.
TEST_F(SoundDevice, SamplesHave3DControlAndStreamRingsVolumeControl) {
  services_test::ScratchDir dir;
  services_test::WriteFile("s.raw", Bytes(100, 0));
  YFile file;
  ASSERT_TRUE(file.Open("s.raw", 0));
  YStaticSource* sample = device().CreateStaticFromFile(file, 100, 1, 16, 22050, 0);
  ASSERT_NE(sample, nullptr);
  void* object = nullptr;
  ASSERT_GE(sample->buffer->QueryInterface(IID_IDirectSound3DBuffer, &object), 0);
  static_cast<IDirectSound3DBuffer*>(object)->Release();
  device().DestroySource(sample);

  // A ring of 0.5 full scale at volume 0.5 (-1000) is heard at 10^(-1000/2000) of it.
  auto* stream = new FakeStream(2, 16, 22050, services_test::ConstantPcm16(2, 22050, 16384));
  YStreamSource music(stream, YSoundSource::kLoop, 1);
  ASSERT_EQ(device().PlaySource(&music, 0.5f, 0.0f, 0), 1);
  EXPECT_EQ(device().channels[0].volume, -1000);
  EXPECT_EQ(device().channels[0].buffer->QueryInterface(IID_IDirectSound3DBuffer, &object), E_NOINTERFACE);
  const std::vector<float> out = Pump(2000);
  // 0.5 × 10^-0.5 is about 0.158.
  EXPECT_NEAR(out[1000], 0.5f * std::pow(10.0f, -0.5f), 0.005f);
}

// This test uses no fixture, so it closes the device itself first. CreateStreamSource still
// deletes the stream it was handed. Update and StopAll on the closed device are expected simply to
// return.
TEST(SoundDeviceClosed, OperationsRecordThatTheDeviceIsClosed) {
  YSound& device = YSound::Instance();
  device.Shutdown();
  EXPECT_EQ(device.CreateBuffer(100, 1, 16, 22050), nullptr);
  EXPECT_EQ(device.errorCode, kSoundDeviceClosed);
  bool deleted = false;
  EXPECT_EQ(device.CreateStreamSource("x", new FakeStream(1, 16, 22050, {}, &deleted), 0, 1), nullptr);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(device.PlaySource(nullptr, 1.0f, 0.0f, 0), 0);
  EXPECT_EQ(device.errorCode, kSoundDeviceClosed);
  device.Update();
  device.StopAll();
}

// A WAV stream over a missing file, and a null name with a null stream, both yield no source. A
// FakeStream always opens, and a source made from it carries only the kStream flag because the
// requested flags were 0.
TEST_F(SoundDevice, AStreamThatDoesNotOpenIsDeleted) {
  bool deleted = false;
  EXPECT_EQ(device().CreateStreamSource("missing.wav", new YWavStream(), 0, 1), nullptr);
  EXPECT_EQ(device().CreateStreamSource(nullptr, nullptr, 0, 1), nullptr);
  YStreamSource* made = device().CreateStreamSource("x", new FakeStream(1, 16, 22050, {}, &deleted), 0, 1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->flags, YSoundSource::kStream);
  device().DestroySource(made);
  EXPECT_TRUE(deleted);
}

}  // namespace

namespace {

// Volume 0.5 gives -1000. A pan of 1.0 gives 10000, which silences the even (left) samples and
// keeps the odd (right) ones. The minimum of 0.25 is -2000, so a volume of 0.125, at -3000, falls
// below it and frees the channel.
TEST_F(SoundDevice, ChannelVolumePanAndMinimum) {
  auto* stream = new FakeStream(2, 16, 22050, services_test::ConstantPcm16(2, 22050, 16384));
  YStreamSource music(stream, YSoundSource::kLoop, 1);
  ASSERT_EQ(device().PlaySource(&music, 1.0f, 0.0f, 0), 1);
  EXPECT_TRUE(device().IsSourcePlaying(&music));
  YSoundChannel& channel = device().channels[0];
  channel.SetVolume(0.5f);
  EXPECT_EQ(channel.volume, -1000);
  EXPECT_NEAR(Pump(100)[50 * 2], 0.5f * std::pow(10.0f, -0.5f), 0.005f);
  channel.SetPan(1.0f);  // right: the left channel is silenced
  EXPECT_EQ(channel.pan, 10000);
  const std::vector<float> panned = Pump(100);
  EXPECT_NEAR(panned[50 * 2], 0.0f, 0.001f);
  EXPECT_GT(panned[50 * 2 + 1], 0.1f);
  channel.SetMinimumVolume(0.25f);  // -2000: still above it
  EXPECT_EQ(channel.source, &music);
  channel.SetVolume(0.125f);  // -3000: below the minimum, so it stops
  EXPECT_EQ(channel.source, nullptr);
  EXPECT_FALSE(device().IsSourcePlaying(&music));
  EXPECT_FALSE(device().IsSourcePlaying(nullptr));
}

// 8000 / 32768 is about 0.244. After that, the master volume is set to -1000, and the minimum of
// 0.75 works out to 1000 × log2(0.75) = -415.04, truncated to -415. That minimum is above the
// master volume, so the looping sample stops and a new play is refused.
TEST_F(SoundDevice, AMinimumAboveTheMasterVolumeSilencesTheDevice) {
  const Bytes data = services_test::ConstantPcm16(1, 2205, 8000);
  YStaticSource* sample = device().CreateStaticFromMemory(data.data(), static_cast<uint32_t>(data.size()), 1, 16, 22050,
                                                          YSoundSource::kLoop);
  ASSERT_NE(sample, nullptr);
  ASSERT_EQ(device().PlaySourceEx(sample, 1.0f, 0.0f, 0, 0), 1);
  EXPECT_NEAR(Pump(100)[50 * 2], 8000 / 32768.0f, 0.005f);
  device().SetMasterVolume(0.5f);
  EXPECT_EQ(device().masterVolume, -1000);
  device().SetMinimumVolume(0.75f);  // above the master volume
  EXPECT_FALSE(device().IsSourcePlaying(sample));
  EXPECT_EQ(device().PlaySource(sample, 1.0f, 0.0f, 0), 0);
  EXPECT_EQ(device().errorCode, kSoundVolumeTooLow);
  // Both settings are restored to their defaults before the channel-level part of the test, so
  // that part can play again.
  device().SetMinimumVolume(0.0f);
  device().SetMasterVolume(1.0f);
  // A channel stopped by its index; a one-shot play of a looping source.
  ASSERT_EQ(device().channels[2].PlayWithFlags(sample, 1.0f, 0.0f, 0), 1);
  device().StopChannel(2);
  // Index 99 is beyond the four channels; the call is expected simply to return.
  device().StopChannel(99);
  EXPECT_FALSE(device().IsSourcePlaying(sample));
  device().DestroySource(sample);
}

}  // namespace
