// Token readers of the .x reader: text words, numbers, strings and GUIDs; binary token records.
#include "platform/xfile/internal/xfile_lexer.h"

#include <charconv>
#include <cstring>

#include "platform/xfile/internal/xfile_document.h"

namespace platform::xfile {

namespace {

// Converts one hex digit of either case to its value 0 to 15. For any other character it returns
// false and leaves v unchanged, which makes ParseGuidText reject the whole GUID.
bool HexValue(char c, uint32_t& v) {
  if (c >= '0' && c <= '9')
    v = uint32_t(c - '0');
  else if (c >= 'a' && c <= 'f')
    v = uint32_t(c - 'a' + 10);
  else if (c >= 'A' && c <= 'F')
    v = uint32_t(c - 'A' + 10);
  else
    return false;
  return true;
}

// Blanks are skipped between text tokens. Only '\n' advances the line count in Read.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Characters that end a bare word or number: blanks, punctuation, and the opening quote or angle
// bracket of a string or GUID. '.' is not among them, so "1.5" and dotted words stay whole, and a
// '#' or "//" inside a word does not start a comment.
bool EndsWord(char c) {
  return IsBlank(c) || c == '{' || c == '}' || c == '[' || c == ']' || c == '(' || c == ')' || c == ',' || c == ';' ||
         c == '"' || c == '<' || c == '>';
}

// A token that carries only its kind, used for punctuation and End.
Token Punct(TokenKind kind) {
  Token t;
  t.kind = kind;
  return t;
}

}  // namespace

bool ParseGuidText(std::string_view text, GUID& guid) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // Blanks are trimmed first, so "  <36 characters>  " is accepted, but any other length fails
  // before a digit is read.
  if (text.size() != 36) return false;
  // Groups of 8, 4, 4, 4 and 12 hex digits.
  static constexpr int kDash[] = {8, 13, 18, 23};
  for (int d : kDash)
    if (text[size_t(d)] != '-') return false;
  // Accumulates count digits, most significant first. At most 12 digits (48 bits) are read, so out
  // cannot overflow.
  auto hex = [&](size_t from, size_t count, uint64_t& out) {
    out = 0;
    for (size_t i = from; i < from + count; ++i) {
      uint32_t v;
      if (!HexValue(text[i], v)) return false;
      out = (out << 4) | v;
    }
    return true;
  };
  uint64_t a, b, c, d, e;
  if (!hex(0, 8, a) || !hex(9, 4, b) || !hex(14, 4, c) || !hex(19, 4, d) || !hex(24, 12, e)) return false;
  guid.Data1 = uint32_t(a);
  guid.Data2 = uint16_t(b);
  guid.Data3 = uint16_t(c);
  guid.Data4[0] = uint8_t(d >> 8);
  guid.Data4[1] = uint8_t(d);
  // The last group's 12 digits fill Data4[2..7] from the top byte down: "0123456789AB" gives
  // Data4[2]=0x01 and Data4[7]=0xAB, as the fourth group splits into Data4[0] (high) and Data4[1]
  // (low).
  for (int i = 0; i < 6; ++i) guid.Data4[2 + i] = uint8_t(e >> (8 * (5 - i)));
  return true;
}

std::string TextLexer::Where() const { return "line " + std::to_string(line_); }

// Skips blanks and comments, then tries single-character punctuation, a GUID in angle brackets and
// a quoted string, in that order. Anything else is read as a word, which becomes an Integer, Float
// or Name token.
Token TextLexer::Read() {
  // Blanks and comments.
  for (;;) {
    while (p_ < end_ && IsBlank(*p_)) {
      if (*p_ == '\n') ++line_;
      ++p_;
    }
    // A comment runs up to its newline, which is left for the blank loop so that line_ still
    // counts it.
    if (p_ < end_ && (*p_ == '#' || (*p_ == '/' && p_ + 1 < end_ && p_[1] == '/'))) {
      while (p_ < end_ && *p_ != '\n') ++p_;
      continue;
    }
    break;
  }
  // Once the input is used up, every further call returns End again.
  if (p_ >= end_) return Punct(TokenKind::End);
  const char c = *p_;
  switch (c) {
    case '{': ++p_; return Punct(TokenKind::OBrace);
    case '}': ++p_; return Punct(TokenKind::CBrace);
    case '[': ++p_; return Punct(TokenKind::OBracket);
    case ']': ++p_; return Punct(TokenKind::CBracket);
    case '(': ++p_; return Punct(TokenKind::OParen);
    case ')': ++p_; return Punct(TokenKind::CParen);
    case ',': ++p_; return Punct(TokenKind::Comma);
    case ';': ++p_; return Punct(TokenKind::Semicolon);
    // A '>' is only valid when it closes a GUID. p_ stays on it, so reading again fails the same
    // way.
    case '>': return Fail("stray '>'");
    default: break;
  }
  // A '.' followed by a digit starts a number such as ".5". Any other '.' is a Dot token.
  if (c == '.' && !(p_ + 1 < end_ && p_[1] >= '0' && p_[1] <= '9')) {
    ++p_;
    return Punct(TokenKind::Dot);
  }
  if (c == '<') {
    const char* start = ++p_;
    while (p_ < end_ && *p_ != '>' && p_ - start < 64) ++p_;
    if (p_ >= end_ || *p_ != '>') return Fail("unterminated GUID");
    Token t;
    t.kind = TokenKind::Guid;
    if (!ParseGuidText(std::string_view(start, size_t(p_ - start)), t.guid)) return Fail("malformed GUID");
    ++p_;
    return t;
  }
  // Strings have no escapes: the next '"' ends them. They may span lines, and each newline inside
  // adds to line_. The text is a view into the input bytes.
  if (c == '"') {
    const char* start = ++p_;
    while (p_ < end_ && *p_ != '"') {
      if (*p_ == '\n') ++line_;
      ++p_;
    }
    if (p_ >= end_) return Fail("unterminated string");
    Token t;
    t.kind = TokenKind::String;
    t.text = std::string_view(start, size_t(p_ - start));
    ++p_;
    if (t.text.size() > kMaxStringBytes) return Fail("string longer than 64 KiB");
    return t;
  }
  const char* start = p_;
  while (p_ < end_ && !EndsWord(*p_)) ++p_;
  Token t;
  t.text = std::string_view(start, size_t(p_ - start));
  if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) {
    // from_chars does not accept a leading '+', so it is dropped. Integer parsing is tried first
    // and must consume the whole word: "12" becomes Integer with real 12.0, while "1.5", "1e3", or
    // a value beyond int64 such as "99999999999999999999" falls through to Float.
    const char* first = start + (c == '+' ? 1 : 0);
    int64_t iv = 0;
    auto ir = std::from_chars(first, p_, iv);
    if (ir.ec == std::errc() && ir.ptr == p_) {
      t.kind = TokenKind::Integer;
      t.integer = iv;
      t.real = double(iv);
      return t;
    }
    double dv = 0.0;
    auto dr = std::from_chars(first, p_, dv);
    if (dr.ec == std::errc() && dr.ptr == p_) {
      t.kind = TokenKind::Float;
      t.real = dv;
      return t;
    }
  }
  // A word that fails both number parses, such as "1abc" or "-", becomes a Name.
  if (t.text.size() > kMaxNameBytes) return Fail("name longer than 1 KiB");
  t.kind = TokenKind::Name;
  return t;
}

// Reports the position of the next value or record, inside an open list if one is being read.
std::string BinaryLexer::Where() const { return "byte " + std::to_string(Here() - begin_ + 16); }

// Copies only when all n bytes remain. On failure p_ does not move.
bool BinaryLexer::Take(void* out, size_t n) {
  if (size_t(end_ - p_) < n) return false;
  std::memcpy(out, p_, n);
  p_ += n;
  return true;
}

Token BinaryLexer::Read() {
  // A list record yields its values one by one; a loop (not recursion)
  // steps over list headers, so runs of empty lists cost no stack.
  for (;;) {
    bool again = false;
    Token t = ReadOne(again);
    if (!again) return t;
  }
}

// While a list record has values left, returns the next one from run_ without moving p_. Otherwise
// reads one record at p_: a 2-byte code, then that code's payload. A list header sets again, so
// that Read goes on to the list's first value, or to the next record when the list is empty.
Token BinaryLexer::ReadOne(bool& again) {
  if (run_.count > 0) {
    Token t;
    if (run_.isFloat) {
      t.kind = TokenKind::Float;
      if (run_.width == 8) {
        double d;
        std::memcpy(&d, run_.bytes, 8);
        t.real = d;
      } else {
        float f;
        std::memcpy(&f, run_.bytes, 4);
        t.real = f;
      }
    } else {
      uint32_t v;
      std::memcpy(&v, run_.bytes, 4);
      t.kind = TokenKind::Integer;
      // List integers and single integers are unsigned 32-bit values, so 0xFFFFFFFF reads as
      // 4294967295, not -1.
      t.integer = v;
      t.real = v;
    }
    SkipRunValues(1);
    return t;
  }
  // The flag applies only to the record directly after a string. It is read and cleared here, so
  // any other record in between ends it.
  const bool afterString = afterString_;
  afterString_ = false;
  if (p_ == end_) return Punct(TokenKind::End);
  uint16_t code;
  if (!Take(&code, 2)) return Fail("truncated token");
  uint32_t count = 0;
  Token t;
  switch (code) {
    case 1:  // name
    case 2:  // string
      if (!Take(&count, 4)) return Fail("truncated name or string");
      // The count is checked against the bytes that remain before the size limits, so the view at
      // p_ never runs past end_.
      if (count > size_t(end_ - p_)) return Fail("name or string runs past the end");
      if (code == 1 && count > kMaxNameBytes) return Fail("name longer than 1 KiB");
      if (code == 2 && count > kMaxStringBytes) return Fail("string longer than 64 KiB");
      t.kind = code == 1 ? TokenKind::Name : TokenKind::String;
      t.text = std::string_view(reinterpret_cast<const char*>(p_), count);
      p_ += count;
      afterString_ = code == 2;
      return t;
    case 3: {
      uint32_t v;
      if (!Take(&v, 4)) return Fail("truncated integer");
      t.kind = TokenKind::Integer;
      t.integer = v;
      t.real = v;
      return t;
    }
    case 5: {
      uint8_t raw[16];
      if (!Take(raw, 16)) return Fail("truncated GUID");
      t.kind = TokenKind::Guid;
      std::memcpy(&t.guid.Data1, raw, 4);
      std::memcpy(&t.guid.Data2, raw + 4, 2);
      std::memcpy(&t.guid.Data3, raw + 6, 2);
      std::memcpy(t.guid.Data4, raw + 8, 8);
      return t;
    }
    case 6:
    case 7: {
      if (!Take(&count, 4)) return Fail("truncated list");
      // Integer lists (code 6) always take 4 bytes per value. Float lists (code 7) take 8 bytes
      // when the lexer was made with doubles. For example, 3 doubles need 24 bytes left, and the
      // product is formed in 64 bits so that a count near 2^32 cannot wrap.
      const uint64_t width = code == 6 ? 4 : (doubles_ ? 8 : 4);
      if (uint64_t(count) * width > uint64_t(end_ - p_)) return Fail("list count larger than the data");
      // The values are handed out from run_; p_ moves on to the next record.
      run_ = {p_, count, size_t(width), code == 7};
      p_ += size_t(uint64_t(count) * width);
      again = true;
      // The returned token is discarded, because again makes Read loop.
      return t;
    }
    case 10: return Punct(TokenKind::OBrace);
    case 11: return Punct(TokenKind::CBrace);
    case 12: return Punct(TokenKind::OParen);
    case 13: return Punct(TokenKind::CParen);
    case 14: return Punct(TokenKind::OBracket);
    case 15: return Punct(TokenKind::CBracket);
    case 18: return Punct(TokenKind::Dot);
    case 19:
    case 20:
      // A string's terminator is sometimes written as a 32-bit value; the
      // upper half (token 0, which never occurs) is skipped.
      if (afterString && end_ - p_ >= 2 && p_[0] == 0 && p_[1] == 0) p_ += 2;
      return Punct(code == 19 ? TokenKind::Comma : TokenKind::Semicolon);
    default: break;
  }
  // Codes for fixed keywords and primitive types are returned as Name tokens with their text
  // spelling, so the parser handles them exactly as in text files.
  static constexpr struct {
    uint16_t code;
    const char* name;
  } kWords[] = {{31, "template"}, {40, "WORD"},    {41, "DWORD"},   {42, "FLOAT"},  {43, "DOUBLE"},
                {44, "CHAR"},     {45, "UCHAR"},   {46, "SWORD"},   {47, "SDWORD"}, {48, "VOID"},
                {49, "LPSTR"},    {50, "UNICODE"}, {51, "CSTRING"}, {52, "array"}};
  for (const auto& w : kWords) {
    if (w.code == code) {
      t.kind = TokenKind::Name;
      t.text = w.name;
      return t;
    }
  }
  // Every code not handled above is an error that names the code.
  return Fail("unknown token " + std::to_string(code));
}

}  // namespace platform::xfile
