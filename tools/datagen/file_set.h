// The generated data folder held in memory: relative path to bytes, then written atomically.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace datagen {

using Bytes = std::vector<uint8_t>;

class FileSet {
 public:
  void Add(const std::string& relPath, Bytes bytes);
  void Add(const std::string& relPath, const std::string& text);
  const std::map<std::string, Bytes>& Files() const { return files_; }
  const Bytes* Find(const std::string& relPath) const;

 private:
  std::map<std::string, Bytes> files_;
};

// 64-bit FNV-1a, the hash of the manifest and the stamp.
uint64_t HashBytes(const uint8_t* data, size_t size, uint64_t seed = 1469598103934665603ull);

// Creates the folder and its parents; false on failure.
bool MakeDirs(const std::string& path);

// Writes bytes to path through a temporary file and a rename; false on failure.
bool WriteFileAtomic(const std::string& path, const Bytes& bytes);

bool ReadFile(const std::string& path, Bytes& out);
bool FileExists(const std::string& path);

}  // namespace datagen
