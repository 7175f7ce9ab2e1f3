// RiffWaveFile: reads and writes RIFF WAVE files through the multimedia I/O functions, or reads wave data in memory.
#pragma once

#include <cstdint>

#include "platform/dsound/dsound.h"
#include "platform/win32/multimedia_io.h"

// Open modes: 1 reads; any other value writes.
inline constexpr DWORD kWaveFileRead = 1;
inline constexpr DWORD kWaveFileWrite = 2;

class RiffWaveFile {
 public:
  RiffWaveFile() = default;
  ~RiffWaveFile();
  RiffWaveFile(const RiffWaveFile&) = delete;
  RiffWaveFile& operator=(const RiffWaveFile&) = delete;

  // Reading: opens the file, or failing that the program's resource of
  // that name and type "WAVE" or "WAV", reads its format and stands at the
  // start of its wave data. Writing: creates the file with the given format
  // and an empty data chunk.
  HRESULT Open(const char* fileName, const WAVEFORMATEX* waveFormat, DWORD openMode);
  // Reads wave data in the caller's memory (not copied; it must outlive
  // this object) with the caller's format. Only reading: E_NOTIMPL else.
  HRESULT OpenFromMemory(uint8_t* data, DWORD size, WAVEFORMATEX* waveFormat, DWORD openMode);
  // Writing: finishes the chunks and closes the file. Reading: closes it.
  HRESULT Close();

  HRESULT Read(uint8_t* buffer, DWORD sizeWanted, DWORD* sizeRead);
  HRESULT Write(DWORD size, const uint8_t* data, DWORD* written);

  DWORD GetSize() const { return dataSize; }
  // Back to the start of the wave data (reading), or a new empty data chunk
  // at the current position (writing).
  HRESULT ResetFile();

  WAVEFORMATEX* format = nullptr;  // owned unless it came with OpenFromMemory
  HMMIO mmio = nullptr;
  MMCKINFO dataChunk{};
  MMCKINFO riffChunk{};
  DWORD dataSize = 0;
  MMIOINFO writeInfo{};
  DWORD mode = 0;
  BOOL fromMemory = FALSE;
  uint8_t* memoryStart = nullptr;
  uint8_t* memoryCurrent = nullptr;
  DWORD memorySize = 0;
  uint8_t* resourceCopy = nullptr;  // owned: a copy of a wave resource

 private:
  HRESULT ReadFormat();
  HRESULT WriteFormat(const WAVEFORMATEX* waveFormat);
  void FreeFormat();
};
