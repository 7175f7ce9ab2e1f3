// The sound facade: module state, SoundInit, sample loading from the archive, playback by name, 3-D and music.
#include "services/sound/sound_facade.h"

#include <cctype>
#include <cinttypes>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/win32/clock.h"
#include "services/ini_settings.h"
#include "services/sound/ogg_stream.h"
#include "services/sound/sample_archive.h"
#include "services/sound/sound_sources.h"
#include "services/sound/sound_streams.h"
#include "services/sound/ysound.h"
#include "services/yfile.h"
#include "services/ylog.h"
#include "services/ywindow.h"

namespace {

constexpr uint32_t kMaxIndexBytes = 16u << 20;
constexpr int kDefaultChannels = 16;
constexpr int kMaxChannels = 256;

struct SampleEntry {
  std::vector<YStaticSource*> sources;
  int state = 0;  // 0 not loaded yet, 1 failed, 2 loaded
};

struct Sound3DSlot {
  IDirectSound3DBuffer* interface3D = nullptr;
  DS3DBUFFER parameters{};
};

struct FacadeState {
  bool initialised = false;
  bool archiveError = false;
  std::string archivePrefix;
  std::vector<uint8_t> index;
  YFile archive;
  std::map<std::string, int> idsByName;
  std::map<int, SampleEntry> entries;
  std::vector<Sound3DSlot> slots;
  std::map<std::string, int> slotsByName;
  YStreamSource* music = nullptr;
  float musicVolume = 0.0f;
  int nextId = 1;
};

// Lives for the process, so samples and the music outlast every caller.
FacadeState& State() {
  static FacadeState* state = new FacadeState();
  return *state;
}

// A problem with the data or the settings: written to the log when one is
// attached (whose debug output reaches stderr), else shown on stderr.
void Warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Warn(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (ProcessLog())
    LogPrintf("%s", text);
  else
    std::fputs(text, stderr);
}

SampleEntry& EntryOf(const std::string& name) {
  FacadeState& s = State();
  auto found = s.idsByName.find(name);
  int id = 0;
  if (found == s.idsByName.end()) {
    id = s.nextId++;
    s.idsByName.emplace(name, id);
  } else {
    id = found->second;
  }
  return s.entries[id];
}

// The first buffer of the name's first source, or null.
IDirectSoundBuffer* FirstBuffer(const char* name) {
  if (!name) return nullptr;
  SampleEntry& entry = EntryOf(name);
  if (entry.sources.empty() || !entry.sources[0]) return nullptr;
  IDirectSoundBuffer** buffers = entry.sources[0]->GetBuffers();
  return buffers ? buffers[0] : nullptr;
}

bool IsBufferPlaying(IDirectSoundBuffer* buffer) {
  DWORD status = 0;
  return buffer && buffer->GetStatus(&status) >= 0 && (status & DSBSTATUS_PLAYING);
}

// Of the sample's buffer list (read with a length of one), the first buffer
// that does not play, else one picked at random.
IDirectSoundBuffer* SoundPickBuffer(IDirectSoundBuffer** buffers) {
  const int length = 1;
  for (int i = 0; i < length; ++i)
    if (buffers[i] && !IsBufferPlaying(buffers[i])) return buffers[i];
  return buffers[std::rand() % length];
}

IDirectSound3DBuffer* SoundGet3DBuffer(const SampleEntry& entry) {
  if (entry.sources.empty() || !entry.sources[0] || !entry.sources[0]->buffer) return nullptr;
  void* object = nullptr;
  if (entry.sources[0]->buffer->QueryInterface(IID_IDirectSound3DBuffer, &object) < 0) return nullptr;
  return static_cast<IDirectSound3DBuffer*>(object);
}

Sound3DSlot* SlotOf(const char* name) {
  if (!name) return nullptr;
  FacadeState& s = State();
  auto found = s.slotsByName.find(name);
  if (found == s.slotsByName.end() || found->second < 0 || static_cast<size_t>(found->second) >= s.slots.size())
    return nullptr;
  return &s.slots[static_cast<size_t>(found->second)];
}

void SoundApply3DDistances(Sound3DSlot& slot, float minimum, float maximum, int deferred) {
  slot.parameters.flMinDistance = minimum;
  slot.parameters.flMaxDistance = maximum;
  if (slot.interface3D) slot.interface3D->SetAllParameters(&slot.parameters, deferred ? DS3D_DEFERRED : DS3D_IMMEDIATE);
}

// "channel": 1 to 256 as given; anything else 16.
int ChannelCountSetting() {
  const unsigned value = IniGetInt("Sound", "channel", kDefaultChannels);
  if (value >= 1 && value <= static_cast<unsigned>(kMaxChannels)) return static_cast<int>(value);
  const std::string text = IniGetString("Sound", "channel", "");
  Warn("Sound: setting channel=%s is not a channel count from 1 to %d; using %d\n", text.c_str(), kMaxChannels,
       kDefaultChannels);
  return kDefaultChannels;
}

// "music_volume": the decimal number at the start, read the same in every
// locale; no number, or one that is not finite, gives 0 (no music).
float MusicVolumeSetting() {
  const std::string text = IniGetString("Sound", "music_volume", "0.5");
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+') ++p;
  double value = 0.0;
  const auto [end, error] = std::from_chars(p, text.c_str() + text.size(), value);
  if (error != std::errc() || end == p || !std::isfinite(value)) {
    Warn("Sound: setting music_volume=%s is not a number; the music stays off\n", text.c_str());
    return 0.0f;
  }
  if (value > 3.0e38) value = 3.0e38;
  return static_cast<float>(value);
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void OpenArchive(FacadeState& s) {
  YFile header;
  const std::string headerName = s.archivePrefix + "hdr";
  bool headerRead = false;
  if (header.Open(headerName.c_str(), 0)) {
    // An index too large to hold or that cannot be read whole is as good as missing.
    const uint32_t size = header.GetSize();
    if (size != 0xFFFFFFFFu && size <= kMaxIndexBytes) {
      s.index.resize(size);
      headerRead = size == 0 || header.Read(s.index.data(), size) == size;
      if (!headerRead) s.index.clear();
    }
    header.Close();
  }
  if (!headerRead) {
    Warn("Sound: Cannot open header file\n");
    s.archiveError = true;
  }
  const std::string dataName = s.archivePrefix + "rus";
  if (!s.archive.Open(dataName.c_str(), 0)) {
    Warn("Sound: Cannot open sound file\n");
    s.archiveError = true;
  }
}

void PrepareMusic(FacadeState& s) {
  const std::string musicName = LowerAscii(IniGetString("Sound", "music", ""));
  s.musicVolume = MusicVolumeSetting();
  const size_t dot = musicName.rfind('.');
  if (musicName.empty() || dot == std::string::npos) return;
  LogPrintf("Sound: Loading music %s\n", musicName.c_str());
  const std::string extension = musicName.substr(dot);
  if (extension == ".wav") {
    s.music = MakeWavStreamSource(musicName.c_str(), YSoundSource::kLoop, 16);
  } else if (extension == ".pcm") {
    s.music = MakePcmStreamSource(musicName.c_str(), 2, 16, 22050, YSoundSource::kLoop, 16);
  } else if (extension == ".ogg") {
    s.music = MakeOggStreamSource(musicName.c_str(), YSoundSource::kLoop);
  }
}

}  // namespace

void SoundInit() {
  FacadeState& s = State();
  if (s.initialised) return;
  s.archivePrefix = IniGetString("Sound", "path", "");
  s.archiveError = false;
  const int channelCount = ChannelCountSetting();
  YWindow* record = YWindow::Current();
  if (!YSound::Instance().Init(record ? record->window : nullptr, channelCount)) {
    Warn("Sound: Cannot initialize YSound\n");
    return;
  }
  LogPrintf("Sound: Initialized. Path=`%s`\n", s.archivePrefix.c_str());
  OpenArchive(s);
  s.initialised = true;
  s.music = nullptr;
  PrepareMusic(s);
}

void SoundLoadSample(const char* name) {
  const FacadeState& s = State();
  if (s.initialised && !s.archiveError) SoundLoadArchiveSample(name);
}

int SoundLoadArchiveSample(const char* nameText) {
  FacadeState& s = State();
  if (!s.initialised || !nameText) return 0;
  const std::string name = nameText;
  SampleEntry& entry = EntryOf(name);
  const int id = s.idsByName[name];
  if (entry.state == 1) return 0;
  if (entry.state == 2) return id;
  const std::string key = ArchiveKeyOf(name);
  LogPrintf("SOUND : Loading sample %s\n", name.c_str());

  ArchiveEntry found;
  // Without an archive nothing is found (its absence was reported at start).
  const IndexLookup lookup =
      s.archiveError ? IndexLookup::kNotFound : FindArchiveEntry(s.index.data(), s.index.size(), key, &found);
  if (lookup == IndexLookup::kDamaged) Warn("Sound: the sample index is damaged before \"%s\"\n", key.c_str());
  if (lookup == IndexLookup::kFound) {
    const uint64_t archiveSize = s.archive.GetSize();
    const ArchiveReader read = [&s](uint64_t offset, void* destination, uint32_t count) {
      return offset <= 0x7FFFFFFF && s.archive.Seek(static_cast<int32_t>(offset), 0) == offset &&
             s.archive.Read(destination, count) == count;
    };
    // Sample k has its offset words at 4 + 4k and 8 + 4k: variants past what
    // the offset table can hold are not walked, only counted as damaged.
    const uint64_t usableSize = archiveSize == 0xFFFFFFFFu ? 0 : archiveSize;
    const int64_t tableSamples = usableSize >= 12 ? static_cast<int64_t>((usableSize - 12) / 4 + 1) : 0;
    int64_t walk = found.firstSample >= 0 && found.firstSample < tableSamples
                       ? std::min(found.variantCount, tableSamples - found.firstSample)
                       : 0;
    walk = std::max<int64_t>(walk, 1);  // the first variant always says why it fails
    VariantDamage damage(key, found.variantCount);
    entry.sources.assign(static_cast<size_t>(walk), nullptr);
    // The variants are distinct samples of the data file, so together they
    // never hold more than the file: a damaged table that repeats one sample
    // many times cannot make the load run out of memory.
    uint64_t loadedBytes = 0;
    for (int64_t k = 0; k < walk; ++k) {
      ArchiveSample sample;
      std::string problem;
      YStaticSource* source = nullptr;
      if (!LocateArchiveSample(read, usableSize, found.firstSample + k, &sample, &problem)) {
        damage.Add(k, problem);
      } else if (loadedBytes + sample.dataBytes > archiveSize) {
        damage.Add(k, "the variants hold more than the sound file");
      } else if (s.archive.Seek(static_cast<int32_t>(sample.dataOffset), 0) != sample.dataOffset) {
        damage.Add(k, "its data cannot be read");
      } else {
        loadedBytes += sample.dataBytes;
        source = YSound::Instance().CreateStaticFromFile(s.archive, sample.dataBytes, 1, sample.bits, sample.rate, 0);
        if (!source) damage.Add(k, "it could not be made into a sound buffer");
      }
      entry.sources[static_cast<size_t>(k)] = source;
      LogPrintf("SOUND : [%d] %08" PRIxPTR " (size %d)\n", static_cast<int>(k), reinterpret_cast<uintptr_t>(source),
                static_cast<int>(sample.dataBytes));
      if (name == "train") {
        Sound3DSlot slot;
        slot.interface3D = SoundGet3DBuffer(entry);
        slot.parameters.dwSize = sizeof(DS3DBUFFER);
        if (slot.interface3D) {
          slot.interface3D->GetAllParameters(&slot.parameters);
          slot.parameters.dwMode = DS3DMODE_HEADRELATIVE;
          slot.interface3D->SetAllParameters(&slot.parameters, DS3D_IMMEDIATE);
        }
        s.slots.push_back(slot);
        s.slotsByName["train"] = static_cast<int>(s.slots.size() - 1);
      }
    }
    if (walk < found.variantCount)
      damage.Add(walk, "its offset entry lies outside the sample file", found.variantCount - walk);
    const std::string report = damage.Message();
    if (!report.empty()) Warn("%s", report.c_str());
  }
  // A sample whose first variant could not be made never plays: it failed.
  if (entry.sources.empty() || !entry.sources[0]) {
    for (YStaticSource* source : entry.sources) YSound::Instance().DestroySource(source);
    entry.sources.clear();
    entry.state = 1;
    Warn("SOUND : Cannot load %s\n", name.c_str());
    return 0;
  }
  entry.state = 2;
  return id;
}

HRESULT SoundPlay(const char* name, DWORD priority, DWORD flags) {
  if (!name) return kSoundNoBuffer;
  SampleEntry& entry = EntryOf(name);
  if (entry.sources.empty() || !entry.sources[0]) return kSoundNoBuffer;
  IDirectSoundBuffer** buffers = entry.sources[0]->GetBuffers();
  if (!buffers || !buffers[0]) return kSoundNoBuffer;
  return SoundPickBuffer(buffers)->Play(0, priority, flags);
}

bool SoundIsPlaying(const char* name) {
  if (!name) return false;
  const SampleEntry& entry = EntryOf(name);
  if (entry.state != 2) return false;
  return IsBufferPlaying(FirstBuffer(name));
}

HRESULT SoundStop(const char* name) {
  IDirectSoundBuffer* buffer = FirstBuffer(name);
  return buffer ? buffer->Stop() : kSoundNoBuffer;
}

HRESULT SoundRewind(const char* name) {
  IDirectSoundBuffer* buffer = FirstBuffer(name);
  return buffer ? buffer->SetCurrentPosition(0) : kSoundNoBuffer;
}

void SoundStopAll() {
  if (State().initialised) YSound::Instance().StopAll();
}

void SoundPlayMusic() {
  FacadeState& s = State();
  // The music plays on one channel at most.
  if (!s.initialised || !s.music || s.music->channel) return;
  YSound::Instance().PlaySource(s.music, s.musicVolume, 0.0f, 0);
}

void SoundSet3DPosition(D3DVECTOR position, const char* name) {
  const float t = static_cast<float>(timeGetTime()) / 1000.0f;
  const D3DVECTOR velocity = {5.0f * std::sin(t + 0.05f), 0.0f, 5.0f * std::cos(t + 0.05f)};
  SoundSet3DMotion(position, velocity, name);
}

void SoundSet3DMotion(const D3DVECTOR& position, const D3DVECTOR& velocity, const char* name) {
  Sound3DSlot* slot = SlotOf(name);
  if (!slot) return;
  slot->parameters.vPosition = position;
  slot->parameters.vVelocity = velocity;
  if (slot->interface3D) slot->interface3D->SetAllParameters(&slot->parameters, DS3D_IMMEDIATE);
}

void SoundSet3DDistances(float minimum, float maximum, float /*unused1*/, float /*unused2*/, int deferred,
                         const char* name) {
  if (Sound3DSlot* slot = SlotOf(name)) SoundApply3DDistances(*slot, minimum, maximum, deferred);
}

void SoundUpdate() {
  if (State().initialised) YSound::Instance().Update();
}

void SoundDone() {
  FacadeState& s = State();
  if (s.initialised) SoundStopAll();
  for (auto& [id, entry] : s.entries)
    for (YStaticSource* source : entry.sources) YSound::Instance().DestroySource(source);
  s.entries.clear();
  s.idsByName.clear();
  s.index.clear();
  s.index.shrink_to_fit();
  s.archive.Close();
  s.initialised = false;
  LogPrintf("Sound: Uninitialized.\n");
}

BYTE SoundHasError() { return State().archiveError ? 1 : 0; }

IDirectSoundBuffer* SoundBufferForTest(const char* name) { return FirstBuffer(name); }

void SoundResetForTest() {
  FacadeState& s = State();
  for (Sound3DSlot& slot : s.slots)
    if (slot.interface3D) slot.interface3D->Release();
  s.slots.clear();
  s.slotsByName.clear();
  SoundDone();
  YSound::Instance().DestroySource(s.music);
  s.music = nullptr;
  s.archiveError = false;
  s.archivePrefix.clear();
  s.musicVolume = 0.0f;
  s.nextId = 1;
  YSound::Instance().Shutdown();
}
