// What the player hears: the sound device's output as SDL's disk driver wrote it, and samples found in it.
#pragma once

#include <string>
#include <vector>

namespace game_play {

// The output rate of the sound device (float32 stereo frames per second).
constexpr int kOutputRate = 44100;

// The disk driver's file as mono frames (left and right averaged); empty when unreadable.
std::vector<float> ReadDiskAudio(const std::string& path);

// A sample of the game's archive ("hdr" and "rus" in the data folder) as
// mono float frames at kOutputRate; empty when the name is missing.
std::vector<float> ArchiveSample(const std::string& dataFolder, const std::string& name);

// The first `seconds` of the music file as mono float frames at kOutputRate.
std::vector<float> MusicStart(const std::string& path, double seconds);

// The best normalised correlation (0 to 1) of `sound`'s first `length`
// frames with any stretch of `output` between the frames `from` and `to`:
// near 1 where the sound was played at any volume on its own.
double BestMatch(const std::vector<float>& output, const std::vector<float>& sound, size_t length, size_t from,
                 size_t to);

}  // namespace game_play
