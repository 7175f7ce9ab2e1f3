// A contact sheet of a data folder's pictures, and one picture alone, loaded through the game's texture loader.
#pragma once

#include <string>

#include "platform/d3d8/d3d8.h"

namespace datalook {

// Loads every picture under Textures/ and Textures/sprite/ of the working directory with
// D3DXCreateTextureFromFileA, lays them out in cells over a checkerboard (so alpha shows), and writes
// `png` and, beside it, `index` naming the picture of each cell. The number of pictures that failed to load,
// or -1 when the output cannot be written.
int WriteContactSheet(IDirect3DDevice8* device, const std::string& png, const std::string& index);

// Loads the picture at `picture` with D3DXCreateTextureFromFileA and writes its top level, alpha kept, to `png`.
// False when it does not load or the output cannot be written.
bool WritePicture(IDirect3DDevice8* device, const std::string& picture, const std::string& png);

}  // namespace datalook
