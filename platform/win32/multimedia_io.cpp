// mmio over POSIX descriptors and caller memory: one I/O buffer per file, the current position inside it, RIFF chunks.
#include "platform/win32/multimedia_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/win32/paths.h"

// One open multimedia file. For a disk file the I/O buffer holds the file's
// bytes from bufOffset on (endRead of them valid after a read fill); for a
// memory file the buffer is the whole memory and bufOffset is 0. The
// current position is always bufOffset + next.
struct MultimediaFile {
  // This is true for a file opened over caller memory (FOURCC_MEM). Such a file keeps fd at -1 and
  // never flushes, since writes land straight in that memory.
  bool memory = false;
  int fd = -1;
  // This backs `buffer` for disk files only. A memory file points `buffer` at the caller's memory
  // and leaves this vector empty.
  std::vector<char> ownBuffer;
  char* buffer = nullptr;
  LONG bufferSize = 0;
  int64_t bufOffset = 0;
  LONG next = 0;
  // This counts the valid bytes after a read fill or after caller writes. For a memory file it is
  // the whole buffer size.
  LONG endRead = 0;
  // This is set only when mmioSetInfo or mmioAdvance passes MMIO_DIRTY. FlushBuffer then writes
  // buffer[0, next) at bufOffset.
  bool dirty = false;
  // Only the access bits and MMIO_ALLOCBUF are kept here, to be reported back in dwFlags.
  DWORD openFlags = 0;
};

namespace {

// Positions are reported as LONG, so every target past this largest LONG value is refused.
constexpr int64_t kMaxPosition = 0x7FFFFFFF;

int64_t Position(const MultimediaFile* file) { return file->bufOffset + file->next; }

bool WriteAll(int fd, const char* data, size_t size, int64_t offset) {
  while (size > 0) {
    // pwrite writes at an explicit offset and never moves the descriptor's own offset, so
    // bufOffset alone tracks the position. Short writes continue and EINTR retries.
    const ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// Reads up to size bytes; the count read, or -1.
int64_t ReadSome(int fd, char* data, size_t size, int64_t offset) {
  size_t total = 0;
  while (total < size) {
    const ssize_t n = ::pread(fd, data + total, size - total, offset + static_cast<int64_t>(total));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // A zero count means end of file, so the result may be shorter than size.
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(total);
}

// Writes out what was written into the buffer (its first `next` bytes).
bool FlushBuffer(MultimediaFile* file) {
  if (file->memory || !file->dirty) return true;
  // Only bytes before the position are written. For example, with bufOffset 4096 and next 100,
  // bytes 4096..4195 of the file are replaced.
  if (!WriteAll(file->fd, file->buffer, static_cast<size_t>(file->next), file->bufOffset)) return false;
  file->dirty = false;
  return true;
}

// Leaves the buffer empty at the current position, so that direct reads,
// writes and seeks work on the file itself.
bool Sync(MultimediaFile* file) {
  if (file->memory) return true;
  if (!FlushBuffer(file)) return false;
  // With bufOffset 4096 and next 10, this gives bufOffset 4106 and next 0. Any read-ahead bytes
  // are dropped and read again from disk later.
  file->bufOffset = Position(file);
  file->next = 0;
  file->endRead = 0;
  return true;
}

void DescribeBuffer(const MultimediaFile* file, LPMMIOINFO info) {
  info->dwFlags = file->openFlags | (file->dirty ? MMIO_DIRTY : 0);
  info->fccIOProc = file->memory ? FOURCC_MEM : FOURCC_DOS;
  info->pIOProc = nullptr;
  info->wErrorRet = 0;
  info->cchBuffer = file->bufferSize;
  info->pchBuffer = file->buffer;
  info->pchNext = file->buffer + file->next;
  info->pchEndRead = file->buffer + file->endRead;
  info->pchEndWrite = file->buffer + file->bufferSize;
  info->lBufOffset = static_cast<LONG>(file->bufOffset);
  // This reports the file offset just past the valid buffered bytes.
  info->lDiskOffset = static_cast<LONG>(file->bufOffset + file->endRead);
  info->hmmio = const_cast<MultimediaFile*>(file);
}

// Takes the caller's position (and dirty mark) from an info block.
MMRESULT TakeBufferState(MultimediaFile* file, LPCMMIOINFO info) {
  // This rejects an info block for another buffer, or a pchNext outside this one.
  if (info->pchBuffer != file->buffer || info->pchNext < file->buffer ||
      info->pchNext > file->buffer + file->bufferSize)
    return MMSYSERR_INVALPARAM;
  file->next = static_cast<LONG>(info->pchNext - file->buffer);
  if (!file->memory && (info->dwFlags & MMIO_DIRTY)) file->dirty = true;
  // Bytes the caller wrote past the end of a read fill then count as valid data in the buffer.
  if (file->next > file->endRead && !file->memory) file->endRead = file->next;
  return MMSYSERR_NOERROR;
}

// Both helpers go through mmioRead and mmioWrite, so they work for memory and disk files alike. A
// short count counts as failure.
bool ReadExact(HMMIO file, void* data, LONG size) { return mmioRead(file, static_cast<HPSTR>(data), size) == size; }

bool WriteExact(HMMIO file, const void* data, LONG size) {
  return mmioWrite(file, static_cast<const char*>(data), size) == size;
}

}  // namespace

HMMIO mmioOpenA(LPSTR fileName, LPMMIOINFO info, DWORD flags) {
  auto fail = [&](UINT code) -> HMMIO {
    if (info) info->wErrorRet = code;
    return nullptr;
  };
  // The low two bits select the access mode, and the value 3 is rejected.
  const DWORD access = flags & 3u;
  if (access > MMIO_READWRITE) return fail(MMSYSERR_INVALPARAM);
  auto* file = new (std::nothrow) MultimediaFile();
  if (!file) return fail(MMIOERR_OUTOFMEMORY);
  file->openFlags = flags & (3u | MMIO_ALLOCBUF);
  if (info && info->fccIOProc == FOURCC_MEM) {
    // A memory file needs the caller's buffer with a positive size. All of it is readable from the
    // start (endRead = cchBuffer), and the file never frees it.
    if (!info->pchBuffer || info->cchBuffer <= 0) {
      delete file;
      return fail(MMIOERR_CANNOTOPEN);
    }
    file->memory = true;
    file->buffer = info->pchBuffer;
    file->bufferSize = info->cchBuffer;
    file->endRead = info->cchBuffer;
  } else {
    // A custom I/O procedure is not supported, so a non-null pIOProc fails to open.
    if (!fileName || !*fileName || (info && info->pIOProc)) {
      delete file;
      return fail(MMIOERR_CANNOTOPEN);
    }
    int oflags = access == MMIO_WRITE ? O_WRONLY : access == MMIO_READWRITE ? O_RDWR : O_RDONLY;
    if (flags & MMIO_CREATE) oflags |= O_CREAT | O_TRUNC;
    // MMIO_CREATE with read access still opens read-write, since POSIX leaves O_TRUNC with
    // O_RDONLY unspecified.
    if ((flags & MMIO_CREATE) && access == MMIO_READ) oflags = O_RDWR | O_CREAT | O_TRUNC;
    const int fd = platform::OpenFile(fileName, oflags, 0644);
    if (fd < 0) {
      // Only ENOENT maps to MMIOERR_FILENOTFOUND; every other open error becomes
      // MMIOERR_CANNOTOPEN.
      const UINT code = errno == ENOENT ? MMIOERR_FILENOTFOUND : MMIOERR_CANNOTOPEN;
      delete file;
      return fail(code);
    }
    file->fd = fd;
    // The caller's cchBuffer sets the buffer size if it is positive; otherwise MMIO_DEFAULTBUFFER
    // does.
    const LONG size = info && info->cchBuffer > 0 ? info->cchBuffer : MMIO_DEFAULTBUFFER;
    try {
      file->ownBuffer.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
      ::close(fd);
      delete file;
      return fail(MMIOERR_OUTOFMEMORY);
    }
    file->buffer = file->ownBuffer.data();
    file->bufferSize = size;
  }
  if (info) info->wErrorRet = MMSYSERR_NOERROR;
  return file;
}

MMRESULT mmioClose(HMMIO file, UINT /*flags*/) {
  if (!file) return MMSYSERR_INVALHANDLE;
  MMRESULT result = MMSYSERR_NOERROR;
  // A flush failure takes precedence over a close failure. After the null check the file is
  // deleted in every case, so the handle is dead on return.
  if (!FlushBuffer(file)) result = MMIOERR_CANNOTWRITE;
  if (file->fd >= 0 && ::close(file->fd) != 0 && result == MMSYSERR_NOERROR) result = MMIOERR_CANNOTCLOSE;
  delete file;
  return result;
}

LONG mmioRead(HMMIO file, HPSTR buffer, LONG size) {
  if (!file || size < 0 || (!buffer && size > 0)) return -1;
  if (file->memory) {
    // Reads are clamped to the remaining bytes. For example, with bufferSize 100, next 90 and size
    // 20, the count is 10.
    const LONG count = std::min<LONG>(size, std::max<LONG>(0, file->bufferSize - file->next));
    if (count > 0) std::memcpy(buffer, file->buffer + file->next, static_cast<size_t>(count));
    file->next += count;
    return count;
  }
  // Disk reads bypass the buffer: Sync empties it at the current position, then pread reads
  // directly into the caller's memory.
  if (!Sync(file)) return -1;
  const int64_t got = ReadSome(file->fd, buffer, static_cast<size_t>(size), file->bufOffset);
  if (got < 0) return -1;
  file->bufOffset += got;
  return static_cast<LONG>(got);
}

LONG mmioWrite(HMMIO file, const char* buffer, LONG size) {
  if (!file || size < 0 || (!buffer && size > 0)) return -1;
  if (file->memory) {
    // A write either fits entirely or fails with nothing copied.
    if (size > file->bufferSize - file->next) return -1;  // a memory file cannot grow
    if (size > 0) std::memcpy(file->buffer + file->next, buffer, static_cast<size_t>(size));
    file->next += size;
    return size;
  }
  if (!Sync(file)) return -1;
  if (file->bufOffset + size > kMaxPosition) return -1;
  if (!WriteAll(file->fd, buffer, static_cast<size_t>(size), file->bufOffset)) return -1;
  file->bufOffset += size;
  return size;
}

// Sync runs first, so for a disk file the position is just bufOffset. SEEK_CUR with offset -8 at
// position 100 gives 92.
LONG mmioSeek(HMMIO file, LONG offset, int origin) {
  if (!file) return -1;
  if (!Sync(file)) return -1;
  int64_t base = 0;
  if (origin == SEEK_CUR) {
    base = Position(file);
  } else if (origin == SEEK_END) {
    if (file->memory) {
      base = file->bufferSize;
    } else {
      struct stat st {};
      if (::fstat(file->fd, &st) != 0) return -1;
      // SEEK_END uses the file's current size from fstat.
      base = st.st_size;
    }
  } else if (origin != SEEK_SET) {
    return -1;
  }
  const int64_t target = base + offset;
  if (target < 0 || target > kMaxPosition) return -1;
  if (file->memory) {
    if (target > file->bufferSize) return -1;
    file->next = static_cast<LONG>(target);
  } else {
    // No lseek is needed, because every disk read and write passes bufOffset to pread or pwrite.
    file->bufOffset = target;
  }
  return static_cast<LONG>(target);
}

MMRESULT mmioGetInfo(HMMIO file, LPMMIOINFO info, UINT /*flags*/) {
  if (!file) return MMSYSERR_INVALHANDLE;
  if (!info) return MMSYSERR_INVALPARAM;
  DescribeBuffer(file, info);
  return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO file, LPCMMIOINFO info, UINT /*flags*/) {
  if (!file) return MMSYSERR_INVALHANDLE;
  if (!info) return MMSYSERR_INVALPARAM;
  return TakeBufferState(file, info);
}

MMRESULT mmioAdvance(HMMIO file, LPMMIOINFO info, UINT flags) {
  if (!file) return MMSYSERR_INVALHANDLE;
  if (flags != MMIO_READ && flags != MMIO_WRITE) return MMSYSERR_INVALPARAM;
  if (info) {
    const MMRESULT taken = TakeBufferState(file, info);
    if (taken != MMSYSERR_NOERROR) return taken;
  }
  if (file->memory) {
    // The whole memory is the buffer already; a full one cannot grow.
    if (flags == MMIO_WRITE && file->next >= file->bufferSize) return MMIOERR_CANNOTEXPAND;
  } else {
    if (!FlushBuffer(file)) return MMIOERR_CANNOTWRITE;
    // The buffer window slides forward by what was used. With bufOffset 0 and next 8192, the new
    // window starts at 8192 and is empty.
    file->bufOffset += file->next;
    file->next = 0;
    file->endRead = 0;
    if (flags == MMIO_READ) {
      // The fill may fall short near end of file, and endRead is 0 at end of file.
      const int64_t got = ReadSome(file->fd, file->buffer, static_cast<size_t>(file->bufferSize), file->bufOffset);
      if (got < 0) return MMIOERR_CANNOTREAD;
      file->endRead = static_cast<LONG>(got);
    }
  }
  if (info) DescribeBuffer(file, info);
  return MMSYSERR_NOERROR;
}

MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags) {
  if (!file) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  if (!Sync(file)) return MMIOERR_CANNOTREAD;
  const FOURCC wantedId = chunk->ckid;
  const FOURCC wantedType = chunk->fccType;
  // Without a parent the search is unbounded. With one, a header that would cross the end of the
  // parent's data stops the search.
  const int64_t limit = parent ? static_cast<int64_t>(parent->dwDataOffset) + parent->cksize : INT64_MAX;
  for (;;) {
    const int64_t start = Position(file);
    if (start + 8 > limit) return MMIOERR_CHUNKNOTFOUND;
    DWORD header[2];
    // The header's two DWORDs (ID, then size) are taken in host byte order.
    if (!ReadExact(file, header, 8)) return MMIOERR_CHUNKNOTFOUND;
    MMCKINFO found{};
    found.ckid = header[0];
    found.cksize = header[1];
    found.dwDataOffset = static_cast<DWORD>(start + 8);
    const bool hasForm = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
    // For RIFF and LIST chunks the form type is read too, so a match leaves the position after it,
    // where the first child header starts.
    if (hasForm && !ReadExact(file, &found.fccType, 4)) return MMIOERR_CHUNKNOTFOUND;
    bool match = true;
    // With no find flag, the first chunk matches. On a match, the position stays just past the
    // header, at the chunk's data.
    if (flags & MMIO_FINDCHUNK)
      match = found.ckid == wantedId;
    else if (flags & MMIO_FINDRIFF)
      match = found.ckid == FOURCC_RIFF && found.fccType == wantedType;
    else if (flags & MMIO_FINDLIST)
      match = found.ckid == FOURCC_LIST && found.fccType == wantedType;
    if (match) {
      *chunk = found;
      return MMSYSERR_NOERROR;
    }
    // This skips the data plus a pad byte for odd sizes. For example, start 12 and cksize 5 give
    // 12 + 8 + 5 + 1 = 26.
    const int64_t after = start + 8 + static_cast<int64_t>(found.cksize) + (found.cksize & 1);
    if (after > kMaxPosition || mmioSeek(file, static_cast<LONG>(after), SEEK_SET) < 0) return MMIOERR_CHUNKNOTFOUND;
  }
}

MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT /*flags*/) {
  if (!file) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  if (!Sync(file)) return MMIOERR_CANNOTWRITE;
  if (chunk->dwFlags & MMIO_DIRTY) {
    // A chunk made here: record the size actually written, and pad it.
    const int64_t end = Position(file);
    if (end < chunk->dwDataOffset) return MMIOERR_CANNOTSEEK;
    // The size runs from dwDataOffset to the current position. For RIFF and LIST chunks this
    // includes the 4-byte form type.
    const DWORD size = static_cast<DWORD>(end - chunk->dwDataOffset);
    if (size != chunk->cksize) {
      // The size field is the 4 bytes just before the data, so it is rewritten in place only when
      // it differs.
      if (mmioSeek(file, static_cast<LONG>(chunk->dwDataOffset - 4), SEEK_SET) < 0) return MMIOERR_CANNOTSEEK;
      if (!WriteExact(file, &size, 4)) return MMIOERR_CANNOTWRITE;
      chunk->cksize = size;
    }
    // An odd size gets one zero pad byte, which is not counted in cksize.
    if (size & 1) {
      if (mmioSeek(file, static_cast<LONG>(end), SEEK_SET) < 0) return MMIOERR_CANNOTSEEK;
      const char pad = 0;
      if (!WriteExact(file, &pad, 1)) return MMIOERR_CANNOTWRITE;
    }
    chunk->dwFlags &= ~MMIO_DIRTY;
  }
  // This moves past the data and pad. For example, dwDataOffset 20 and cksize 7 give 28.
  const int64_t after = static_cast<int64_t>(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1);
  if (after > kMaxPosition) return MMIOERR_CANNOTSEEK;
  if (mmioSeek(file, static_cast<LONG>(after), SEEK_SET) < 0) return MMIOERR_CANNOTSEEK;
  return MMSYSERR_NOERROR;
}

MMRESULT mmioCreateChunk(HMMIO file, LPMMCKINFO chunk, UINT flags) {
  if (!file) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  if (!Sync(file)) return MMIOERR_CANNOTWRITE;
  // The flags override ckid. Otherwise the caller's ckid is written as given.
  if (flags & MMIO_CREATERIFF)
    chunk->ckid = FOURCC_RIFF;
  else if (flags & MMIO_CREATELIST)
    chunk->ckid = FOURCC_LIST;
  const bool hasForm = chunk->ckid == FOURCC_RIFF || chunk->ckid == FOURCC_LIST;
  const int64_t start = Position(file);
  // 12 bytes are checked even when only an 8-byte header is written.
  if (start + 12 > kMaxPosition) return MMIOERR_CANNOTWRITE;
  const DWORD header[3] = {chunk->ckid, chunk->cksize, chunk->fccType};
  if (!WriteExact(file, header, hasForm ? 12 : 8)) return MMIOERR_CANNOTWRITE;
  chunk->dwDataOffset = static_cast<DWORD>(start + 8);
  // MMIO_DIRTY makes mmioAscend measure what was written and patch the size. The position is left
  // just after the header.
  chunk->dwFlags = MMIO_DIRTY;
  return MMSYSERR_NOERROR;
}
