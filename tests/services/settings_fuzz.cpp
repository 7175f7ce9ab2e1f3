// Fuzzes the settings functions and the private-profile reader beneath them with arbitrary settings files.
#include <string>

#include "services/ini_settings.h"
#include "tests/support/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterFuzzScratchFolder();
  if (!WriteFuzzFile("korvash.ini", data, size) || !IniSetFile("korvash.ini")) return 0;
  // Each lookup reads the file anew: a few sections and keys suffice.
  static const char* const kSections[] = {"Game", "Sound", "game "};
  static const char* const kKeys[] = {"Resolution", "sound", "path", "music_volume", ""};
  for (const char* section : kSections) {
    for (const char* key : kKeys) {
      const std::string value = IniGetString(section, key, nullptr);
      if (value.size() > 255) __builtin_trap();
      (void)IniGetInt(section, key, 16);
    }
  }
  // A key named by the input itself.
  const std::string key(reinterpret_cast<const char*>(data), size < 40 ? size : 40);
  (void)IniGetString("Sound", key.c_str(), "d");
  return 0;
}
