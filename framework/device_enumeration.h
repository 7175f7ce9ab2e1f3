// The sort order of display modes used by device enumeration.
#pragma once

// For qsort over D3DDISPLAYMODE: the greater format value first, then the
// smaller width, then the smaller height.
int CompareModes(const void* a, const void* b);
