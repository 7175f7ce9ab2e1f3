// The multimedia file functions (mmio): buffered input and output over files and memory, and RIFF chunks.
#pragma once

#include "platform/win32/win_types.h"

using FOURCC = DWORD;
using HPSTR = char*;
using MMRESULT = UINT;
struct MultimediaFile;
using HMMIO = MultimediaFile*;
using LPMMIOPROC = LRESULT (*)(LPSTR, UINT, LPARAM, LPARAM);

#define mmioFOURCC(a, b, c, d) \
  ((FOURCC)(BYTE)(a) | ((FOURCC)(BYTE)(b) << 8) | ((FOURCC)(BYTE)(c) << 16) | ((FOURCC)(BYTE)(d) << 24))
#define FOURCC_RIFF mmioFOURCC('R', 'I', 'F', 'F')
#define FOURCC_LIST mmioFOURCC('L', 'I', 'S', 'T')
#define FOURCC_DOS mmioFOURCC('D', 'O', 'S', ' ')
#define FOURCC_MEM mmioFOURCC('M', 'E', 'M', ' ')

#define MMSYSERR_NOERROR 0u
#define MMSYSERR_INVALHANDLE 5u
#define MMSYSERR_INVALPARAM 11u
#define MMIOERR_FILENOTFOUND 257u
#define MMIOERR_OUTOFMEMORY 258u
#define MMIOERR_CANNOTOPEN 259u
#define MMIOERR_CANNOTCLOSE 260u
#define MMIOERR_CANNOTREAD 261u
#define MMIOERR_CANNOTWRITE 262u
#define MMIOERR_CANNOTSEEK 263u
#define MMIOERR_CANNOTEXPAND 264u
#define MMIOERR_CHUNKNOTFOUND 265u
#define MMIOERR_UNBUFFERED 266u

#define MMIO_READ 0x00000000u
#define MMIO_WRITE 0x00000001u
#define MMIO_READWRITE 0x00000002u
#define MMIO_CREATE 0x00001000u
#define MMIO_ALLOCBUF 0x00010000u
#define MMIO_DIRTY 0x10000000u

#define MMIO_FINDCHUNK 0x0010u
#define MMIO_FINDRIFF 0x0020u
#define MMIO_FINDLIST 0x0040u
#define MMIO_CREATERIFF 0x0020u
#define MMIO_CREATELIST 0x0040u

#define MMIO_DEFAULTBUFFER 8192

#ifndef SEEK_SET
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#endif

struct MMIOINFO {
  DWORD dwFlags;
  FOURCC fccIOProc;
  LPMMIOPROC pIOProc;
  UINT wErrorRet;
  void* htask;
  LONG cchBuffer;
  HPSTR pchBuffer;
  HPSTR pchNext;
  HPSTR pchEndRead;
  HPSTR pchEndWrite;
  LONG lBufOffset;
  LONG lDiskOffset;
  DWORD adwInfo[3];
  DWORD dwReserved1;
  DWORD dwReserved2;
  HMMIO hmmio;
};
using LPMMIOINFO = MMIOINFO*;
using LPCMMIOINFO = const MMIOINFO*;

struct MMCKINFO {
  FOURCC ckid;
  DWORD cksize;
  FOURCC fccType;
  DWORD dwDataOffset;
  DWORD dwFlags;
};
using LPMMCKINFO = MMCKINFO*;
using LPCMMCKINFO = const MMCKINFO*;

// Opens a file (name through the layer's path mapping; MMIO_READ,
// MMIO_WRITE or MMIO_READWRITE, with MMIO_CREATE to create or empty it) or,
// when info->fccIOProc is FOURCC_MEM, a memory file over info->pchBuffer's
// info->cchBuffer bytes (the caller's memory, used in place; it cannot
// grow). A file gets an I/O buffer of info->cchBuffer bytes, or
// MMIO_DEFAULTBUFFER. NULL on failure, with the reason in info->wErrorRet.
// Custom I/O procedures and the other open flags are not supported.
HMMIO mmioOpenA(LPSTR fileName, LPMMIOINFO info, DWORD flags);
// Writes out a dirty I/O buffer and closes the file.
MMRESULT mmioClose(HMMIO file, UINT flags);
// Bytes read (0 at the end), or -1.
LONG mmioRead(HMMIO file, HPSTR buffer, LONG size);
// Bytes written, or -1 (a memory file that would have to grow).
LONG mmioWrite(HMMIO file, const char* buffer, LONG size);
// The new position, or -1 (a negative position, or past a memory file's end).
LONG mmioSeek(HMMIO file, LONG offset, int origin);

// Direct access to the I/O buffer: mmioGetInfo describes it (pchNext is the
// current position); the caller reads up to pchEndRead or writes up to
// pchEndWrite, moving pchNext (and setting MMIO_DIRTY in dwFlags after
// writing); mmioSetInfo hands the state back. mmioAdvance (MMIO_READ or
// MMIO_WRITE) writes out a dirty buffer and moves it on to the position
// after pchNext; for reading it fills it from there (pchEndRead ==
// pchNext then means the file's end).
MMRESULT mmioGetInfo(HMMIO file, LPMMIOINFO info, UINT flags);
MMRESULT mmioSetInfo(HMMIO file, LPCMMIOINFO info, UINT flags);
MMRESULT mmioAdvance(HMMIO file, LPMMIOINFO info, UINT flags);

// RIFF chunks. mmioDescend reads the chunk header at the current position
// (with MMIO_FINDCHUNK / MMIO_FINDRIFF / MMIO_FINDLIST it skips chunks until
// one with chunk->ckid, or a "RIFF" / "LIST" chunk of form chunk->fccType,
// within parent's data when a parent is given) and stands at its data, after
// the form type of "RIFF" and "LIST" chunks. MMIOERR_CHUNKNOTFOUND when
// there is none. mmioAscend stands after the chunk and its pad byte; for a
// chunk made by mmioCreateChunk it first writes the size actually written
// (and the pad byte). mmioCreateChunk writes a header at the current
// position (MMIO_CREATERIFF / MMIO_CREATELIST make a "RIFF" / "LIST" chunk
// of form chunk->fccType) and stands at its data.
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags);
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT flags);
MMRESULT mmioCreateChunk(HMMIO file, LPMMCKINFO chunk, UINT flags);
