// UTF-8 decoding, encoding and iteration, and the conversion of UTF-8 names to the ANSI code page.
#pragma once

#include <cstddef>
#include <cstdint>

// The code point at p: a byte below 0x80 is itself; two-, three- and
// four-byte sequences give their 11, 16 or 21 bits; any other lead byte
// (a continuation byte, 0xF8 and above) gives 0. Continuation bytes are not
// checked here; Utf8IsValidName does that.
uint32_t Utf8Decode(const char* p);
// The pointer past the character at p: past the lead byte and at most three
// continuation bytes, stopping at a zero byte.
const char* Utf8Next(const char* p);
// The lead byte of the character before p: steps back over at most three
// continuation bytes before it, stopping at a zero byte.
const char* Utf8Prev(const char* p);
// 1 to 4 by the lead byte; 0 for a continuation byte or an invalid lead byte.
int Utf8SequenceLength(const char* p);
// Bytes needed for the code point: 1 to 4, or 0 from 0x200000 on.
int Utf8EncodedLength(uint32_t codePoint);
// Writes the code point in Utf8EncodedLength bytes and returns that count
// (nothing and 0 from 0x200000 on).
int Utf8Encode(char* destination, uint32_t codePoint);
// Characters up to the terminating zero: the bytes that are not continuation bytes.
size_t Utf8Length(const char* text);

// Whether text (zero-terminated) is well-formed UTF-8 of code points up to
// U+FFFF (the ones a UTF-16 unit holds): no stray or missing continuation
// bytes, no overlong forms, no surrogates.
bool Utf8IsValidName(const char* text);

// A position in UTF-8 text, for reading and writing.
class Utf8Iterator {
 public:
  explicit Utf8Iterator(char* position) : position_(position) {}
  explicit Utf8Iterator(const char* position) : position_(const_cast<char*>(position)) {}

  char* Position() const { return position_; }
  uint32_t Current() const { return Utf8Decode(position_); }
  // Step forward or back; both return the position before the step.
  char* Next();
  char* Prev();
  // The position n characters further on; the iterator does not move.
  char* Advance(int n) const;
  // Writes the code point here and steps past it.
  void Put(uint32_t codePoint);

 private:
  char* position_;
};

// Converts a zero-terminated UTF-8 name (length -1) or the first `length`
// bytes of one into the ANSI code page (UTF-8 here), characters that the
// code page lacks becoming '?'. Invalid UTF-8, or a character above U+FFFF,
// converts nothing and gives 0; so does a destination that is too small.
// Otherwise returns the bytes written, including the terminator when it was
// part of the source.
int ConvertUtf8ToAnsi(char* destination, int destinationSize, const char* source, int length);
