// The check at start that the working directory holds the game's data (its Meshes and Textures folders).
#pragma once

#include <string>

// Empty when the working directory has a "Meshes" and a "Textures" folder
// (names in any case, as the data files are looked up); otherwise the text
// the player is shown: which folders are missing, where the game looked,
// and how the data is made.
std::string MissingGameDataMessage();
