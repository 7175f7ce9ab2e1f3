// The layer's ID3DXBuffer: an owned block of bytes with a reference count.
#pragma once

#include "platform/internal_only.h"

#include <cstddef>

#include "platform/d3dx/mesh_api.h"

namespace platform::d3dx {

// A zero-filled buffer of size bytes (size may be 0); null when the memory
// cannot be had.
ID3DXBuffer* CreateBuffer(size_t size);

// Hands a new buffer to *out when out is not null; E_OUTOFMEMORY on failure.
HRESULT CreateBufferCopy(const void* data, size_t size, ID3DXBuffer** out);

}  // namespace platform::d3dx
