// The settings functions over the platform's private-profile functions.
#include "services/ini_settings.h"

#include "platform/win32/diagnostics.h"
#include "platform/win32/profile.h"
#include "services/yfile.h"

namespace {

std::string& SettingsPath() {
  static std::string* path = new std::string();
  return *path;
}

// A write to the chosen file has failed and been reported: once is enough.
bool writeFailureReported = false;

}  // namespace

bool IniSetFile(const char* name) {
  if (!name) return false;
  std::string path = name;
  if (path.find_first_of("\\/") == std::string::npos) path = "./" + path;
  YFile file;
  if (!file.Open(path.c_str(), 0)) return false;
  file.Close();
  SettingsPath() = path;
  writeFailureReported = false;
  return true;
}

std::string IniGetString(const char* section, const char* key, const char* defaultValue) {
  char value[256] = {};
  GetPrivateProfileStringA(section, key, defaultValue ? defaultValue : "", value, sizeof value, SettingsPath().c_str());
  value[sizeof value - 1] = 0;
  return value;
}

unsigned IniGetInt(const char* section, const char* key, int defaultValue) {
  return GetPrivateProfileIntA(section, key, defaultValue, SettingsPath().c_str());
}

void IniWriteString(const char* section, const char* key, const char* value) {
  // No settings file chosen: the write is lost rather than creating a file
  // under some other name.
  if (SettingsPath().empty()) return;
  if (WritePrivateProfileStringA(section, key, value, SettingsPath().c_str()) || writeFailureReported) return;
  writeFailureReported = true;
  platform::DiagWarning("services", "settings file %s cannot be written; changed settings are not kept",
                        SettingsPath().c_str());
}
