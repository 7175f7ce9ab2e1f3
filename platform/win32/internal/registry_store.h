// The registry's backing store: keys and values kept in one file of the user's configuration folder.
#pragma once

#include "platform/internal_only.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One value of a key. Names keep the case they were first written with and
// compare ASCII case-insensitively, as the registry's do.
struct RegistryValue {
  std::string name;
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

struct RegistryKeyRecord {
  std::string root;  // "HKEY_CURRENT_USER" and the like
  std::string path;  // subkeys joined by '\', no leading or trailing '\'
  std::vector<RegistryValue> values;
};

// The whole store as read from its file. The file is read anew for every
// registry call and replaced as a whole on every change, so a second
// process (or the next run) sees each change as soon as the call returns.
class RegistryStore {
 public:
  // "$XDG_CONFIG_HOME/korvash/registry" when that variable holds an absolute
  // path, else "$HOME/.config/korvash/registry" (the home folder from the
  // password database when HOME is unset); empty when there is no home.
  static std::string FilePath();

  // Reads the file. A missing file is an empty store (true); a file that
  // cannot be read fails (false) and leaves the store empty. Lines that are
  // not understood are kept as they are and written back unchanged.
  bool Load();
  // Writes the store to a new file beside the old one, flushes it and
  // renames it over the old one; creates the folders (private to the user)
  // first. On failure the old file is kept and the result is false.
  bool Save() const;

  // The key, when it exists. Every key above a stored key exists, as do the
  // roots themselves (an empty path).
  bool KeyExists(const std::string& root, const std::string& path) const;
  // The key's record, created when missing.
  RegistryKeyRecord& Key(const std::string& root, const std::string& path);
  // The value, or null.
  const RegistryValue* FindValue(const std::string& root, const std::string& path, const std::string& name) const;
  // Sets (replacing or adding) the value of the key, creating the key.
  void SetValue(const std::string& root, const std::string& path, const std::string& name, uint32_t type,
                std::vector<uint8_t> data);

  const std::vector<RegistryKeyRecord>& keys() const { return keys_; }

 private:
  std::vector<RegistryKeyRecord> keys_;
  std::vector<std::string> unknownLines_;
};

// Keeps other processes from changing the store while one call reads,
// changes and rewrites it, so that no change is lost between two programs
// writing at once. Creates the store's folder when missing. Readers need no
// lock: the file is only ever replaced whole.
class RegistryUpdateLock {
 public:
  RegistryUpdateLock();
  ~RegistryUpdateLock();
  RegistryUpdateLock(const RegistryUpdateLock&) = delete;
  RegistryUpdateLock& operator=(const RegistryUpdateLock&) = delete;

 private:
  int folder_ = -1;
};

// ASCII case-insensitive equality, as the registry compares key and value names.
bool RegistryNamesEqual(const std::string& a, const std::string& b);

}  // namespace platform
