// The .x reader's parser: header, decompression, template declarations and data objects checked against templates.
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include <zlib.h>

#include "platform/xfile/internal/xfile_document.h"
#include "platform/xfile/internal/xfile_lexer.h"

namespace platform::xfile {

namespace {

// Lowers only the ASCII letters A to Z, so bytes outside that range, including UTF-8 bytes,
// compare exactly.
unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

// Compares two names while ignoring ASCII case, so "Frame" and "FRAME" match; names of different
// lengths never match.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Orders names as SameName compares them: the first folded byte that differs decides, and
// otherwise the shorter name comes first (so "Mesh" sorts before "MeshNormals").
bool NameLess::operator()(std::string_view a, std::string_view b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = Fold(static_cast<unsigned char>(a[i])), y = Fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// Returns null for an unknown name; otherwise it returns a pointer into templates_, which only
// stays valid until the next Add.
const Template* TemplateSet::Find(std::string_view name) const {
  int i = FindIndex(name);
  return i < 0 ? nullptr : &templates_[size_t(i)];
}

int TemplateSet::FindIndex(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? -1 : int(it->second);
}

// Copies the name before the template is moved into templates_. Assigning through byName_[name]
// replaces any index already stored under that key, so a redeclared template is found at its newer
// index while the older entry stays in templates_.
uint32_t TemplateSet::Add(Template t) {
  const uint32_t index = uint32_t(templates_.size());
  std::string name = t.name;
  templates_.push_back(std::move(t));
  byName_[name] = index;
  return index;
}

namespace {

// Hashes a GUID for the GUID lookup map: the 8 bytes of Data4 are XORed with Data1 in the high 32
// bits and Data2 and Data3 in the low ones, which is enough to spread GUIDs that differ in any
// field.
struct GuidKey {
  size_t operator()(const GUID& g) const {
    uint64_t a;
    std::memcpy(&a, g.Data4, 8);
    return std::hash<uint64_t>()(a ^ (uint64_t(g.Data1) << 32 | uint64_t(g.Data2) << 16 | g.Data3));
  }
};

// Commas and semicolons both act as separators between values, members and objects; the parser
// skips runs of them wherever they may appear.
bool IsSeparator(TokenKind k) { return k == TokenKind::Comma || k == TokenKind::Semicolon; }

// Gives the human-readable token kind used in "expected X, found Y" messages.
const char* KindName(TokenKind k) {
  switch (k) {
    case TokenKind::End: return "end of file";
    case TokenKind::Error: return "bad token";
    case TokenKind::Name: return "name";
    case TokenKind::String: return "string";
    case TokenKind::Integer: return "integer";
    case TokenKind::Float: return "number";
    case TokenKind::Guid: return "GUID";
    case TokenKind::OBrace: return "'{'";
    case TokenKind::CBrace: return "'}'";
    case TokenKind::OBracket: return "'['";
    case TokenKind::CBracket: return "']'";
    case TokenKind::OParen: return "'('";
    case TokenKind::CParen: return "')'";
    case TokenKind::Comma: return "','";
    case TokenKind::Semicolon: return "';'";
    case TokenKind::Dot: return "'.'";
  }
  return "token";
}

// Maps a primitive type word to its member type, ignoring case; BYTE is an alias of UCHAR, and
// LPSTR and CSTRING are aliases of STRING. It returns false for any other word, which the caller
// then looks up as a template name.
bool PrimitiveType(std::string_view word, MemberType& type) {
  static constexpr struct {
    const char* name;
    MemberType type;
  } kTypes[] = {{"WORD", MemberType::Word},     {"DWORD", MemberType::Dword},  {"FLOAT", MemberType::Float},
                {"DOUBLE", MemberType::Double}, {"CHAR", MemberType::Char},    {"UCHAR", MemberType::Uchar},
                {"BYTE", MemberType::Uchar},    {"SWORD", MemberType::Sword},  {"SDWORD", MemberType::Sdword},
                {"STRING", MemberType::String}, {"LPSTR", MemberType::String}, {"CSTRING", MemberType::String}};
  for (const auto& t : kTypes) {
    if (SameName(word, t.name)) {
      type = t.type;
      return true;
    }
  }
  return false;
}

// FLOAT, DOUBLE and STRING are the only member types outside this set; only the integer types
// listed here may size an array from another member.
bool IsIntegerType(MemberType t) {
  return t == MemberType::Word || t == MemberType::Dword || t == MemberType::Char || t == MemberType::Uchar ||
         t == MemberType::Sword || t == MemberType::Sdword;
}

// Bytes a numeric member takes in the packed data.
size_t PackedBytes(MemberType t) {
  switch (t) {
    case MemberType::Char:
    case MemberType::Uchar: return 1;
    case MemberType::Word:
    case MemberType::Sword: return 2;
    case MemberType::Double: return 8;
    default: return 4;
  }
}

// Appends n bytes to data and returns where they go.
uint8_t* Grow(std::vector<uint8_t>& data, size_t n) {
  const size_t at = data.size();
  data.resize(at + n);
  return data.data() + at;
}

// Appends n bytes to data; a single value byte by byte, which beats a
// general insert.
void Append(std::vector<uint8_t>& data, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  if (n <= 8) {
    for (size_t i = 0; i < n; ++i) data.push_back(b[i]);
  } else {
    data.insert(data.end(), b, b + n);
  }
}

// Packs the first n values of a list run as members of type (a number type;
// an integer type only from an integer run). Returns how many were packed:
// fewer than n when a value is out of the type's range, which is left in bad.
size_t PackRun(MemberType type, const ValueRun& run, size_t n, std::vector<uint8_t>& data, int64_t& bad) {
  // A run holds 4-byte integers when isFloat is false, and 4- or 8-byte reals (by width) when it
  // is true.
  const uint8_t* in = run.bytes;
  // 32-bit floats, and 32-bit integers (every value is in range), as they stand.
  if ((type == MemberType::Float && run.isFloat && run.width == 4) ||
      ((type == MemberType::Dword || type == MemberType::Sdword) && !run.isFloat)) {
    Append(data, in, 4 * n);
    return n;
  }
  // Space for all n packed values is reserved up front and then filled in place; on a range
  // failure the extra bytes stay, but the parse fails anyway.
  uint8_t* out = Grow(data, n * PackedBytes(type));
  // Reads value i of the run as a double: an integer is read as unsigned 32-bit, and a real is
  // read at the run's own width.
  auto real = [&](size_t i) -> double {
    if (!run.isFloat) {
      uint32_t v;
      std::memcpy(&v, in + 4 * i, 4);
      return double(v);
    }
    if (run.width == 8) {
      double d;
      std::memcpy(&d, in + 8 * i, 8);
      return d;
    }
    float f;
    std::memcpy(&f, in + 4 * i, 4);
    return f;
  };
  switch (type) {
    // Both real types accept integer and real runs; a 64-bit real packed into FLOAT is narrowed by
    // the float conversion.
    case MemberType::Float:
      for (size_t i = 0; i < n; ++i) {
        const float f = float(real(i));
        std::memcpy(out + 4 * i, &f, 4);
      }
      return n;
    case MemberType::Double:
      for (size_t i = 0; i < n; ++i) {
        const double d = real(i);
        std::memcpy(out + 8 * i, &d, 8);
      }
      return n;
    default: break;
  }
  // Only CHAR, UCHAR, WORD and SWORD reach this point, because the caller sends integer types only
  // from integer runs and 32-bit integers took the early copy.
  const size_t width = PackedBytes(type);
  const uint32_t hi = width == 1 ? 255 : 65535;
  for (size_t i = 0; i < n; ++i) {
    uint32_t v;
    std::memcpy(&v, in + 4 * i, 4);
    // The check is unsigned: for a WORD, 65535 packs as 0xFFFF, while 70000 stops the loop with
    // bad = 70000 and returns the number packed before it.
    if (v > hi) {
      bad = v;
      return i;
    }
    if (width == 1) {
      out[i] = uint8_t(v);
    } else {
      const uint16_t u = uint16_t(v);
      std::memcpy(out + 2 * i, &u, 2);
    }
  }
  return n;
}

// Recursive-descent parser over a Lexer. Templates are added to the shared TemplateSet as they are
// declared, and data objects are checked against them. References are collected during the parse
// and resolved only after the whole stream is read, because they may name objects that come later
// in the file.
class Parser {
 public:
  Parser(Lexer& lexer, TemplateSet& templates, ParseError& error) : lex_(lexer), templates_(templates), error_(error) {}

  // Reads the whole stream; data objects go to document (null: templates only).
  bool Run(Document* document);

 private:
  // Keeps only the first error: later failures during unwinding return false without overwriting
  // the code or message. The lexer position is appended unless withPosition is false.
  bool Fail(HRESULT code, const std::string& what, bool withPosition = true) {
    if (error_.code == S_OK) {
      error_.code = code;
      error_.message = withPosition ? what + " (" + lex_.Where() + ")" : what;
    }
    return false;
  }
  // A lexer error reports the lexer's own text, and end of input gets a message of its own; any
  // other token reports its kind against what was expected.
  bool Unexpected(const Token& t, const char* expected) {
    if (t.kind == TokenKind::Error) return Fail(DXFILEERR_PARSEERROR, lex_.ErrorText());
    if (t.kind == TokenKind::End)
      return Fail(DXFILEERR_PARSEERROR, std::string("file ends where ") + expected + " was expected");
    return Fail(DXFILEERR_PARSEERROR, std::string("expected ") + expected + ", found " + KindName(t.kind));
  }
  // Only peeks, so the first non-separator token stays unread for the caller.
  void SkipSeparators() {
    while (IsSeparator(lex_.Peek().kind)) lex_.Next();
  }
  bool Expect(TokenKind kind, const char* what) {
    Token t = lex_.Next();
    return t.kind == kind || Unexpected(t, what);
  }
  // budget_ counts parsed elements (objects, references and array elements) against twice the
  // maximum file size. This bounds the work done on inputs whose declared counts far exceed their
  // bytes.
  bool Spend(uint64_t n) {
    budget_ += n;
    return budget_ <= 2 * kMaxFileBytes || Fail(DXFILEERR_PARSEERROR, "file holds more elements than any .x file may");
  }

  bool ParseTemplate();
  bool ParseObject(uint32_t templateIndex, Node& node, int depth);
  bool ParseMembers(uint32_t templateIndex, Node& node);
  bool ReadValue(MemberType type, Node& node, int64_t* integerOut);
  bool ReadNumbers(MemberType type, uint64_t count, Node& node, int64_t* integerOut);
  void Reserve(Node& node, uint64_t values, MemberType type);

  // A template whose values are all of one number type, in a fixed count:
  // an array of it reads as one run of values. spend is what parsing one
  // instance member by member adds to the element budget.
  struct Flat {
    // Unknown until Flatten first visits the template. No covers strings, sizes taken from
    // members, mixed types, empty templates and anything over the limits.
    enum class State : uint8_t { Unknown, Yes, No } state = State::Unknown;
    MemberType type = MemberType::Dword;
    // Values of type in one instance, nested templates included; for example, three FLOAT members
    // give 3.
    uint64_t values = 0;
    // Matches the Spend calls ParseMembers would make for one instance: 1 for the instance itself,
    // plus each array's element count, plus the spend of each nested template instance.
    uint64_t spend = 0;
  };
  const Flat& FlatOf(uint32_t templateIndex);
  void Flatten(uint32_t templateIndex);
  bool ParseReference(Node& parent);
  bool ResolveReferences(Document& document);
  bool Allows(const Template& parent, uint32_t childIndex) const;

  Lexer& lex_;
  TemplateSet& templates_;
  ParseError& error_;
  uint64_t budget_ = 0;
  // Counts objects parsed as frames across the whole stream, checked against kMaxFrames.
  int frames_ = 0;
  // Raw pointers into the Reference objects owned by their parent Node; those objects are heap
  // allocations, so the pointers outlive later pushes into ownedReferences.
  std::vector<std::pair<Reference*, uint32_t>> references_;  // with the parent's template
  std::vector<Flat> flat_;                                   // by template index, worked out when first needed
};

// Reads top-level items until end of input: each is either a template declaration or a data object
// named by a template declared earlier in the stream. References are resolved once, after the last
// object.
bool Parser::Run(Document* document) {
  for (;;) {
    SkipSeparators();
    Token t = lex_.Next();
    if (t.kind == TokenKind::End) break;
    if (t.kind != TokenKind::Name) return Unexpected(t, "a template or a data object");
    // The keyword "template" is matched regardless of case, before any template lookup, so a
    // template cannot be used as an object under that name.
    if (SameName(t.text, "template")) {
      if (!ParseTemplate()) return false;
      continue;
    }
    const int index = templates_.FindIndex(t.text);
    if (index < 0) return Fail(DXFILEERR_NOTEMPLATE, "no template \"" + std::string(t.text) + "\" is declared");
    // In templates-only mode (document null), any data object fails the parse.
    if (!document) return Fail(DXFILEERR_PARSEERROR, "a template block holds a data object");
    auto node = std::make_unique<Node>();
    if (!ParseObject(uint32_t(index), *node, 1)) return false;
    document->topLevel.push_back(std::move(node));
  }
  // In templates-only mode there are no objects, so there is nothing to resolve.
  return !document || ResolveReferences(*document);
}

// Parses "template Name { <guid> members [restriction] }". The template is added only after its
// closing brace, so a member cannot use its own template, and any failure leaves the set
// unchanged.
bool Parser::ParseTemplate() {
  Token name = lex_.Next();
  if (name.kind != TokenKind::Name) return Unexpected(name, "a template name");
  Template t;
  t.name = std::string(name.text);
  if (!Expect(TokenKind::OBrace, "'{'")) return false;
  // The GUID is optional; without one, t.guid keeps its default value.
  if (lex_.Peek().kind == TokenKind::Guid) t.guid = lex_.Next().guid;
  for (;;) {
    SkipSeparators();
    Token tok = lex_.Next();
    if (tok.kind == TokenKind::CBrace) break;
    if (tok.kind == TokenKind::OBracket) {
      // [...] takes any children; [Name <guid>, ...] only the listed ones.
      if (lex_.Peek().kind == TokenKind::Dot) {
        while (lex_.Peek().kind == TokenKind::Dot) lex_.Next();
        // Any number of dots counts as the open form "[...]".
        t.children = Template::Children::Any;
      } else {
        t.children = Template::Children::Restricted;
        for (;;) {
          Token n = lex_.Next();
          if (n.kind != TokenKind::Name) return Unexpected(n, "a template name in the restriction");
          Template::Allowed a;
          a.name = std::string(n.text);
          if (lex_.Peek().kind == TokenKind::Guid) {
            a.hasGuid = true;
            a.guid = lex_.Next().guid;
          }
          t.allowed.push_back(std::move(a));
          // Entries are separated by commas only; anything else ends the list and must be ']'.
          if (lex_.Peek().kind != TokenKind::Comma) break;
          lex_.Next();
        }
      }
      if (!Expect(TokenKind::CBracket, "']'")) return false;
      continue;
    }
    if (tok.kind != TokenKind::Name) return Unexpected(tok, "a member");
    // The restriction must come after every member.
    if (t.children != Template::Children::None)
      return Fail(DXFILEERR_PARSEERROR, "member after the restriction of template " + t.name);
    Member m;
    bool isArray = false;
    // The word "array" only marks that dimensions must follow; the check after the dimensions
    // enforces that the two go together.
    if (SameName(tok.text, "array")) {
      isArray = true;
      tok = lex_.Next();
      if (tok.kind != TokenKind::Name) return Unexpected(tok, "a member type");
    }
    if (!PrimitiveType(tok.text, m.type)) {
      const int index = templates_.FindIndex(tok.text);
      if (index < 0)
        return Fail(DXFILEERR_NOTEMPLATE,
                    "template " + t.name + " uses undeclared type \"" + std::string(tok.text) + "\"");
      m.type = MemberType::Template;
      m.templateIndex = uint32_t(index);
      // The depth is one more than the deepest template used as a member type. Because every
      // member template was declared earlier, this bounds how deeply ParseMembers can recurse.
      t.depth = std::max(t.depth, templates_.At(m.templateIndex).depth + 1);
      if (t.depth > kMaxDepth) return Fail(DXFILEERR_PARSEERROR, "templates nested deeper than 64");
    }
    Token mname = lex_.Next();
    if (mname.kind != TokenKind::Name) return Unexpected(mname, "a member name");
    m.name = std::string(mname.text);
    // Each bracket adds one dimension; "array DWORD m[2][3]" gives dimensions {2, 3}, which
    // ParseMembers multiplies into 6 values.
    while (lex_.Peek().kind == TokenKind::OBracket) {
      lex_.Next();
      Token d = lex_.Next();
      Member::Dimension dim;
      if (d.kind == TokenKind::Integer) {
        if (d.integer < 0 || uint64_t(d.integer) > kMaxArrayElements)
          return Fail(DXFILEERR_BADARRAYSIZE, "array size out of range");
        dim.value = uint32_t(d.integer);
      } else if (d.kind == TokenKind::Name) {
        // Looks for an earlier scalar integer member whose name matches exactly, case included.
        // The loop keeps going, so the last match wins, and dim.value then holds that member's
        // index, not its value.
        bool found = false;
        for (size_t i = 0; i < t.members.size(); ++i) {
          const Member& earlier = t.members[i];
          if (earlier.name == d.text && earlier.dimensions.empty() && IsIntegerType(earlier.type)) {
            dim.fromMember = true;
            dim.value = uint32_t(i);
            found = true;
          }
        }
        if (!found)
          return Fail(DXFILEERR_PARSEERROR,
                      "array size \"" + std::string(d.text) + "\" names no earlier integer member");
      } else {
        return Unexpected(d, "an array size");
      }
      m.dimensions.push_back(dim);
      if (!Expect(TokenKind::CBracket, "']'")) return false;
    }
    if (isArray != !m.dimensions.empty())
      return Fail(DXFILEERR_PARSEERROR, "array member " + m.name + " without size, or size without array");
    // The token after a member must be ',' or ';'; it is consumed either way.
    if (!IsSeparator(lex_.Next().kind))
      return Fail(DXFILEERR_PARSEERROR, "member " + m.name + " of template " + t.name + " without its ';'");
    t.members.push_back(std::move(m));
    if (t.members.size() > 4096) return Fail(DXFILEERR_PARSEERROR, "template with too many members");
  }
  templates_.Add(std::move(t));
  return true;
}

// Tells whether an object of template childIndex may appear inside one of template parent. A
// restriction entry that carries a GUID matches by GUID only; one without a GUID matches by name,
// ignoring case.
bool Parser::Allows(const Template& parent, uint32_t childIndex) const {
  if (parent.children == Template::Children::Any) return true;
  if (parent.children == Template::Children::None) return false;
  const Template& child = templates_.At(childIndex);
  for (const auto& a : parent.allowed) {
    if (a.hasGuid ? a.guid == child.guid : SameName(a.name, child.name)) return true;
  }
  return false;
}

// Parses "[name] { [<guid>] member values, then children and references }" for one object; the
// caller has already consumed the template name. Depth starts at 1 for top-level objects.
bool Parser::ParseObject(uint32_t templateIndex, Node& node, int depth) {
  if (depth > kMaxDepth) return Fail(DXFILEERR_PARSEERROR, "data objects nested deeper than 64");
  const Template& t = templates_.At(templateIndex);
  // A frame is counted when its template has the standard frame GUID or is named Frame; the
  // counter covers the whole stream, not just one subtree.
  if ((t.guid == TID_D3DRMFrame || SameName(t.name, "Frame")) && ++frames_ > kMaxFrames)
    return Fail(DXFILEERR_PARSEERROR, "more than 4096 frames");
  node.type = t.guid;
  node.templateIndex = templateIndex;
  // An integer or real token with source text may serve as the object name, so "Mesh 1 {" names
  // the object "1".
  const Token& first = lex_.Peek();
  if (first.kind == TokenKind::Name ||
      ((first.kind == TokenKind::Integer || first.kind == TokenKind::Float) && !first.text.empty())) {
    node.name = std::string(lex_.Next().text);
    if (node.name.size() > kMaxNameBytes) return Fail(DXFILEERR_PARSEERROR, "name longer than 1 KiB");
  }
  if (!Expect(TokenKind::OBrace, "'{'")) return false;
  // An optional GUID right after '{' gives the object an id that references can use.
  if (lex_.Peek().kind == TokenKind::Guid) {
    node.hasId = true;
    node.id = lex_.Next().guid;
  }
  // Every member value comes before any child, so children and references are parsed only after
  // ParseMembers has read the template's full layout.
  if (!ParseMembers(templateIndex, node)) return false;
  for (;;) {
    SkipSeparators();
    Token tok = lex_.Next();
    if (tok.kind == TokenKind::CBrace) return true;
    // A brace here opens a reference "{ name }", "{ <guid> }" or "{ name <guid> }", and its place
    // among the children is kept. It is checked against the restriction only at resolution time,
    // once its target is known.
    if (tok.kind == TokenKind::OBrace) {
      if (templates_.At(templateIndex).children == Template::Children::None)
        return Fail(DXFILEERR_PARSEERROR, "template " + templates_.At(templateIndex).name + " takes no children");
      if (!ParseReference(node)) return false;
      references_.emplace_back(node.ownedReferences.back().get(), templateIndex);
      continue;
    }
    if (tok.kind != TokenKind::Name) {
      // A value at this point means the object holds more values than its template declares.
      if (tok.kind == TokenKind::Integer || tok.kind == TokenKind::Float || tok.kind == TokenKind::String)
        return Fail(DXFILEERR_PARSEERROR,
                    "more values than template " + templates_.At(templateIndex).name + " declares");
      return Unexpected(tok, "a child object or '}'");
    }
    const int childIndex = templates_.FindIndex(tok.text);
    if (childIndex < 0) return Fail(DXFILEERR_NOTEMPLATE, "no template \"" + std::string(tok.text) + "\" is declared");
    if (!Allows(templates_.At(templateIndex), uint32_t(childIndex)))
      return Fail(DXFILEERR_PARSEERROR,
                  "template " + templates_.At(templateIndex).name + " does not take a " + std::string(tok.text));
    auto child = std::make_unique<Node>();
    if (!ParseObject(uint32_t(childIndex), *child, depth + 1)) return false;
    node.children.push_back(Child{child.get(), nullptr});
    node.ownedChildren.push_back(std::move(child));
    if (!Spend(1)) return false;
  }
}

// Appends an unresolved reference to parent's children in source order. Either part may be
// missing, but not both, and an integer token is accepted as a name.
bool Parser::ParseReference(Node& parent) {
  auto ref = std::make_unique<Reference>();
  Token t = lex_.Next();
  bool any = false;
  if (t.kind == TokenKind::Name || t.kind == TokenKind::Integer) {
    ref->name = std::string(t.text);
    any = true;
    t = lex_.Next();
  }
  if (t.kind == TokenKind::Guid) {
    ref->hasGuid = true;
    ref->guid = t.guid;
    any = true;
    t = lex_.Next();
  }
  if (!any) return Unexpected(t, "a referenced name or GUID");
  if (t.kind != TokenKind::CBrace) return Unexpected(t, "'}' closing the reference");
  parent.children.push_back(Child{nullptr, ref.get()});
  parent.ownedReferences.push_back(std::move(ref));
  return Spend(1);
}

// Reads one scalar token and appends its bytes to node.data. A Template type returns false without
// setting an error, because template members are handled by ParseMembers.
bool Parser::ReadValue(MemberType type, Node& node, int64_t* integerOut) {
  SkipSeparators();
  Token t = lex_.Next();
  auto append = [&](const void* p, size_t n) { Append(node.data, p, n); };
  switch (type) {
    case MemberType::Float:
    case MemberType::Double: {
      if (t.kind != TokenKind::Float && t.kind != TokenKind::Integer) return Unexpected(t, "a number");
      if (type == MemberType::Float) {
        const float f = float(t.real);
        append(&f, 4);
      } else {
        append(&t.real, 8);
      }
      return true;
    }
    case MemberType::String: {
      if (t.kind != TokenKind::String) return Unexpected(t, "a string");
      // A STRING value is stored as a pointer: a NUL-terminated heap copy is kept alive in
      // node.strings, and the pointer's own bytes go into node.data.
      auto copy = std::make_unique<char[]>(t.text.size() + 1);
      std::memcpy(copy.get(), t.text.data(), t.text.size());
      copy[t.text.size()] = 0;
      const char* p = copy.get();
      node.strings.push_back(std::move(copy));
      append(&p, sizeof p);
      return true;
    }
    case MemberType::Template: return false;
    default: break;
  }
  if (t.kind != TokenKind::Integer) return Unexpected(t, "an integer");
  const int64_t v = t.integer;
  const bool wide = type == MemberType::Dword || type == MemberType::Sdword;
  const bool narrow = type == MemberType::Char || type == MemberType::Uchar;
  // Each size accepts the union of its signed and unsigned ranges: DWORD and SDWORD take -2^31 to
  // 2^32-1, CHAR and UCHAR take -128 to 255, and WORD and SWORD take -32768 to 65535. For example,
  // -1 as a WORD is stored as 0xFFFF.
  const int64_t lo = wide ? -(int64_t(1) << 31) : narrow ? -128 : -32768;
  const int64_t hi = wide ? int64_t(0xFFFFFFFF) : narrow ? 255 : 65535;
  if (v < lo || v > hi) return Fail(DXFILEERR_PARSEERROR, "integer " + std::to_string(v) + " out of range");
  // integerOut holds the value as written, before truncation, so a later array size sees -1 and
  // refuses it.
  if (integerOut) *integerOut = v;
  if (wide) {
    const uint32_t u = uint32_t(v);
    append(&u, 4);
  } else if (narrow) {
    const uint8_t u = uint8_t(v);
    append(&u, 1);
  } else {
    const uint16_t u = uint16_t(v);
    append(&u, 2);
  }
  return true;
}

// Reads count values of a number type: straight from the binary list record
// being read where it can, else one token at a time.
bool Parser::ReadNumbers(MemberType type, uint64_t count, Node& node, int64_t* integerOut) {
  // Each pass either takes a slice of the current binary run or reads one token. For example, 10
  // FLOATs from a run of 6 pack 6 values, and the next pass opens a new run or token for the
  // remaining 4.
  const bool integer = IsIntegerType(type);
  while (count > 0) {
    const ValueRun run = lex_.OpenRun();
    if (run.count == 0 || (integer && run.isFloat)) {
      // Separators, a new record, or a value of the wrong kind (which fails there).
      if (!ReadValue(type, node, integerOut)) return false;
      --count;
      continue;
    }
    // Takes only what this member needs; the rest of the run stays for the members that follow.
    const size_t n = size_t(std::min<uint64_t>(count, run.count));
    int64_t bad = 0;
    const size_t packed = PackRun(type, run, n, node.data, bad);
    if (packed < n) {
      // Consumes the packed values and the failing one before reporting it.
      lex_.SkipRunValues(packed + 1);
      return Fail(DXFILEERR_PARSEERROR, "integer " + std::to_string(bad) + " out of range");
    }
    // For a scalar member (count 1), this records the value for later array sizes, read as
    // unsigned 32-bit.
    if (integerOut) {
      uint32_t last;
      std::memcpy(&last, run.bytes + 4 * (n - 1), 4);
      *integerOut = last;
    }
    lex_.SkipRunValues(n);
    count -= n;
  }
  return true;
}

// Makes room for the values an array declares, as far as the rest of the
// stream can hold them (a count alone never allocates).
void Parser::Reserve(Node& node, uint64_t values, MemberType type) {
  // The cap at MaxValuesLeft keeps a huge declared count in a short file from reserving memory the
  // stream could never fill.
  if (values < 64) return;  // small arrays grow as they come
  const uint64_t bytes = std::min(values, lex_.MaxValuesLeft()) * PackedBytes(type);
  const size_t wanted = node.data.size() + size_t(bytes);
  // Grows at least geometrically, so repeated reserves for successive arrays don't reallocate each
  // time.
  if (wanted > node.data.capacity()) node.data.reserve(std::max(wanted, node.data.capacity() * 2));
}

// flat_ grows lazily because templates can be added after earlier objects have already been
// parsed.
const Parser::Flat& Parser::FlatOf(uint32_t templateIndex) {
  if (flat_.size() < templates_.Count()) flat_.resize(templates_.Count());
  Flatten(templateIndex);
  return flat_[templateIndex];
}

// Members refer only to templates declared before theirs, so this ends.
void Parser::Flatten(uint32_t templateIndex) {
  // Marking No before descending means any early return leaves the answer No without writing
  // anything more.
  if (flat_[templateIndex].state != Flat::State::Unknown) return;
  flat_[templateIndex].state = Flat::State::No;
  const Template& t = templates_.At(templateIndex);
  Flat f;
  f.spend = 1;
  bool first = true;
  for (const Member& m : t.members) {
    uint64_t n = 1;
    for (const auto& d : m.dimensions) {
      if (d.fromMember) return;
      n *= d.value;
      // The product is checked after each dimension, so [4096][4096][4096] stops before it can
      // overflow.
      if (n > kMaxArrayElements) return;  // left to the member-by-member path, which refuses it
    }
    MemberType type = m.type;
    uint64_t values = n;
    // A scalar member costs no budget of its own, and an array member costs its element count, as
    // in ParseMembers.
    uint64_t spend = m.dimensions.empty() ? 0 : n;
    if (m.type == MemberType::Template) {
      Flatten(m.templateIndex);
      const Flat& inner = flat_[m.templateIndex];
      if (inner.state != Flat::State::Yes) return;
      type = inner.type;
      values = n * inner.values;
      spend += n * inner.spend;
    } else if (m.type == MemberType::String) {
      return;
    }
    // Every value must share one type; for example, a FLOAT member beside a DWORD member makes the
    // template not flat.
    if (!first && type != f.type) return;
    first = false;
    f.type = type;
    f.values += values;
    f.spend += spend;
    if (f.values > kMaxArrayElements || f.spend > 2 * kMaxFileBytes) return;
  }
  // A template without members stays No.
  if (first) return;
  f.state = Flat::State::Yes;
  flat_[templateIndex] = f;
}

// Reads the values of one template instance into node.data, recursing into nested templates, so an
// object's data is all its members flattened in declaration order. Arrays of numbers, and arrays
// of flat templates, are read in bulk.
bool Parser::ParseMembers(uint32_t templateIndex, Node& node) {
  const Template& t = templates_.At(templateIndex);
  // values[i] holds member i's integer value for sizing later arrays; members beyond 16 switch to
  // the heap.
  int64_t small[16];
  std::vector<int64_t> large;
  int64_t* values = small;
  if (t.members.size() > 16) {
    large.resize(t.members.size());
    values = large.data();
  }
  if (!Spend(1)) return false;
  for (size_t i = 0; i < t.members.size(); ++i) {
    const Member& m = t.members[i];
    // Members that are not scalar integers keep 0 here, so an array sized by them can only be
    // empty.
    values[i] = 0;
    if (m.dimensions.empty()) {
      if (m.type == MemberType::Template) {
        if (!ParseMembers(m.templateIndex, node)) return false;
      } else if (m.type == MemberType::String) {
        if (!ReadValue(m.type, node, &values[i])) return false;
      } else if (!ReadNumbers(m.type, 1, node, &values[i])) {
        return false;
      }
      continue;
    }
    uint64_t count = 1;
    for (const auto& d : m.dimensions) {
      // For a size taken from a member, dim.value is that member's index, read through values.
      int64_t n = d.fromMember ? values[d.value] : int64_t(d.value);
      if (n < 0 || uint64_t(n) > kMaxArrayElements)
        return Fail(DXFILEERR_BADARRAYSIZE,
                    "array " + m.name + " of " + t.name + " has a bad size " + std::to_string(n));
      // Each factor is at most kMaxArrayElements and the product is checked at every step, so
      // count cannot overflow.
      count *= uint64_t(n);
      if (count > kMaxArrayElements)
        return Fail(DXFILEERR_BADARRAYSIZE, "array " + m.name + " of " + t.name + " larger than 16 Mi elements");
    }
    if (!Spend(count)) return false;
    if (m.type == MemberType::Template) {
      const Flat& flat = FlatOf(m.templateIndex);
      // Only when the whole array fits the budget, so that an overrun is
      // found where parsing member by member finds it.
      if (flat.state == Flat::State::Yes && count * flat.spend <= 2 * kMaxFileBytes - budget_) {
        budget_ += count * flat.spend;
        Reserve(node, count * flat.values, flat.type);
        if (!ReadNumbers(flat.type, count * flat.values, node, nullptr)) return false;
        continue;
      }
    } else if (m.type != MemberType::String) {
      Reserve(node, count, m.type);
      if (!ReadNumbers(m.type, count, node, nullptr)) return false;
      continue;
    }
    // Strings, and templates that are not flat or would overrun the budget, are read one instance
    // at a time.
    for (uint64_t k = 0; k < count; ++k) {
      if (m.type == MemberType::Template) {
        if (!ParseMembers(m.templateIndex, node)) return false;
      } else if (!ReadValue(m.type, node, nullptr)) {
        return false;
      }
    }
  }
  // The size limit applies to the whole object, nested templates included.
  if (node.data.size() > std::numeric_limits<uint32_t>::max())
    return Fail(DXFILEERR_BADARRAYSIZE, "object larger than 4 GiB");
  return true;
}

// Resolves each collected reference against every named or identified object in the document and
// checks that the parent's template allows the target's template. Errors carry no position because
// the lexer is already at end of input.
bool Parser::ResolveReferences(Document& document) {
  if (references_.empty()) return true;
  std::unordered_map<std::string_view, const Node*> byName;
  std::unordered_map<GUID, const Node*, GuidKey> byId;
  // Pre-order walk: the first object in file order wins.
  std::vector<const Node*> stack;
  // Pushing in reverse makes the pop order match file order; emplace below then keeps the first
  // object seen for a duplicated name or id.
  for (auto it = document.topLevel.rbegin(); it != document.topLevel.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->name.empty()) byName.emplace(n->name, n);
    if (n->hasId) byId.emplace(n->id, n);
    for (auto it = n->ownedChildren.rbegin(); it != n->ownedChildren.rend(); ++it) stack.push_back(it->get());
  }
  for (auto& [ref, parentTemplate] : references_) {
    const Node* target = nullptr;
    // When a reference has a name, it is looked up by name only, even if it also has a GUID.
    if (!ref->name.empty()) {
      auto it = byName.find(ref->name);
      if (it != byName.end()) target = it->second;
    } else {
      auto it = byId.find(ref->guid);
      if (it != byId.end()) target = it->second;
    }
    if (!target) {
      const std::string what = ref->name.empty() ? "a reference by GUID" : "reference to \"" + ref->name + "\"";
      return Fail(DXFILEERR_PARSEERROR, what + " names no object of the file", false);
    }
    if (!Allows(templates_.At(parentTemplate), target->templateIndex))
      return Fail(DXFILEERR_PARSEERROR,
                  "template " + templates_.At(parentTemplate).name + " does not take a reference to a " +
                      templates_.At(target->templateIndex).name,
                  false);
    ref->target = target;
  }
  return true;
}

// Little-endian reads that work at any alignment.
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// MSZIP: a 32-bit total size, then blocks of 16-bit uncompressed size,
// 16-bit compressed size (counting the "CK" signature), "CK" and raw deflate
// data that may refer to the previous 32 KiB of output.
bool Inflate(const uint8_t* p, size_t n, std::vector<uint8_t>& out, ParseError& error) {
  // Writes the error directly and returns false, so it can be used both as a result and as ok's
  // new value.
  auto fail = [&](const char* what) {
    error.code = DXFILEERR_PARSEERROR;
    error.message = std::string("compressed data: ") + what;
    return false;
  };
  if (n < 4) return fail("no size");
  const uint32_t total = Read32(p);
  // For example, a stated total of 100 MiB is refused before anything is inflated.
  if (total > kMaxFileBytes) return fail("larger than 64 MiB");
  size_t pos = 4;
  z_stream z{};
  // A negative window-bits value makes zlib read raw deflate data, with no zlib header or
  // checksum.
  if (inflateInit2(&z, -15) != Z_OK) return fail("cannot start zlib");
  bool ok = true;
  while (ok && pos < n) {
    if (n - pos < 6) {
      ok = fail("truncated block header");
      break;
    }
    const uint32_t usize = Read16(p + pos), csize = Read16(p + pos + 2);
    pos += 4;
    // csize counts the two signature bytes, so a block must hold at least those two.
    if (csize < 2 || csize > n - pos) {
      ok = fail("block runs past the end");
      break;
    }
    if (p[pos] != 'C' || p[pos + 1] != 'K') {
      ok = fail("block without its CK signature");
      break;
    }
    if (usize == 0 || usize > 32768) {
      ok = fail("bad block size");
      break;
    }
    // Checked before resizing, so output can never grow past the stated total, which is at most 64
    // MiB.
    if (out.size() + usize > total) {
      ok = fail("more data than its stated size");
      break;
    }
    // Each block is a separate deflate stream. The last 32 KiB of output is set as the preset
    // dictionary so back-references across the block boundary resolve.
    inflateReset(&z);
    if (!out.empty()) {
      const size_t dict = std::min<size_t>(out.size(), 32768);
      inflateSetDictionary(&z, out.data() + out.size() - dict, uInt(dict));
    }
    const size_t start = out.size();
    out.resize(start + usize);
    z.next_in = const_cast<Bytef*>(p + pos + 2);
    z.avail_in = csize - 2;
    z.next_out = out.data() + start;
    z.avail_out = usize;
    const int r = inflate(&z, Z_FINISH);
    // A block must finish its deflate stream exactly as it fills usize bytes; short or overlong
    // output fails.
    if (r != Z_STREAM_END || z.avail_out != 0) {
      ok = fail("corrupt block");
      break;
    }
    pos += csize;
  }
  inflateEnd(&z);
  if (!ok) return false;
  // The stated size counts the 16-byte file header; accept it without, too.
  if (out.size() + 16 != total && out.size() != total) return fail("size differs from its stated size");
  return true;
}

// Checks the 16-byte header (magic "xof ", version, encoding and float size, for example "xof
// 0303txt 0032"), inflates a compressed body, then parses it with the text or binary lexer.
bool ParseStream(const uint8_t* bytes, size_t size, TemplateSet& templates, ParseError& error, Document* document) {
  // Resetting the error first lets Fail record the first error of this parse.
  error = ParseError{};
  if (size > kMaxFileBytes) {
    error = {DXFILEERR_BADFILE, "file larger than 64 MiB"};
    return false;
  }
  if (size < 16 || std::memcmp(bytes, "xof ", 4) != 0) {
    error = {DXFILEERR_BADFILETYPE, "not a .x file"};
    return false;
  }
  if (std::memcmp(bytes + 4, "0302", 4) != 0 && std::memcmp(bytes + 4, "0303", 4) != 0) {
    error = {DXFILEERR_BADFILEVERSION, "unknown .x version"};
    return false;
  }
  // tzip and bzip are the compressed forms of text and binary, picked after inflating.
  const bool text = std::memcmp(bytes + 8, "txt ", 4) == 0, binary = std::memcmp(bytes + 8, "bin ", 4) == 0;
  const bool tzip = std::memcmp(bytes + 8, "tzip", 4) == 0, bzip = std::memcmp(bytes + 8, "bzip", 4) == 0;
  if (!text && !binary && !tzip && !bzip) {
    error = {DXFILEERR_BADFILETYPE, "unknown .x encoding"};
    return false;
  }
  const bool f32 = std::memcmp(bytes + 12, "0032", 4) == 0, f64 = std::memcmp(bytes + 12, "0064", 4) == 0;
  if (!f32 && !f64) {
    error = {DXFILEERR_BADFILEFLOATSIZE, "float size is neither 32 nor 64 bits"};
    return false;
  }
  const uint8_t* body = bytes + 16;
  size_t bodySize = size - 16;
  std::vector<uint8_t> inflated;
  if (tzip || bzip) {
    if (!Inflate(body, bodySize, inflated, error)) return false;
    body = inflated.data();
    bodySize = inflated.size();
  }
  if (text || tzip) {
    TextLexer lexer(body, bodySize);
    return Parser(lexer, templates, error).Run(document);
  }
  // The float-size field matters only here: a binary body stores reals at 32 or 64 bits, while
  // text reads them from their digits.
  BinaryLexer lexer(body, bodySize, f64);
  return Parser(lexer, templates, error).Run(document);
}

}  // namespace

// Parses the file into a new document; templates it declares are added to the given set as they
// are parsed, and nullptr is returned on any error.
std::shared_ptr<Document> ParseXFile(const uint8_t* bytes, size_t size, TemplateSet& templates, ParseError& error) {
  auto document = std::make_shared<Document>();
  if (!ParseStream(bytes, size, templates, error, document.get())) return nullptr;
  return document;
}

bool ParseTemplates(const uint8_t* bytes, size_t size, TemplateSet& templates, ParseError& error) {
  // Works on a copy, so a file that fails partway leaves the caller's set unchanged, without any
  // templates it declared before the error.
  TemplateSet scratch = templates;
  if (!ParseStream(bytes, size, scratch, error, nullptr)) return false;
  templates = std::move(scratch);
  return true;
}

}  // namespace platform::xfile
