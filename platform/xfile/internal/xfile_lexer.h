// Token readers of the .x reader: the text and the binary encodings behind one interface.
#pragma once

#include "platform/internal_only.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/win_types.h"

namespace platform::xfile {

enum class TokenKind {
  End,
  Error,
  Name,
  String,
  Integer,
  Float,
  Guid,
  OBrace,
  CBrace,
  OBracket,
  CBracket,
  OParen,
  CParen,
  Comma,
  Semicolon,
  Dot,
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view text;  // Name and String contents; the spelling of a number
  int64_t integer = 0;
  double real = 0.0;
  GUID guid{};
};

// Values of a binary list record still to be read: count little-endian
// values of width bytes (4-byte integers; 4- or 8-byte floats) at bytes.
struct ValueRun {
  const uint8_t* bytes = nullptr;
  size_t count = 0;
  size_t width = 4;
  bool isFloat = false;
};

// A token stream with one token of look-ahead. The viewed bytes must outlive it.
class Lexer {
 public:
  virtual ~Lexer() = default;
  const Token& Peek() {
    if (!hasPeek_) {
      peek_ = Read();
      hasPeek_ = true;
    }
    return peek_;
  }
  Token Next() {
    Peek();
    hasPeek_ = false;
    return peek_;
  }
  // The rest of the list record being read, so that its values can be taken
  // in bulk; empty while a token is peeked, between records, and for text.
  ValueRun OpenRun() const { return hasPeek_ ? ValueRun{} : run_; }
  // Steps over the first n values of OpenRun() (n at most its count).
  void SkipRunValues(size_t n) {
    run_.bytes += n * run_.width;
    run_.count -= n;
  }
  // An upper bound of the values the rest of the stream can hold.
  virtual uint64_t MaxValuesLeft() const = 0;
  // Where the reader stands, for messages ("line 12", "byte 345").
  virtual std::string Where() const = 0;
  // The description of the last Error token.
  const std::string& ErrorText() const { return error_; }

 protected:
  virtual Token Read() = 0;
  Token Fail(std::string text) {
    error_ = std::move(text);
    Token t;
    t.kind = TokenKind::Error;
    return t;
  }
  ValueRun run_;  // the binary list record being read

 private:
  Token peek_;
  bool hasPeek_ = false;
  std::string error_;
};

class TextLexer final : public Lexer {
 public:
  TextLexer(const uint8_t* data, size_t size) : p_(reinterpret_cast<const char*>(data)), end_(p_ + size) {}
  std::string Where() const override;
  // Every value takes at least one character.
  uint64_t MaxValuesLeft() const override { return uint64_t(end_ - p_) + 1; }

 protected:
  Token Read() override;

 private:
  const char* p_;
  const char* end_;
  uint64_t line_ = 1;
};

class BinaryLexer final : public Lexer {
 public:
  BinaryLexer(const uint8_t* data, size_t size, bool doubles)
      : begin_(data), p_(data), end_(data + size), doubles_(doubles) {}
  std::string Where() const override;
  // Every value takes at least four bytes.
  uint64_t MaxValuesLeft() const override { return uint64_t(end_ - Here()) / 4 + 1; }

 protected:
  Token Read() override;

 private:
  bool Take(void* out, size_t n);
  Token ReadOne(bool& again);
  // Where the next value or token starts (p_ stands after an open list).
  const uint8_t* Here() const { return run_.count > 0 ? run_.bytes : p_; }
  const uint8_t* begin_;
  const uint8_t* p_;
  const uint8_t* end_;
  bool doubles_;
  bool afterString_ = false;
};

// Reads "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (surrounding blanks allowed).
bool ParseGuidText(std::string_view text, GUID& guid);

}  // namespace platform::xfile
