// Turning a bare data-file name into the path it is opened from (data folder by prefix or extension).
#pragma once

#include <string>

// The data folders, index-aligned with the extensions they hold.
extern const std::string ResourceExtensions[5];  // ".x", ".tga", ".bmp", ".wav", ".top"
extern const std::string ResourceFolders[5];     // "Meshes\", "Textures\", "Textures\", "Sound\", ""
extern const std::string SpriteFolder;           // "Textures\sprite\", for names beginning with "a00"
extern const std::string RootPrefix;             // ".\"

// Lower-cases the name (ASCII letters only), drops any directory part (up to
// the last backslash or slash, so names from data files stay in the data
// folders), and puts ".\" and the data folder of its extension (or of the
// "a00" prefix) in front. A ".tga" that is missing is replaced by the
// ".dds" of the same name, whether or not that exists. Never fails.
std::string ResolveResourcePath(std::string name);

// Opens the path for reading and closes it again; true when it opened (a
// regular file that may be read).
bool ProbeDataFile(const std::string& path);
