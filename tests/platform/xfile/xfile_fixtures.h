// Fixtures of the .x reader tests: sample files, a binary encoder, a compressor and a document walker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/xfile/dxfile.h"

namespace xfile_test {

using Bytes = std::vector<uint8_t>;

// A frame tree with matrices, a mesh with normals, texture coordinates and a
// material list (one referenced, one inline material), and an animation set.
extern const char kSceneText[];

Bytes FromString(const std::string& s);

// Re-encodes a text .x file in the binary encoding (32- or 64-bit floats).
// lastObjectOffset receives where the last top-level object starts.
Bytes TextToBinary(const Bytes& text, bool doubles, size_t* lastObjectOffset = nullptr);

// Compresses a text or binary .x file ("tzip"/"bzip") in blocks of at most
// blockSize bytes, each deflated with the previous 32 KiB as dictionary.
Bytes Compress(const Bytes& file, size_t blockSize = 32768);

// Parses bytes with the standard templates into an enumeration.
HRESULT Parse(const Bytes& bytes, IDirectXFileEnumObject** enumObject);

// Parses only the first `size` bytes of `bytes` (the rest stays readable, so
// a reader that went past the end would find more file there); returns the
// result and the reader's message.
HRESULT ParseFirst(const Bytes& bytes, size_t size, std::string* message);

// A canonical dump of every object (type, name, data, children, resolved
// references), reading every byte the reader hands out.
std::string Dump(IDirectXFileEnumObject* enumObject);

// The name of an object through GetName, as a string.
std::string NameOf(IDirectXFileObject* object);

// A mesh of n x n vertices written as text (for large inputs).
std::string GridMeshText(int n);

}  // namespace xfile_test
