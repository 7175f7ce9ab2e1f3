// RIFF WAVE reading and writing: the format and data chunks, the buffered byte copy, resource and memory sources.
#include "framework/riff_wave_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/sound_trace.h"
#include "platform/win32/module_resources.h"

namespace {

constexpr DWORD kPcmFormatBytes = 16;  // the format without its extra-size field

}  // namespace

RiffWaveFile::~RiffWaveFile() {
  Close();
  FreeFormat();
}

void RiffWaveFile::FreeFormat() {
  if (!fromMemory) delete[] reinterpret_cast<uint8_t*>(format);
  format = nullptr;
}

HRESULT RiffWaveFile::Open(const char* fileName, const WAVEFORMATEX* waveFormat, DWORD openMode) {
  if (openMode == kWaveFileRead && !fileName) return E_INVALIDARG;
  // An earlier format goes (the caller keeps one that came with memory data).
  FreeFormat();
  fromMemory = FALSE;
  memoryStart = memoryCurrent = nullptr;
  memorySize = 0;
  mode = openMode;
  if (mode == kWaveFileRead) {
    mmio = mmioOpenA(const_cast<char*>(fileName), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (!mmio) {
      // Not a file: perhaps a wave resource of the program.
      HRSRC resource = FindResourceA(nullptr, fileName, "WAVE");
      if (!resource) resource = FindResourceA(nullptr, fileName, "WAV");
      if (!resource) return SOUND_TRACE_QUIET("FindResource", E_FAIL);
      HGLOBAL loaded = LoadResource(nullptr, resource);
      if (!loaded) return SOUND_TRACE("LoadResource", E_FAIL);
      const DWORD size = SizeofResource(nullptr, resource);
      if (size == 0) return SOUND_TRACE("SizeofResource", E_FAIL);
      const void* bytes = LockResource(loaded);
      if (!bytes) return SOUND_TRACE("LockResource", E_FAIL);
      delete[] resourceCopy;
      resourceCopy = new (std::nothrow) uint8_t[size];
      if (!resourceCopy) return SOUND_TRACE("new", E_OUTOFMEMORY);
      std::memcpy(resourceCopy, bytes, size);
      MMIOINFO info{};
      info.fccIOProc = FOURCC_MEM;
      info.cchBuffer = static_cast<LONG>(size);
      info.pchBuffer = reinterpret_cast<HPSTR>(resourceCopy);
      mmio = mmioOpenA(nullptr, &info, MMIO_ALLOCBUF | MMIO_READ);
      if (!mmio) {
        delete[] resourceCopy;
        resourceCopy = nullptr;
        return SOUND_TRACE("mmioOpen", E_FAIL);
      }
    }
    HRESULT hr = ReadFormat();
    if (FAILED(hr)) {
      mmioClose(mmio, 0);
      mmio = nullptr;
      delete[] resourceCopy;
      resourceCopy = nullptr;
      return SOUND_TRACE_QUIET("ReadMMIO", hr);
    }
    hr = ResetFile();
    if (FAILED(hr)) return SOUND_TRACE("ResetFile", hr);
    dataSize = dataChunk.cksize;
    return S_OK;
  }
  mmio = mmioOpenA(const_cast<char*>(fileName), nullptr, MMIO_ALLOCBUF | MMIO_READWRITE | MMIO_CREATE);
  if (!mmio) return SOUND_TRACE("mmioOpen", E_FAIL);
  HRESULT hr = WriteFormat(waveFormat);
  if (FAILED(hr)) {
    mmioClose(mmio, 0);
    mmio = nullptr;
    return SOUND_TRACE("WriteMMIO", hr);
  }
  hr = ResetFile();
  if (FAILED(hr)) return SOUND_TRACE("ResetFile", hr);
  return S_OK;
}

HRESULT RiffWaveFile::OpenFromMemory(uint8_t* data, DWORD size, WAVEFORMATEX* waveFormat, DWORD openMode) {
  FreeFormat();
  format = waveFormat;
  fromMemory = TRUE;
  memoryStart = data;
  memoryCurrent = data;
  memorySize = size;
  dataSize = size;
  mode = openMode;
  if (openMode != kWaveFileRead) return E_NOTIMPL;
  return S_OK;
}

HRESULT RiffWaveFile::ReadFormat() {
  if (!mmio) return CO_E_NOTINITIALIZED;
  auto fail = [this](const char* step) {
    FreeFormat();
    return SOUND_TRACE(step, E_FAIL);
  };
  if (mmioDescend(mmio, &riffChunk, nullptr, 0) != MMSYSERR_NOERROR) return fail("mmioDescend");
  if (riffChunk.ckid != FOURCC_RIFF || riffChunk.fccType != mmioFOURCC('W', 'A', 'V', 'E')) return fail("mmioFOURCC");
  MMCKINFO chunk{};
  chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(mmio, &chunk, &riffChunk, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return fail("mmioDescend");
  if (chunk.cksize < kPcmFormatBytes) return fail("sizeof(PCMWAVEFORMAT)");
  WAVEFORMATEX head{};
  if (mmioRead(mmio, reinterpret_cast<HPSTR>(&head), kPcmFormatBytes) != static_cast<LONG>(kPcmFormatBytes))
    return fail("mmioRead");
  FreeFormat();
  if (head.wFormatTag == WAVE_FORMAT_PCM) {
    format = reinterpret_cast<WAVEFORMATEX*>(new (std::nothrow) uint8_t[sizeof(WAVEFORMATEX)]);
    if (!format) return fail("new");
    std::memcpy(format, &head, kPcmFormatBytes);
    format->cbSize = 0;
  } else {
    WORD extra = 0;
    if (mmioRead(mmio, reinterpret_cast<HPSTR>(&extra), sizeof extra) != static_cast<LONG>(sizeof extra))
      return fail("mmioRead");
    format = reinterpret_cast<WAVEFORMATEX*>(new (std::nothrow) uint8_t[sizeof(WAVEFORMATEX) + extra]);
    if (!format) return fail("new");
    std::memcpy(format, &head, kPcmFormatBytes);
    format->cbSize = extra;
    if (mmioRead(mmio, reinterpret_cast<HPSTR>(format) + sizeof(WAVEFORMATEX), extra) != extra) return fail("mmioRead");
  }
  if (mmioAscend(mmio, &chunk, 0) != MMSYSERR_NOERROR) return fail("mmioAscend");
  return S_OK;
}

HRESULT RiffWaveFile::ResetFile() {
  if (fromMemory) {
    memoryCurrent = memoryStart;
    return S_OK;
  }
  if (!mmio) return CO_E_NOTINITIALIZED;
  if (mode == kWaveFileRead) {
    if (mmioSeek(mmio, static_cast<LONG>(riffChunk.dwDataOffset + sizeof(FOURCC)), SEEK_SET) == -1)
      return SOUND_TRACE("mmioSeek", E_FAIL);
    dataChunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(mmio, &dataChunk, &riffChunk, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
      return SOUND_TRACE("mmioDescend", E_FAIL);
    return S_OK;
  }
  dataChunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
  dataChunk.cksize = 0;
  if (mmioCreateChunk(mmio, &dataChunk, 0) != MMSYSERR_NOERROR) return SOUND_TRACE("mmioCreateChunk", E_FAIL);
  if (mmioGetInfo(mmio, &writeInfo, 0) != MMSYSERR_NOERROR) return SOUND_TRACE("mmioGetInfo", E_FAIL);
  return S_OK;
}

HRESULT RiffWaveFile::Read(uint8_t* buffer, DWORD sizeWanted, DWORD* sizeRead) {
  if (fromMemory) {
    if (!memoryCurrent) return CO_E_NOTINITIALIZED;
    if (sizeRead) *sizeRead = 0;
    if (!buffer) return E_INVALIDARG;
    const DWORD left = static_cast<DWORD>(memoryStart + memorySize - memoryCurrent);
    const DWORD count = std::min(sizeWanted, left);
    if (count) std::memcpy(buffer, memoryCurrent, count);
    memoryCurrent += count;
    if (sizeRead) *sizeRead = count;
    return S_OK;
  }
  if (!mmio) return CO_E_NOTINITIALIZED;
  if (!buffer || !sizeRead) return E_INVALIDARG;
  *sizeRead = 0;
  MMIOINFO info{};
  if (mmioGetInfo(mmio, &info, 0) != MMSYSERR_NOERROR) return SOUND_TRACE("mmioGetInfo", E_FAIL);
  const DWORD count = std::min(sizeWanted, dataChunk.cksize);
  dataChunk.cksize -= count;
  for (DWORD i = 0; i < count; ++i) {
    if (info.pchNext == info.pchEndRead) {
      if (mmioAdvance(mmio, &info, MMIO_READ) != MMSYSERR_NOERROR) return SOUND_TRACE("mmioAdvance", E_FAIL);
      if (info.pchNext == info.pchEndRead) return SOUND_TRACE("mmioAdvance", E_FAIL);
    }
    buffer[i] = static_cast<uint8_t>(*info.pchNext++);
  }
  if (mmioSetInfo(mmio, &info, 0) != MMSYSERR_NOERROR) return SOUND_TRACE("mmioSetInfo", E_FAIL);
  *sizeRead = count;
  return S_OK;
}

HRESULT RiffWaveFile::Write(DWORD size, const uint8_t* data, DWORD* written) {
  if (fromMemory) return E_NOTIMPL;
  if (!mmio) return CO_E_NOTINITIALIZED;
  if (!data || !written) return E_INVALIDARG;
  *written = 0;
  for (DWORD i = 0; i < size; ++i) {
    if (writeInfo.pchNext == writeInfo.pchEndWrite) {
      writeInfo.dwFlags |= MMIO_DIRTY;
      if (mmioAdvance(mmio, &writeInfo, MMIO_WRITE) != MMSYSERR_NOERROR) return SOUND_TRACE("mmioAdvance", E_FAIL);
    }
    *writeInfo.pchNext++ = static_cast<char>(data[i]);
    ++*written;
  }
  return S_OK;
}

HRESULT RiffWaveFile::WriteFormat(const WAVEFORMATEX* waveFormat) {
  if (!mmio) return CO_E_NOTINITIALIZED;
  if (!waveFormat) return E_INVALIDARG;
  riffChunk.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  riffChunk.cksize = 0;
  if (mmioCreateChunk(mmio, &riffChunk, MMIO_CREATERIFF) != MMSYSERR_NOERROR)
    return SOUND_TRACE("mmioCreateChunk", E_FAIL);
  MMCKINFO chunk{};
  chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
  chunk.cksize = kPcmFormatBytes;
  if (mmioCreateChunk(mmio, &chunk, 0) != MMSYSERR_NOERROR) return SOUND_TRACE("mmioCreateChunk", E_FAIL);
  const LONG formatBytes = waveFormat->wFormatTag == WAVE_FORMAT_PCM
                               ? static_cast<LONG>(kPcmFormatBytes)
                               : static_cast<LONG>(sizeof(WAVEFORMATEX) + waveFormat->cbSize);
  if (mmioWrite(mmio, reinterpret_cast<const char*>(waveFormat), formatBytes) != formatBytes)
    return SOUND_TRACE("mmioWrite", E_FAIL);
  if (mmioAscend(mmio, &chunk, 0) != MMSYSERR_NOERROR) return SOUND_TRACE("mmioAscend", E_FAIL);
  MMCKINFO fact{};
  fact.ckid = mmioFOURCC('f', 'a', 'c', 't');
  fact.cksize = 4;
  if (mmioCreateChunk(mmio, &fact, 0) != MMSYSERR_NOERROR) return SOUND_TRACE("mmioCreateChunk", E_FAIL);
  const DWORD unknownSamples = 0xFFFFFFFFu;
  if (mmioWrite(mmio, reinterpret_cast<const char*>(&unknownSamples), 4) != 4) return SOUND_TRACE("mmioWrite", E_FAIL);
  if (mmioAscend(mmio, &fact, 0) != MMSYSERR_NOERROR) return SOUND_TRACE("mmioAscend", E_FAIL);
  return S_OK;
}

HRESULT RiffWaveFile::Close() {
  if (mode == kWaveFileRead || fromMemory) {
    if (mmio) mmioClose(mmio, 0);
    mmio = nullptr;
    delete[] resourceCopy;
    resourceCopy = nullptr;
    return S_OK;
  }
  if (!mmio) return CO_E_NOTINITIALIZED;
  // Every step runs to the end: the file is closed whatever fails.
  HRESULT result = S_OK;
  auto step = [&result](bool ok, const char* name) {
    if (!ok && SUCCEEDED(result)) result = SOUND_TRACE(name, E_FAIL);
    return ok;
  };
  writeInfo.dwFlags |= MMIO_DIRTY;
  if (step(mmioSetInfo(mmio, &writeInfo, 0) == MMSYSERR_NOERROR, "mmioSetInfo") &&
      step(mmioAscend(mmio, &dataChunk, 0) == MMSYSERR_NOERROR, "mmioAscend") &&
      step(mmioAscend(mmio, &riffChunk, 0) == MMSYSERR_NOERROR, "mmioAscend") &&
      step(mmioSeek(mmio, 0, SEEK_SET) != -1, "mmioSeek") &&
      step(mmioDescend(mmio, &riffChunk, nullptr, 0) == MMSYSERR_NOERROR, "mmioDescend")) {
    MMCKINFO fact{};
    fact.ckid = mmioFOURCC('f', 'a', 'c', 't');
    if (mmioDescend(mmio, &fact, &riffChunk, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
      const DWORD samples = 0;
      if (step(mmioWrite(mmio, reinterpret_cast<const char*>(&samples), 4) == 4, "mmioWrite"))
        step(mmioAscend(mmio, &fact, 0) == MMSYSERR_NOERROR, "mmioAscend");
    }
    step(mmioAscend(mmio, &riffChunk, 0) == MMSYSERR_NOERROR, "mmioAscend");
  }
  if (mmioClose(mmio, 0) != MMSYSERR_NOERROR) step(false, "mmioClose");
  mmio = nullptr;
  return result;
}
