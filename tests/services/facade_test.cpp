// The sound facade over SDL's dummy driver, mixed through the test pump: settings, samples and voice copies, the 3-D
// sound, music, and damaged data.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "platform/win32/clock.h"
#include "services/ini_settings.h"
#include "services/sound/sound_facade.h"
#include "services/sound/ysound.h"
#include "services/ylog.h"
#include "tests/services/test_support.h"

namespace {

using services_test::ArchiveEntryPlan;
using services_test::ArchiveSamplePlan;
using services_test::Bytes;
using services_test::ConstantPcm16;
using services_test::Peak;
using services_test::Pump;
using services_test::WriteFile;
using services_test::WriteText;

// 9830 / 32768 is 0.29999, so the mixed output of one shot voice lands within the 0.01 tolerances
// against kShotLevel.
constexpr int16_t kShot = 9830;  // 0.3 of full scale
constexpr float kShotLevel = 0.3f;

// Each entry is a name, the number of its first sample in StandardSamples and how many consecutive
// samples are its variants: limon takes samples 1 to 3, train sample 4.
std::vector<ArchiveEntryPlan> StandardEntries() { return {{"shot", 0, 1}, {"limon", 1, 3}, {"train", 4, 1}}; }

// Each plan is rate, bits and PCM bytes; ConstantPcm16(channels, frames, level) holds one level
// throughout. The output runs at 44100 frames a second, so the 2205-frame shot lasts 4410 device
// frames, and the train's 16384 is a level of 0.5.
std::vector<ArchiveSamplePlan> StandardSamples() {
  return {
      {22050, 16, ConstantPcm16(1, 2205, kShot)},  // 0: shot, 0.1 s
      {22050, 16, ConstantPcm16(1, 2205, 4000)},   // 1-3: limon's variants
      {22050, 16, ConstantPcm16(1, 2205, 5000)},  {22050, 16, ConstantPcm16(1, 2205, 6000)},
      {22050, 16, ConstantPcm16(1, 4410, 16384)},  // 4: train, 0.2 s
  };
}

class Facade : public ::testing::Test {
 protected:
  // The facade reads time from clock_ from here on; Play moves it forward 100 ms per step, and a
  // test may set it outright.
  void SetUp() override {
    clock_.milliseconds = 5000;
    platform::SetClockHook(&clock_);
  }
  void TearDown() override {
    // Detaching comes first: a test that stops at a failed ASSERT leaves its stack YLog destroyed
    // but still attached, and the reset must not reach it.
    SetProcessLog(nullptr);
    SoundResetForTest();
    platform::SetClockHook(nullptr);
  }

  // Writes the settings file and the archive, then starts the facade.
  void Start(const std::string& soundSection, const std::string& prefix = "") {
    Bytes hdr, rus;
    services_test::MakeArchive(StandardEntries(), StandardSamples(), &hdr, &rus);
    // The prefix is both a directory and a string put straight in front of "hdr" and "rus", so it
    // needs its trailing slash, as "data/".
    StartWith(soundSection, hdr, rus, prefix);
  }
  void StartWith(const std::string& soundSection, const Bytes& hdr, const Bytes& rus, const std::string& prefix = "") {
    // The section text is appended as given, so each of its lines must end in "\r\n"; the [Game]
    // section comes first.
    WriteText("korvash.ini", "[Game]\r\nmusic=1\r\n[Sound]\r\n" + soundSection);
    if (!prefix.empty()) std::filesystem::create_directories(prefix);
    WriteFile(prefix + "hdr", hdr);
    WriteFile(prefix + "rus", rus);
    // An ASSERT in a helper returns only from the helper, so the test body goes on after a failure
    // here.
    ASSERT_TRUE(IniSetFile("korvash.ini"));
    SoundInit();
    ASSERT_TRUE(YSound::Instance().IsOpen());
    Pump(1);  // from here on only the test pump advances the mixer
  }
  // Pumps `ms` milliseconds of output in 100-ms steps, refilling the music.
  std::vector<float> Play(int ms) {
    std::vector<float> all;
    for (int done = 0; done < ms; done += 100) {
      const std::vector<float> part = Pump(4410);
      all.insert(all.end(), part.begin(), part.end());
      clock_.milliseconds += 100;
      SoundUpdate();
    }
    return all;
  }
  // Only channels with a source count. Music takes a channel and samples do not, so this counts
  // the music alone.
  static int BusyChannels() {
    int busy = 0;
    for (int i = 0; i < YSound::Instance().channelCount; ++i) busy += YSound::Instance().channels[i].source ? 1 : 0;
    return busy;
  }

  services_test::ScratchDir dir_;
  platform::ClockHook clock_;
};

TEST_F(Facade, DoesNothingBeforeItIsInitialised) {
  // Every call here runs before any SoundInit; the ones with results report no buffer, 0 or not
  // playing, and none may open the device.
  SoundLoadSample("shot");
  EXPECT_EQ(SoundLoadArchiveSample("shot"), 0);
  EXPECT_EQ(SoundPlay("shot", 0, 0), kSoundNoBuffer);
  EXPECT_EQ(SoundStop("shot"), kSoundNoBuffer);
  EXPECT_EQ(SoundRewind("shot"), kSoundNoBuffer);
  EXPECT_FALSE(SoundIsPlaying("shot"));
  SoundPlayMusic();
  SoundStopAll();
  SoundUpdate();
  SoundSet3DPosition({1, 2, 3}, "train");
  SoundSet3DDistances(1, 20, 0, 0, 0, "train");
  EXPECT_FALSE(YSound::Instance().IsOpen());
}

TEST_F(Facade, PlaysANamedSampleAndAVoiceCopyOfIt) {
  Start("");
  SoundLoadSample("shot");
  EXPECT_EQ(SoundPlay("shot", 0, 0), DS_OK);
  EXPECT_TRUE(SoundIsPlaying("shot"));
  // Index 999 * 2 is the left value of frame 999, while the 4410-frame shot is still sounding.
  EXPECT_NEAR(Pump(1000)[999 * 2], kShotLevel, 0.01f);
  // The copy is a voice of its own: both sound at once.
  SoundLoadSample("shot_d1");
  EXPECT_FALSE(SoundIsPlaying("shot_d1"));
  EXPECT_EQ(SoundPlay("shot_d1", 0, 0), DS_OK);
  // The copy starts at frame 1000 of the first voice, so the two levels add to 0.6.
  EXPECT_NEAR(Pump(1000)[999 * 2], 2 * kShotLevel, 0.01f);
  // The first ends (0.1 s = 4410 device frames); the copy plays on alone.
  Pump(2500);
  EXPECT_FALSE(SoundIsPlaying("shot"));
  EXPECT_TRUE(SoundIsPlaying("shot_d1"));
  EXPECT_NEAR(Pump(10)[0], kShotLevel, 0.01f);
  // Copy keys whose suffix is any character load the same sample.
  SoundLoadSample("shot_d\x01");
  EXPECT_EQ(SoundPlay("shot_d\x01", 0, 0), DS_OK);
  EXPECT_TRUE(SoundIsPlaying("shot_d\x01"));
}

TEST_F(Facade, PlayDoesNotRestartAndStopAndRewindDoWhatTheySay) {
  Start("");
  SoundLoadSample("shot");
  SoundPlay("shot", 0, 0);
  // After 4000 of 4410 frames, 410 remain.
  Pump(4000);
  SoundPlay("shot", 0, 0);  // playing: not restarted, ends on time
  Pump(500);
  EXPECT_FALSE(SoundIsPlaying("shot"));
  SoundPlay("shot", 0, 0);  // ended at position 0: plays again
  Pump(2000);
  EXPECT_EQ(SoundStop("shot"), DS_OK);
  EXPECT_FALSE(SoundIsPlaying("shot"));
  EXPECT_EQ(Peak(Pump(100)), 0.0f);
  SoundPlay("shot", 0, 0);  // Stop keeps the position: 2410 frames are left
  // 2410 frames are left, so 2500 frames end it.
  Pump(2500);
  EXPECT_FALSE(SoundIsPlaying("shot"));
  SoundPlay("shot", 0, 0);
  Pump(2000);
  SoundStop("shot");
  EXPECT_EQ(SoundRewind("shot"), DS_OK);
  SoundPlay("shot", 0, 0);
  // 4000 frames would end it if 2410 were still left; it plays on only because the rewind put it
  // back at frame 0.
  Pump(4000);
  EXPECT_TRUE(SoundIsPlaying("shot"));  // from the start again
}

TEST_F(Facade, ASampleLoadsOnceAndAFailedNameIsNeverRetried) {
  Start("");
  YLog log;
  ASSERT_EQ(log.Open("sound.log", false, true), 1);
  SetProcessLog(&log);
  const int id = SoundLoadArchiveSample("shot");
  EXPECT_GT(id, 0);
  EXPECT_EQ(SoundLoadArchiveSample("shot"), id);

  testing::internal::CaptureStderr();
  EXPECT_EQ(SoundLoadArchiveSample("nothing"), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot load nothing"), std::string::npos);
  // A successful load in between leaves the failed name marked, as the silent second attempt
  // shows.
  EXPECT_GT(SoundLoadArchiveSample("limon"), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(SoundLoadArchiveSample("nothing"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(SoundPlay("nothing", 0, 0), kSoundNoBuffer);
  SetProcessLog(nullptr);
  log.Close();

  const Bytes text = services_test::ReadFile("sound.log");
  const std::string logged(text.begin(), text.end());
  // The search steps one character past each match, so overlapping matches count too.
  auto count = [&logged](const std::string& what) {
    size_t n = 0;
    for (size_t at = logged.find(what); at != std::string::npos; at = logged.find(what, at + 1)) ++n;
    return n;
  };
  // A single "Loading" line shows that the second call returned the held id without reading the
  // archive again.
  EXPECT_EQ(count("Loading sample shot\n"), 1u);
  EXPECT_EQ(count("Loading sample nothing\n"), 1u);
  // limon's three variants became three sources.
  EXPECT_EQ(count("SOUND : [2]"), 1u);
}

// Every message the facade has, word for word, in the log it writes to.
TEST_F(Facade, TheLogReceivesTheFacadeTextsWordForWord) {
  YLog log;
  ASSERT_EQ(log.Open("sound.log", false, true), 1);
  SetProcessLog(&log);
  // The log is closed before it is read, so each later section reopens it; every section expects
  // only its own text, so this Open starts the file empty.
  auto logged = [&log] {
    log.Close();
    const Bytes text = services_test::ReadFile("sound.log");
    return std::string(text.begin(), text.end());
  };

  // A failed device.
  WriteText("korvash.ini", "[Sound]\r\n");
  ASSERT_TRUE(IniSetFile("korvash.ini"));
  // The driver in force is kept, with "dummy" when the variable is unset, so it can be put back
  // after the failure.
  const std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  SoundInit();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Sound: Cannot initialize YSound\n"), std::string::npos)
      << "a copy for the player";
  setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  EXPECT_EQ(logged(), "Sound: Cannot initialize YSound\n");

  // No archive, with music.
  ASSERT_EQ(log.Open("sound.log", false, true), 1);
  WriteFile("music.pcm", ConstantPcm16(2, 2205, 8192));
  // The music is named "Music.PCM" but written as "music.pcm", and the log names it in lower case,
  // so the facade opens the lower-case name.
  WriteText("korvash.ini", "[Sound]\r\npath=gone/\r\nmusic=Music.PCM\r\n");
  testing::internal::CaptureStderr();
  SoundInit();
  // With a log attached, its debug output is what the player sees on stderr.
  const std::string noArchiveText =
      "Sound: Initialized. Path=`gone/`\n"
      "Sound: Cannot open header file\n"
      "Sound: Cannot open sound file\n"
      "Sound: Loading music music.pcm\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), noArchiveText);
  EXPECT_EQ(logged(), noArchiveText);
  // The reset is needed before the next SoundInit, since a second init does nothing once the
  // device is open.
  SoundResetForTest();

  // The archive: a sample of one variant, one of three, one not in it, and the shutdown.
  ASSERT_EQ(log.Open("sound.log", false, true), 1);
  testing::internal::CaptureStderr();
  Start("");
  SoundLoadSample("shot");
  SoundLoadSample("limon");
  SoundLoadSample("nothing");
  SoundDone();
  const std::string shown = testing::internal::GetCapturedStderr();
  const std::string text = logged();
  EXPECT_EQ(shown, text);
  // Each variant line prints a pointer in hex, 8 to 16 digits. "size 4410" is bytes: 2205 mono
  // frames of 2 bytes.
  const std::string address = "[0-9a-f]{8,16}";
  const std::regex expected(
      "Sound: Initialized\\. Path=``\n"
      "SOUND : Loading sample shot\n"
      "SOUND : \\[0\\] " +
      address +
      " \\(size 4410\\)\n"
      "SOUND : Loading sample limon\n"
      "SOUND : \\[0\\] " +
      address +
      " \\(size 4410\\)\n"
      "SOUND : \\[1\\] " +
      address +
      " \\(size 4410\\)\n"
      "SOUND : \\[2\\] " +
      address +
      " \\(size 4410\\)\n"
      "SOUND : Loading sample nothing\n"
      "SOUND : Cannot load nothing\n"
      "Sound: Uninitialized\\.\n");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;

  // Without a log only the problems reach stderr, each once.
  SetProcessLog(nullptr);
  // Without a log the "Initialized" line is not shown; only the two missing-file lines are.
  WriteText("korvash.ini", "[Sound]\r\npath=gone/\r\n");
  testing::internal::CaptureStderr();
  SoundInit();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Sound: Cannot open header file\nSound: Cannot open sound file\n");
  SoundResetForTest();
}

TEST_F(Facade, OnlyTheFirstVariantPlaysAndCopiesAreIndependent) {
  Start("");
  for (const char* name : {"limon", "limon_d1", "limon_d2"}) {
    SoundLoadSample(name);
    EXPECT_EQ(SoundPlay(name, 0, 0), DS_OK);
  }
  for (const char* name : {"limon", "limon_d1", "limon_d2"}) EXPECT_TRUE(SoundIsPlaying(name));
  // Three voices of the first variant add to 3 × 4000 / 32768, about 0.366; a 5000 or 6000 variant
  // in any of them would move the sum out of tolerance.
  EXPECT_NEAR(Pump(1000)[999 * 2], 3 * 4000 / 32768.0f, 0.01f);
}

// The train's level is 0.5; at distance 3 with minimum distance 1 it is scaled to a third. Index
// 999 * 2 + 1 is the right side, the near one for a position on +x.
TEST_F(Facade, TheTrainIsPlacedIn3D) {
  Start("");
  SoundLoadSample("train");
  SoundSet3DPosition({3.0f, 0.0f, 0.0f}, "train");
  SoundSet3DDistances(1.0f, 20.0f, 0.0f, 0.0f, 0, "train");
  SoundPlay("train", 0, 0);
  const std::vector<float> out = Pump(1000);
  // One third by distance; the far (left) side a quarter of that.
  EXPECT_NEAR(out[999 * 2 + 1], 0.5f / 3.0f, 0.005f);
  EXPECT_NEAR(out[999 * 2], 0.25f * 0.5f / 3.0f, 0.005f);
  // Deferred distances never apply; other names have no 3-D slot.
  SoundSet3DDistances(3.0f, 20.0f, 0.0f, 0.0f, 1, "train");
  SoundSet3DPosition({0.0f, 0.0f, 1.0f}, "shot");
  EXPECT_NEAR(Pump(10)[1], 0.5f / 3.0f, 0.005f);
}

// The train is head-relative from its load on; its position is set as given
// and its velocity turns with the clock at a speed of 5.
TEST_F(Facade, TheTrainIsHeadRelativeAndMovesAtSpeedFive) {
  Start("");
  SoundLoadSample("train");
  IDirectSoundBuffer* buffer = SoundBufferForTest("train");
  ASSERT_NE(buffer, nullptr);
  IDirectSound3DBuffer* buffer3D = nullptr;
  // QueryInterface adds a reference, which the Release at the end gives back.
  ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&buffer3D)), DS_OK);
  DS3DBUFFER block{};
  // GetAllParameters needs dwSize set, so it is set again before each call in the loop.
  block.dwSize = sizeof block;
  ASSERT_EQ(buffer3D->GetAllParameters(&block), DS_OK);
  EXPECT_EQ(block.dwMode, static_cast<DWORD>(DS3DMODE_HEADRELATIVE));

  for (DWORD ms : {0u, 1000u, 123456u}) {
    SCOPED_TRACE(ms);
    // Setting the clock outright replaces the 5000 ms from SetUp.
    clock_.milliseconds = ms;
    SoundSet3DPosition({3.0f, -1.0f, 4.0f}, "train");
    block.dwSize = sizeof block;
    ASSERT_EQ(buffer3D->GetAllParameters(&block), DS_OK);
    EXPECT_EQ(block.vPosition.x, 3.0f);
    EXPECT_EQ(block.vPosition.y, -1.0f);
    EXPECT_EQ(block.vPosition.z, 4.0f);
    // The velocity's angle is the clock in seconds plus 0.05. At ms = 1000, t = 1.05, so x is 5 ×
    // sin 1.05 ≈ 4.34 and z is 5 × cos 1.05 ≈ 2.49.
    const float t = static_cast<float>(ms) / 1000.0f + 0.05f;
    EXPECT_NEAR(block.vVelocity.x, 5.0f * std::sin(t), 1e-4);
    EXPECT_EQ(block.vVelocity.y, 0.0f);
    EXPECT_NEAR(block.vVelocity.z, 5.0f * std::cos(t), 1e-4);
    EXPECT_NEAR(std::hypot(block.vVelocity.x, block.vVelocity.z), 5.0f, 1e-4);
    EXPECT_EQ(block.dwMode, static_cast<DWORD>(DS3DMODE_HEADRELATIVE));
  }
  buffer3D->Release();
}

// Playing a sample whose buffer already plays draws one number from the
// program's random generator; playing an idle one draws none.
TEST_F(Facade, APlayingSampleDrawsOneRandomNumber) {
  Start("");
  SoundLoadSample("shot");
  // The first draw after seed 77 is discarded and the second kept; reseeding with 77 and then
  // matching the next draw to the kept one proves the two plays together drew exactly once.
  std::srand(77);
  std::rand();
  const int second = std::rand();
  std::srand(77);
  EXPECT_EQ(SoundPlay("shot", 0, 0), DS_OK);  // idle: no draw
  EXPECT_EQ(SoundPlay("shot", 0, 0), DS_OK);  // playing: one draw
  EXPECT_EQ(std::rand(), second);
}

TEST_F(Facade, TheArchiveNamesTakeThePathSettingInFront) {
  // The setting ends in a backslash and the files sit under "data/", so the backslash in the path
  // serves as a directory separator.
  Start("path=data\\\r\n", "data/");
  EXPECT_EQ(SoundHasError(), 0);
  SoundLoadSample("shot");
  EXPECT_EQ(SoundPlay("shot", 0, 0), DS_OK);
}

TEST_F(Facade, AMissingArchiveLoadsNothingButTheMusicStillPlays) {
  // No archive is written and Start is not used, so the init sees the music and nothing else.
  WriteFile("music.pcm", ConstantPcm16(2, 22050, 8192));
  WriteText("korvash.ini", "[Sound]\r\nmusic=music.pcm\r\nmusic_volume=1\r\n");
  ASSERT_TRUE(IniSetFile("korvash.ini"));
  testing::internal::CaptureStderr();
  SoundInit();
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("Cannot open header file"), std::string::npos);
  EXPECT_NE(message.find("Cannot open sound file"), std::string::npos);
  // Start is not used here, so this first pump is done by hand.
  Pump(1);
  EXPECT_EQ(SoundHasError(), 1);
  SoundLoadSample("shot");
  EXPECT_EQ(SoundPlay("shot", 0, 0), kSoundNoBuffer);
  SoundPlayMusic();
  // Index 2000 is the left value of frame 1000: 8192 / 32768 = 0.25 at music volume 1, refilled by
  // the SoundUpdate in Play.
  EXPECT_NEAR(Play(200)[2000], 0.25f, 0.01f);
}

TEST_F(Facade, AnArchivePathThatDoesNotFitTheNameBufferIsAnArchiveError) {
  testing::internal::CaptureStderr();
  // The stderr text is captured only to keep it out of the output.
  Start("path=" + std::string(255, 'p') + "\r\n", "");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(SoundHasError(), 1);
}

TEST_F(Facade, ASecondInitDoesNothingOnceTheDeviceOpened) {
  Start("channel=8\r\n");
  EXPECT_EQ(YSound::Instance().channelCount, 8);
  WriteText("korvash.ini", "[Sound]\r\nchannel=4\r\n");
  SoundInit();
  EXPECT_EQ(YSound::Instance().channelCount, 8);
}

TEST_F(Facade, AFailedDeviceIsTriedAgainByTheNextInit) {
  WriteText("korvash.ini", "[Sound]\r\n");
  ASSERT_TRUE(IniSetFile("korvash.ini"));
  const std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy";
  // An unknown driver name makes the device fail to open.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  SoundInit();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot initialize YSound"), std::string::npos);
  setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  EXPECT_FALSE(YSound::Instance().IsOpen());
  EXPECT_EQ(SoundPlay("shot", 0, 0), kSoundNoBuffer);
  // With the driver put back, this second init opens the device.
  SoundInit();
  EXPECT_TRUE(YSound::Instance().IsOpen());
}

struct ChannelCase {
  // An empty setting writes no channel line at all.
  const char* setting;  // the line in section "Sound", or "" for none
  int channels;
  bool warned;
};

// Values from 1 to 256 are taken as given; the empty setting gives 16 quietly, while negative, 0,
// 300 and non-numeric give 16 and a warning that names "channel".
TEST_F(Facade, TheChannelSettingIsUsedFrom1To256) {
  const ChannelCase cases[] = {
      {"", 16, false},
      {"channel=32\r\n", 32, false},
      {"channel=1\r\n", 1, false},
      {"channel=256\r\n", 256, false},
      {"channel=-1\r\n", 16, true},
      {"channel=0\r\n", 16, true},
      {"channel=300\r\n", 16, true},
      {"channel=lots\r\n", 16, true},
  };
  for (const ChannelCase& c : cases) {
    SCOPED_TRACE(c.setting);
    testing::internal::CaptureStderr();
    Start(c.setting);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(YSound::Instance().channelCount, c.channels);
    EXPECT_EQ(message.find("channel") != std::string::npos, c.warned) << message;
    // Closing the facade lets the next Start open it again with the next setting.
    SoundResetForTest();
  }
}

struct MusicCase {
  const char* setting;
  const char* file;  // the music file written, or null
  Bytes contents;
  bool plays;
};

TEST_F(Facade, TheMusicSettingChoosesTheDecoderByExtension) {
  const Bytes wav = services_test::MakeWav(2, 16, 22050, ConstantPcm16(2, 4410, 8192));
  const Bytes pcm = ConstantPcm16(2, 4410, 8192);
  const Bytes ogg = services_test::MakeOggSine(2, 22050, 11025, 440.0f, 0.5f);
  // The cases show the extension matched without regard to case, mp3 and extensionless names
  // refused, a missing file, a WAV cut to 40 bytes, and contents that do not fit their extension.
  const MusicCase cases[] = {
      {"Music.OGG", "music.ogg", ogg, true},  {"music.wav", "music.wav", wav, true},
      {"MUSIC.PCM", "music.pcm", pcm, true},  {"music.mp3", "music.mp3", pcm, false},
      {"music", "music", pcm, false},         {"", nullptr, {}, false},
      {"missing.ogg", nullptr, {}, false},    {"music.wav", "music.wav", Bytes(wav.begin(), wav.begin() + 40), false},
      {"music.ogg", "music.ogg", pcm, false}, {"music.wav", "music.wav", ogg, false},
  };
  for (const MusicCase& c : cases) {
    SCOPED_TRACE(c.setting);
    // Files from earlier cases are removed, so a case that writes none finds none.
    std::filesystem::remove_all("music.ogg");
    std::filesystem::remove_all("music.wav");
    if (c.file) WriteFile(c.file, c.contents);
    testing::internal::CaptureStderr();
    Start(std::string("music=") + c.setting + "\r\nmusic_volume=1\r\n");
    const std::string message = testing::internal::GetCapturedStderr();
    SoundPlayMusic();
    // Music that plays holds exactly one channel.
    EXPECT_EQ(BusyChannels(), c.plays ? 1 : 0);
    if (c.plays) {
      // Over 300 ms a constant 0.25 or a sine of amplitude 0.5 peaks above 0.2.
      EXPECT_GT(Peak(Play(300)), 0.2f);
    } else if (c.file || std::string(c.setting) == "missing.ogg") {
      // A music file that is named but cannot be played is reported, unless
      // its extension is not one the facade plays.
      const bool known = std::string(c.setting).find(".mp3") == std::string::npos &&
                         std::string(c.setting).find('.') != std::string::npos;
      EXPECT_EQ(message.empty(), !known) << message;
    }
    SoundResetForTest();
  }
}

struct VolumeCase {
  const char* setting;  // the music_volume line, or "" for none
  bool plays;
  // The channel volume in hundredths of a decibel. The cases fit 1000 × log2 of the setting: 0.5
  // gives -1000, 0.25 gives -2000, 2 gives 1000.
  LONG volume;
  bool warned;
};

TEST_F(Facade, TheMusicVolumeSetting) {
  WriteFile("music.pcm", ConstantPcm16(2, 4410, 8192));
  const VolumeCase cases[] = {
      {"", true, -1000, false},
      {"music_volume=0.25\r\n", true, -2000, false},
      {"music_volume=+0.5\r\n", true, -1000, false},
      {"music_volume=0.5abc\r\n", true, -1000, false},
      {"music_volume=2\r\n", true, 1000, false},  // above 1: full level
      {"music_volume=0\r\n", false, 0, false},
      {"music_volume=0.0009765625\r\n", false, 0, false},
      {"music_volume=loud\r\n", false, 0, true},
      {"music_volume=nan\r\n", false, 0, true},
      {"music_volume=inf\r\n", false, 0, true},
      {"music_volume=1e999\r\n", false, 0, true},
  };
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(c.setting);
    testing::internal::CaptureStderr();
    Start(std::string("music=music.pcm\r\n") + c.setting);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message.find("music_volume") != std::string::npos, c.warned) << message;
    SoundPlayMusic();
    ASSERT_EQ(BusyChannels(), c.plays ? 1 : 0);
    if (c.plays) {
      EXPECT_EQ(YSound::Instance().channels[0].volume, c.volume);
      // Hundredths of a decibel become amplitude as 10^(v / 2000): -2000 gives 0.1, so 0.25 × 0.1
      // = 0.025 is expected, and anything above 0 is held to 1.
      const float gain = std::min(1.0f, std::pow(10.0f, c.volume / 2000.0f));
      // Index 4000 is the left value of frame 2000.
      EXPECT_NEAR(Play(200)[4000], 0.25f * gain, 0.005f);
    }
    SoundResetForTest();
  }
}

TEST_F(Facade, TheMusicVolumeReadsTheSameInEveryLocale) {
  // The German locale writes a decimal comma, so reading "0.5" by locale would not give 0.5; the
  // setting is read while this locale is in force.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
  WriteFile("music.pcm", ConstantPcm16(2, 4410, 8192));
  Start("music=music.pcm\r\nmusic_volume=0.5\r\n");
  // The C locale is put back before the checks so a failure leaves later tests unaffected.
  std::setlocale(LC_ALL, "C");
  SoundPlayMusic();
  ASSERT_EQ(BusyChannels(), 1);
  EXPECT_EQ(YSound::Instance().channels[0].volume, -1000);
}

TEST_F(Facade, MusicStreamsLoopsAndStopsWhileSamplesPlayOn) {
  // 0.2 s of music, so two seconds loop it many times.
  WriteFile("music.wav", services_test::MakeWav(2, 16, 22050, ConstantPcm16(2, 4410, 8192)));
  Start("music=music.wav\r\nmusic_volume=1\r\n");
  SoundPlayMusic();
  SoundPlayMusic();  // already on a channel: no second channel
  EXPECT_EQ(BusyChannels(), 1);
  const std::vector<float> music = Play(2000);
  // Every 441st frame, 10 ms apart, is checked across two seconds of the 0.2-s file, so each loop
  // point falls between checks.
  for (size_t frame = 0; frame < music.size() / 2; frame += 441) ASSERT_NEAR(music[frame * 2], 0.25f, 0.01f) << frame;

  SoundLoadSample("train");
  SoundPlay("train", 0, 0);
  // Stopping frees the music channel while the train, which holds no channel, keeps sounding.
  SoundStopAll();
  EXPECT_EQ(BusyChannels(), 0);
  EXPECT_TRUE(SoundIsPlaying("train"));  // samples are not on channels
  // The train's level is 0.5.
  EXPECT_NEAR(Pump(100)[0], 0.5f, 0.01f);
  // 9000 frames run past the train's 8820, so after them nothing sounds.
  Pump(9000);
  EXPECT_EQ(Peak(Play(300)), 0.0f);
  // Started again, it goes on where the stream reader stands.
  SoundPlayMusic();
  EXPECT_GT(Peak(Play(300)), 0.2f);
}

TEST_F(Facade, OggMusicStreamsAndLoops) {
  // Half a second of tone loops through three seconds.
  WriteFile("music.ogg", services_test::MakeOggSine(1, 22050, 11025, 441.0f, 0.5f));
  Start("music=music.ogg\r\nmusic_volume=1\r\n");
  SoundPlayMusic();
  const std::vector<float> out = Play(3000);
  // Every 100 ms holds the tone.
  for (size_t block = 0; block + 1 < out.size() / 8820; ++block) {
    const std::vector<float> part(out.begin() + static_cast<long>(block * 8820),
                                  out.begin() + static_cast<long>((block + 1) * 8820));
    ASSERT_GT(Peak(part), 0.3f) << block;
  }
  SoundStopAll();
  // Pump does not call SoundUpdate, so after the stop nothing refills and the output must be
  // silent at once.
  EXPECT_EQ(Peak(Pump(1000)), 0.0f);
}

// ---- Damaged archives --------------------------------------------------------

struct DamageCase {
  const char* what;
  // Each damage changes a freshly built standard archive in place.
  std::function<void(Bytes& hdr, Bytes& rus)> damage;
};

void Put32At(Bytes& b, size_t at, uint32_t v) {
  // The word is written least-significant byte first; at() throws when the four bytes pass the
  // end.
  for (int i = 0; i < 4; ++i) b.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(v >> (8 * i));
}

// In the standard archive "shot" is the first entry (variant word at 64,
// sample number at 68) and the first sample's offsets are at 4 and 8.
TEST_F(Facade, DamagedArchivesLoadNothingFromOutsideTheirDataAndSaySo) {
  // The index has a count word, then per entry a 64-byte name, a variant word and a sample number.
  // The data file has a leading word, six offset words up to byte 27, and at 28 the first sample's
  // rate, bits and a third word, its PCM from byte 40. "half a sample" ends 101 bytes into the
  // PCM, an odd count for 16-bit data.
  const DamageCase cases[] = {
      {"empty index", [](Bytes& h, Bytes&) { h.clear(); }},
      {"index cut in the count", [](Bytes& h, Bytes&) { h.resize(2); }},
      {"index cut in the entry", [](Bytes& h, Bytes&) { h.resize(40); }},
      {"negative count", [](Bytes& h, Bytes&) { Put32At(h, 0, 0xFFFFFFFFu); }},
      {"no variants", [](Bytes& h, Bytes&) { Put32At(h, 4 + 64, 0); }},
      {"negative variants", [](Bytes& h, Bytes&) { Put32At(h, 4 + 64, 0x80000000u); }},
      {"more variants than the index holds", [](Bytes& h, Bytes&) { Put32At(h, 4 + 64, 0x7FFFFFFFu); }},
      {"name without terminator", [](Bytes& h, Bytes&) { std::fill(h.begin() + 4, h.begin() + 68, 's'); }},
      {"negative sample number", [](Bytes& h, Bytes&) { Put32At(h, 4 + 68, 0xFFFFFFFFu); }},
      {"sample number past the table", [](Bytes& h, Bytes&) { Put32At(h, 4 + 68, 100000); }},
      {"end before start", [](Bytes&, Bytes& r) { Put32At(r, 8, 10); }},
      {"end past the file", [](Bytes&, Bytes& r) { Put32At(r, 8, 0x7FFFFFFFu); }},
      {"start past the file", [](Bytes&, Bytes& r) { Put32At(r, 4, 0xFFFFFF00u); }},
      {"12 bits", [](Bytes&, Bytes& r) { Put32At(r, 28 + 4, 12); }},
      {"rate 0", [](Bytes&, Bytes& r) { Put32At(r, 28, 0); }},
      {"rate far too high", [](Bytes&, Bytes& r) { Put32At(r, 28, 0x7FFFFFFFu); }},
      {"half a sample", [](Bytes&, Bytes& r) { Put32At(r, 8, 28 + 12 + 101); }},
      {"data file cut after the table", [](Bytes&, Bytes& r) { r.resize(28); }},
      {"data file cut in the table", [](Bytes&, Bytes& r) { r.resize(6); }},
      {"empty data file", [](Bytes&, Bytes& r) { r.clear(); }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes hdr, rus;
    services_test::MakeArchive(StandardEntries(), StandardSamples(), &hdr, &rus);
    c.damage(hdr, rus);
    testing::internal::CaptureStderr();
    StartWith("", hdr, rus);
    SoundLoadSample("shot");
    // The copy is loaded too, so its path must fail the same way.
    SoundLoadSample("shot_d1");
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("Cannot load shot"), std::string::npos) << message;
    EXPECT_EQ(SoundPlay("shot", 0, 0), kSoundNoBuffer);
    EXPECT_FALSE(SoundIsPlaying("shot_d1"));
    // Nothing sounds over 2000 frames, so no damaged data reached the mixer.
    EXPECT_EQ(Peak(Pump(2000)), 0.0f);
    SoundResetForTest();
  }
}

TEST_F(Facade, VariantsThatRepeatOneSampleStopAtTheSizeOfTheSoundFile) {
  // "limon" claims 1000 variants. The data file holds one sample of 1000
  // frames; its offset words alternate between that sample's start and end,
  // so every other variant is that same sample again.
  Bytes hdr, rus;
  services_test::MakeArchive({{"limon", 0, 1000}}, {}, &hdr, &rus);
  rus.clear();
  // 4 + 4 × 1001 = 4008 skips the leading word and the 1001 offset words, the 1000 variants'
  // starts plus the last end.
  const uint32_t start = 4 + 4 * 1001;
  // 12 bytes of sample header and 1000 mono frames of 2 bytes give an end at 6020, also the file's
  // whole size.
  const uint32_t end = start + 12 + 2000;
  services_test::PutU32(rus, 0);
  // Variant k spans offsets k and k + 1, so each even k is the full 2012-byte sample; the 500 of
  // them add up to far more than the 6020-byte file.
  for (int k = 0; k <= 1000; ++k) services_test::PutU32(rus, k % 2 == 0 ? start : end);
  services_test::PutU32(rus, 22050);
  services_test::PutU32(rus, 16);
  services_test::PutU32(rus, 0);
  const Bytes data = ConstantPcm16(1, 1000, 4000);
  rus.insert(rus.end(), data.begin(), data.end());
  testing::internal::CaptureStderr();
  StartWith("", hdr, rus);
  SoundLoadSample("limon");
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("hold more than the sound file"), std::string::npos);
  EXPECT_EQ(SoundPlay("limon", 0, 0), DS_OK);
  // Frame 50's left value is the first variant's 4000 / 32768, about 0.122.
  EXPECT_NEAR(Pump(100)[50 * 2], 4000 / 32768.0f, 0.005f);
}

TEST_F(Facade, ABadVariantIsSkippedAndABadTrainHasNo3DSlot) {
  std::vector<ArchiveSamplePlan> samples = StandardSamples();
  // 12 bits is rejected; limon's other two variants stay loadable.
  samples[2].bits = 12;  // limon's second variant
  samples[4].bits = 12;  // the train
  Bytes hdr, rus;
  services_test::MakeArchive(StandardEntries(), samples, &hdr, &rus);
  testing::internal::CaptureStderr();
  StartWith("", hdr, rus);
  SoundLoadSample("limon");
  SoundLoadSample("train");
  // With the train not loaded, these 3-D calls must simply do nothing.
  SoundSet3DPosition({1.0f, 0.0f, 0.0f}, "train");
  SoundSet3DDistances(1.0f, 20.0f, 0.0f, 0.0f, 0, "train");
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("variant 1 of sample \"limon\""), std::string::npos) << message;
  EXPECT_NE(message.find("Cannot load train"), std::string::npos) << message;
  EXPECT_EQ(SoundPlay("limon", 0, 0), DS_OK);
  EXPECT_EQ(SoundPlay("train", 0, 0), kSoundNoBuffer);
}

}  // namespace

namespace {

// Last in this file: the process ends with samples and music still held, as
// the game does; the device's shutdown at exit must leave nothing unsafe or
// leaked behind (the sanitizers check the exit).
TEST(FacadeAtExit, TheProcessEndsWithSoundsStillHeld) {
  services_test::ScratchDir dir;
  Bytes hdr, rus;
  services_test::MakeArchive(StandardEntries(), StandardSamples(), &hdr, &rus);
  WriteFile("hdr", hdr);
  WriteFile("rus", rus);
  WriteFile("music.pcm", ConstantPcm16(2, 22050, 1000));
  // No music_volume line, so the default volume applies.
  WriteText("korvash.ini", "[Sound]\r\nmusic=music.pcm\r\n");
  ASSERT_TRUE(IniSetFile("korvash.ini"));
  SoundInit();
  // The first pump after SoundInit, as StartWith does.
  Pump(1);
  SoundLoadSample("train");
  SoundLoadSample("shot");
  SoundPlay("train", 0, 0);
  SoundPlay("shot", 0, 0);
  SoundPlayMusic();
  EXPECT_TRUE(SoundIsPlaying("train"));
}

}  // namespace
