// ANSI text helpers: conversion to UTF-8, lead bytes, single characters, packed byte pairs, localized text buffers.
#pragma once

#include <cstdint>

// Converts ANSI text (length in bytes, or -1 to take its terminator too) to
// UTF-16 with the platform, then writes each UTF-16 unit as UTF-8. A unit
// whose bytes would not all fit in destinationSize is not written, and the
// conversion ends there. Adds no terminator of its own. The bytes produced;
// with a null destination only counted.
int ConvertAnsiToUtf8(char* destination, int destinationSize, const char* source, int length);

// Whether the byte leads a two-byte character in the ANSI code page (the
// platform's answer; never for UTF-8).
bool IsLeadByte(unsigned char byte);

// The UTF-16 unit of one ANSI character, or '?' when the character does not
// make exactly one unit. Logs "KB A2U %X %X res=%d\n" through LogPrintf
// with the character, the first unit and the platform's count.
uint16_t AnsiCharToUnicode(char character);

// Accessors of one packed 32-bit word: bits 8 to 15, bits 0 to 7, and the
// first minus the second.
inline int PackedByteHigh(uint32_t word) { return static_cast<int>((word >> 8) & 0xFFu); }
inline int PackedByteLow(uint32_t word) { return static_cast<int>(word & 0xFFu); }
inline int PackedByteSpan(uint32_t word) { return PackedByteHigh(word) - PackedByteLow(word); }

// DecodeLocalizedText on a buffer from malloc: the result is a new buffer
// from malloc that the caller frees, except that text beginning with '%'
// and freeSource is moved one byte to the front in place and returned. With
// freeSource the source is freed in the other cases. Null for null text.
char* DecodeLocalizedText(char* text, bool freeSource);
