// Reading back what a real device presented, and keeping it as a PNG for a person to look at.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace test_support {

// The device's front buffer, width x height, row by row as 0xAARRGGBB;
// empty (with a test failure) when it cannot be read.
std::vector<DWORD> ReadFrontBuffer(IDirect3DDevice8* device, UINT width, UINT height);

// Writes pixels as returned by ReadFrontBuffer to path as an RGB PNG,
// creating its folder; false (with a test failure) when it cannot.
bool SaveScreenPng(const std::vector<DWORD>& pixels, UINT width, UINT height, const std::string& path);

}  // namespace test_support
