// Fixtures of the .x reader tests: sample files, a binary encoder, a compressor and a document walker.
#include "tests/platform/xfile/xfile_fixtures.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/xfile/internal/xfile_document.h"
#include "platform/xfile/internal/xfile_lexer.h"

namespace xfile_test {

// A sample scene with a header, a named material referenced from a mesh, nested frames, a mesh
// with normals, texture coordinates and a material list, and an animation set that references
// Child; its first 16 bytes are the header that TextToBinary and Compress rewrite.
const char kSceneText[] = R"(xof 0303txt 0032
# a small scene
Header { 1; 0; 1; }

Material SharedRed {
  1.000000; 0.000000; 0.000000; 1.000000;;
  8.000000;
  0.500000; 0.500000; 0.500000;;
  0.000000; 0.000000; 0.000000;;
  TextureFilename { "red.tga"; }
}

Frame Root {
  FrameTransformMatrix {
    1.0, 0.0, 0.0, 0.0,
    0.0, 1.0, 0.0, 0.0,
    0.0, 0.0, 1.0, 0.0,
    10.0, 20.0, 30.0, 1.0;;
  }
  Frame Child {
    FrameTransformMatrix {
      0.0, 1.0, 0.0, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.5, 0.25, 0.125, 1.0;;
    }
    Mesh Quad {
      4;
      0.0; 0.0; 0.0;,
      1.0; 0.0; 0.0;,
      1.0; 1.0; 0.0;,
      0.0; 1.0; 0.0;;
      2;
      3; 0, 1, 2;,
      4; 0, 1, 2, 3;;
      MeshNormals {
        1;
        0.0; 0.0; 1.0;;
        2;
        3; 0, 0, 0;,
        4; 0, 0, 0, 0;;
      }
      MeshTextureCoords {
        4;
        0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;, 0.0; 1.0;;
      }
      MeshMaterialList {
        2; 2; 0, 1;;
        { SharedRed }
        Material {
          0.0; 1.0; 0.0; 0.5;;
          4.0;
          0.0; 0.0; 0.0;;
          0.0; 0.0; 0.0;;
        }
      }
    }
  }
}

AnimationSet Walk {
  Animation {
    { Child }
    AnimationOptions { 1; 0; }
    AnimationKey {
      0; 2;
      0; 4; 1.0, 0.0, 0.0, 0.0;;,
      4800; 4; 0.5, 0.5, 0.5, 0.5;;;
    }
    AnimationKey { 2; 1; 160; 3; 1.5, 2.5, 3.5;;; }
    AnimationKey {
      4; 1;
      10; 16; 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 7.0, 8.0, 9.0, 1.0;;;
    }
  }
}
)";

// A byte-for-byte copy with no terminator added.
Bytes FromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

namespace {

// Gathers runs of integers or floats into one list record (token 6 or 7, a count and the values);
// any other token first flushes what is pending, so records come out in input order.
class Writer {
 public:
  explicit Writer(bool doubles) : doubles_(doubles) {}
  // Tokens and counts are written in host byte order.
  void Token(uint16_t t) { Put(&t, 2); }
  void Dword(uint32_t v) { Put(&v, 4); }
  // Pending numbers are flushed first so they land before this name or string record.
  void Text(uint16_t token, std::string_view s) {
    Flush();
    Token(token);
    Dword(uint32_t(s.size()));
    Put(s.data(), s.size());
  }
  // A switch from floats flushes the float list, so 1, 2.0, 3 becomes an integer list [1], a float
  // list [2.0] and an integer list [3].
  void Integer(uint32_t v) {
    if (!floats_.empty()) Flush();
    ints_.push_back(v);
  }
  void Float(double v) {
    if (!ints_.empty()) Flush();
    floats_.push_back(v);
  }
  // Because Integer and Float each flush the other kind, at most one of these lists is ever
  // non-empty here.
  void Flush() {
    if (!ints_.empty()) {
      Token(6);
      Dword(uint32_t(ints_.size()));
      for (uint32_t v : ints_) Dword(v);
      ints_.clear();
    }
    if (!floats_.empty()) {
      Token(7);
      Dword(uint32_t(floats_.size()));
      for (double v : floats_) {
        // 64-bit files store 8-byte doubles; 32-bit files narrow each value to a float.
        if (doubles_) {
          Put(&v, 8);
        } else {
          float f = float(v);
          Put(&f, 4);
        }
      }
      floats_.clear();
    }
  }
  void Put(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  // Public so that TextToBinary can read its size as the offset of the next record.
  Bytes out;

 private:
  bool doubles_;
  std::vector<uint32_t> ints_;
  std::vector<double> floats_;
};

}  // namespace

Bytes TextToBinary(const Bytes& text, bool doubles, size_t* lastObjectOffset) {
  using platform::xfile::TokenKind;
  Writer w(doubles);
  // The input needs at least 16 header bytes: bytes 8 to 11 become "bin " and 12 to 15 the float
  // size, so "xof 0303txt 0032" turns into "xof 0303bin 0032".
  std::string header(text.begin(), text.begin() + 16);
  header.replace(8, 4, "bin ");
  header.replace(12, 4, doubles ? "0064" : "0032");
  w.Put(header.data(), 16);
  platform::xfile::TextLexer lexer(text.data() + 16, text.size() - 16);
  // LPSTR and STRING both map to token 49.
  static const std::pair<const char*, uint16_t> kWords[] = {
      {"template", 31}, {"WORD", 40},   {"DWORD", 41}, {"FLOAT", 42},  {"DOUBLE", 43},  {"CHAR", 44}, {"UCHAR", 45},
      {"SWORD", 46},    {"SDWORD", 47}, {"LPSTR", 49}, {"STRING", 49}, {"CSTRING", 51}, {"array", 52}};
  int depth = 0;
  bool afterString = false, inTemplate = false;
  for (;;) {
    auto t = lexer.Next();
    if (t.kind == TokenKind::End) break;
    if (t.kind == TokenKind::Error) throw std::runtime_error("fixture does not lex: " + lexer.ErrorText());
    // Only a separator that comes straight after a string keeps this set, so a later separator is
    // not taken as ending the string.
    if (t.kind != TokenKind::Comma && t.kind != TokenKind::Semicolon) afterString = false;
    switch (t.kind) {
      case TokenKind::Name: {
        uint16_t word = 0;
        // A binary writer writes keywords and primitive types as tokens,
        // however the text spells them.
        for (auto& [name, code] : kWords)
          if (platform::xfile::SameName(t.text, name)) word = code;
        w.Flush();
        // Each top-level name that is not a keyword overwrites the offset, so it ends at the last
        // one; in kSceneText that is Walk's name record, after the AnimationSet keyword's.
        if (depth == 0 && lastObjectOffset && word == 0) *lastObjectOffset = w.out.size();
        // Template mode lasts until the brace depth returns to zero.
        if (word == 31) inTemplate = true;
        if (word)
          w.Token(word);
        else
          w.Text(1, t.text);
        break;
      }
      case TokenKind::String:
        w.Text(2, t.text);
        afterString = true;
        break;
      // Negative integers wrap when cast, so -1 is written as 0xFFFFFFFF.
      case TokenKind::Integer: w.Integer(uint32_t(t.integer)); break;
      case TokenKind::Float: w.Float(t.real); break;
      case TokenKind::Guid: {
        w.Flush();
        // Token 5, then the GUID's fields in order: 4, 2, 2 and 8 bytes.
        w.Token(5);
        w.Put(&t.guid.Data1, 4);
        w.Put(&t.guid.Data2, 2);
        w.Put(&t.guid.Data3, 2);
        w.Put(t.guid.Data4, 8);
        break;
      }
      case TokenKind::Comma:
      case TokenKind::Semicolon:
        // Separators are written where they end a string or a template member.
        if (afterString || inTemplate) {
          w.Flush();
          w.Token(t.kind == TokenKind::Comma ? 19 : 20);
          afterString = false;
        }
        break;
      case TokenKind::OBrace:
        w.Flush();
        w.Token(10);
        ++depth;
        break;
      case TokenKind::CBrace:
        w.Flush();
        w.Token(11);
        if (--depth == 0) inTemplate = false;
        break;
      case TokenKind::OBracket:
        w.Flush();
        w.Token(14);
        break;
      case TokenKind::CBracket:
        w.Flush();
        w.Token(15);
        break;
      case TokenKind::Dot:
        w.Flush();
        w.Token(18);
        break;
      // Any other token kind stops the encoder, so a fixture that uses one fails loudly.
      default: throw std::runtime_error("fixture token not encodable");
    }
  }
  w.Flush();
  return w.out;
}

Bytes Compress(const Bytes& file, size_t blockSize) {
  Bytes out(file.begin(), file.begin() + 16);
  // The encoding field becomes "tzip" for text input and "bzip" otherwise.
  std::memcpy(out.data() + 8, std::memcmp(file.data() + 8, "txt ", 4) == 0 ? "tzip" : "bzip", 4);
  auto append = [&out](const void* p, size_t n) {
    const size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, p, n);
  };
  // The total counts the 16 header bytes, so a 1000-byte file stores 1000 and packs 984 bytes into
  // blocks.
  const uint32_t total = uint32_t(file.size());
  append(&total, 4);
  size_t pos = 16;
  while (pos < file.size()) {
    const size_t n = std::min(blockSize, file.size() - pos);
    z_stream z{};
    // Negative window bits give raw deflate with no zlib header or checksum.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Up to 32 KiB of the preceding uncompressed bytes are preset as the dictionary, so a block
    // may refer back into earlier blocks and must be inflated after them.
    const size_t dict = std::min<size_t>(pos - 16, 32768);
    if (dict) deflateSetDictionary(&z, file.data() + pos - dict, uInt(dict));
    // Room for the whole deflate output plus slack, so one Z_FINISH call completes the block.
    Bytes block(deflateBound(&z, uLong(n)) + 16);
    z.next_in = const_cast<Bytef*>(file.data() + pos);
    z.avail_in = uInt(n);
    z.next_out = block.data();
    z.avail_out = uInt(block.size());
    deflate(&z, Z_FINISH);
    const size_t csize = block.size() - z.avail_out;
    deflateEnd(&z);
    // The stored packed size includes the 2 "CK" bytes: a 200-byte block deflating to 120 bytes
    // writes 200, 122, "CK" and the 120 bytes; both sizes must fit in 16 bits.
    const uint16_t sizes[2] = {uint16_t(n), uint16_t(csize + 2)};
    append(sizes, 4);
    append("CK", 2);
    append(block.data(), csize);
    pos += n;
  }
  return out;
}

// Each call starts from a fresh copy of the standard templates, so nothing one parse declares
// reaches the next.
HRESULT Parse(const Bytes& bytes, IDirectXFileEnumObject** enumObject) {
  platform::xfile::TemplateSet templates = platform::xfile::StandardTemplates();
  platform::xfile::ParseError error;
  auto document = platform::xfile::ParseXFile(bytes.data(), bytes.size(), templates, error);
  if (!document) {
    *enumObject = nullptr;
    return error.code;
  }
  *enumObject = platform::xfile::CreateEnumObjectFor(std::move(document));
  return S_OK;
}

// Parses only the first size bytes of the buffer and returns the reader's message even on success;
// the document itself is discarded.
HRESULT ParseFirst(const Bytes& bytes, size_t size, std::string* message) {
  platform::xfile::TemplateSet templates = platform::xfile::StandardTemplates();
  platform::xfile::ParseError error;
  const auto document = platform::xfile::ParseXFile(bytes.data(), size, templates, error);
  *message = error.message;
  return document ? S_OK : error.code;
}

// First asks for the length with a null buffer, then fills a string of that size; the length
// counts the NUL, which is then removed, and an unnamed object gives an empty string.
std::string NameOf(IDirectXFileObject* object) {
  DWORD length = 0;
  if (FAILED(object->GetName(nullptr, &length)) || length == 0) return {};
  std::string name(length, '?');
  if (FAILED(object->GetName(name.data(), &length))) return "<GetName failed>";
  name.pop_back();  // the NUL
  return name;
}

namespace {

// Writes one line per object, indented two spaces per level: the type GUID's first 32 bits as 8
// hex digits, the quoted name and the data as hex bytes; children follow one level deeper, and
// references are printed as their name and, when resolved, the target's name.
void DumpObject(IDirectXFileData* data, std::string& out, int depth) {
  const GUID* type = nullptr;
  data->GetType(&type);
  char guid[40];
  std::snprintf(guid, sizeof guid, "%08X", type->Data1);
  out += std::string(size_t(depth) * 2, ' ') + guid + " '" + NameOf(data) + "' ";
  DWORD size = 0;
  void* bytes = nullptr;
  // A null member name asks for the object's whole data.
  data->GetData(nullptr, &size, &bytes);
  const auto* b = static_cast<const uint8_t*>(bytes);
  // TextureFilename data holds just a char pointer, so the string it points to is printed instead
  // of the pointer's bytes.
  if (*type == TID_D3DRMTextureFilename && size == sizeof(char*)) {
    char* s;
    std::memcpy(&s, b, sizeof s);
    out += std::string("\"") + s + "\"";
  } else {
    for (DWORD i = 0; i < size; ++i) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", b[i]);
      out += hex;
    }
  }
  out += "\n";
  IDirectXFileObject* child = nullptr;
  while (SUCCEEDED(data->GetNextObject(&child))) {
    IDirectXFileData* childData = nullptr;
    IDirectXFileDataReference* reference = nullptr;
    if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&childData)))) {
      DumpObject(childData, out, depth + 1);
      childData->Release();
    } else if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(&reference)))) {
      IDirectXFileData* target = nullptr;
      out += std::string(size_t(depth + 1) * 2, ' ') + "-> '" + NameOf(reference) + "'";
      if (SUCCEEDED(reference->Resolve(&target))) {
        out += " = '" + NameOf(target) + "'";
        target->Release();
      }
      out += "\n";
      reference->Release();
    }
    child->Release();
  }
}

}  // namespace

// Walks every top-level object, giving a text that tests compare to check that two documents hold
// the same things.
std::string Dump(IDirectXFileEnumObject* enumObject) {
  std::string out;
  IDirectXFileData* data = nullptr;
  while (SUCCEEDED(enumObject->GetNextDataObject(&data))) {
    DumpObject(data, out, 0);
    data->Release();
  }
  return out;
}

// Builds an n by n grid of vertices and (n - 1)² quad faces, each list ending in ";;" and
// separated by ","; n = 3 gives 9 vertices and 4 faces.
std::string GridMeshText(int n) {
  std::string s = "xof 0303txt 0032\nMesh Grid {\n" + std::to_string(n * n) + ";\n";
  char line[96];
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      std::snprintf(line, sizeof line, "%f;%f;%f;%s\n", x * 0.5, y * 0.25, (x + y) * 0.125,
                    (x == n - 1 && y == n - 1) ? ";" : ",");
      s += line;
    }
  const int faces = (n - 1) * (n - 1);
  s += std::to_string(faces) + ";\n";
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x) {
      // a is the face's lower-left vertex; for n = 3, x = 1, y = 1 the face is 4, 5, 8, 7.
      const int a = y * n + x;
      std::snprintf(line, sizeof line, "4;%d,%d,%d,%d;%s\n", a, a + 1, a + n + 1, a + n,
                    (x == n - 2 && y == n - 2) ? ";" : ",");
      s += line;
    }
  s += "}\n";
  return s;
}

}  // namespace xfile_test
