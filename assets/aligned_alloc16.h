// Allocation of 16-byte aligned blocks (bone matrix arrays).
#pragma once

#include <cstddef>

// Allocates size + 16 bytes and returns the first 16-byte aligned address
// after the block's start (1 to 16 bytes in); the distance is kept in the
// byte just before it. Null when the allocation fails.
void* AlignedNew16(size_t size);
// Frees a block from AlignedNew16; does nothing for null.
void AlignedDelete16(void* p);
