// The settings functions: one process-wide settings file in the private-profile format.
#pragma once

#include <string>

// Chooses the settings file. A name without '\' or '/' gets "./" in front.
// The path is kept only when the file opens for reading; otherwise the
// previous path (empty at start) stays and false is returned.
bool IniSetFile(const char* name);
// The key's value, at most 255 characters, or the default (null counts as
// empty) when the key, its section or the file is missing.
std::string IniGetString(const char* section, const char* key, const char* defaultValue);
// The key's value as a decimal number (see GetPrivateProfileIntA), or the
// default when the key or the file is missing.
unsigned IniGetInt(const char* section, const char* key, int defaultValue);
// Writes key=value into the section. The first write that fails after a
// file is chosen gives one warning; the others are lost silently. Without a
// chosen settings file nothing is written.
void IniWriteString(const char* section, const char* key, const char* value);
