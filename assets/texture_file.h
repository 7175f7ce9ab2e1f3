// Loading a data folder's picture into a texture, with one warning for each picture that does not load.
#pragma once

#include <string>

#include "platform/d3d8/d3d8.h"

// D3DXCreateTextureFromFileA on a resolved path (ResolveResourcePath): the
// texture, or null when the picture is missing or cannot be read, which is
// reported (ReportTextureNotLoaded). Null without a report when there is no
// device.
IDirect3DTexture8* LoadTextureFile(IDirect3DDevice8* device, const std::string& path);

// One warning on the "assets" channel that the picture at the path did not
// load, so what uses it draws without it; only the first report of a file
// (by its full path) in the process is written.
void ReportTextureNotLoaded(const std::string& path);
