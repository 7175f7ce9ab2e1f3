// Writes an RGB picture to a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datalook {

// `rgb` holds width x height pixels, top row first, three bytes each. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace datalook
