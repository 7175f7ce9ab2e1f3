// Writes an RGB or RGBA picture to a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datalook {

// `rgb` holds width x height pixels, top row first, three bytes each. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

// The same with four bytes a pixel, the last one alpha.
bool WritePngWithAlpha(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace datalook
