// A strict reader of the text .x subset the generator writes: tokens, then objects, then typed data.
#include "tools/datagen/xfile_reader.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace datagen::xread {
namespace {

// One lexeme. For String tokens, text is the content between the quotes without them; for every
// other kind it is the raw characters.
struct Token {
  enum Kind { Word, Number, String, Open, Close, Sep } kind;
  std::string text;
};

// Scans from the given offset, which is past the header, to the end of the text. Whitespace is
// skipped and a `//` comment runs to the end of its line. Strings have no escapes, so the next
// quote ends them. Any character outside the cases below throws, so the whole file either
// tokenizes or fails.
std::vector<Token> Tokenize(const std::string& s, size_t from) {
  std::vector<Token> out;
  size_t i = from;
  while (i < s.size()) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '{') {
      out.push_back({Token::Open, "{"}), ++i;
    } else if (c == '}') {
      out.push_back({Token::Close, "}"}), ++i;
    } else if (c == ';' || c == ',') {
      out.push_back({Token::Sep, std::string(1, c)}), ++i;
    } else if (c == '"') {
      size_t e = s.find('"', i + 1);
      if (e == std::string::npos) throw std::runtime_error("unterminated string");
      out.push_back({Token::String, s.substr(i + 1, e - i - 1)});
      i = e + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '+') {
      // The number scan takes letters, digits, '.', '-' and '+', so "-0.5e+2" is one token while
      // "3;" stops at the ';'. A token like "12ab" is also accepted here and is only rejected when
      // Values converts it.
      size_t e = i + 1;
      while (e < s.size() &&
             (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '.' || s[e] == '-' || s[e] == '+'))
        ++e;
      out.push_back({Token::Number, s.substr(i, e - i)});
      i = e;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      // Words may contain '-', so a name like "left-arm" stays one token, but they must start with
      // a letter or '_'.
      size_t e = i + 1;
      while (e < s.size() && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_' || s[e] == '-')) ++e;
      out.push_back({Token::Word, s.substr(i, e - i)});
      i = e;
    } else {
      throw std::runtime_error(std::string("unexpected character '") + c + "'");
    }
  }
  return out;
}

// One parsed brace block. values keeps number and string tokens in their order with all ';' and
// ',' dropped, so the arity of each object is checked later by Values rather than by the
// separators. refs holds `{ Name }` references and children holds nested objects.
struct Object {
  std::string type, name;
  std::vector<std::string> values;  // numbers and strings in order
  std::vector<Object> children;
  std::vector<std::string> refs;
};

// Recursive descent over the token vector, with p_ as the cursor into it.
class Parser {
 public:
  explicit Parser(std::vector<Token> t) : t_(std::move(t)) {}
  bool Done() const { return p_ >= t_.size(); }

  // Needs a type word, an optional name word and then '{'. Inside the braces, numbers and strings
  // become values, separators are skipped, a '{' must enclose exactly one word and becomes a
  // reference, and a word starts a nested object. Running out of tokens before the closing '}'
  // throws through Peek.
  Object ParseObject() {
    Object o;
    o.type = Expect(Token::Word).text;
    // A second word before the brace is the name, so "Frame Root {" gives type Frame and name
    // Root.
    if (Peek().kind == Token::Word) o.name = t_[p_++].text;
    Expect(Token::Open);
    while (Peek().kind != Token::Close) {
      const Token& tk = Peek();
      if (tk.kind == Token::Number || tk.kind == Token::String) {
        o.values.push_back(tk.text);
        ++p_;
      } else if (tk.kind == Token::Sep) {
        ++p_;
      } else if (tk.kind == Token::Open) {
        ++p_;
        o.refs.push_back(Expect(Token::Word).text);
        Expect(Token::Close);
      } else {
        // Only Word tokens reach this branch, because a Close token ends the loop.
        o.children.push_back(ParseObject());
      }
    }
    Expect(Token::Close);
    return o;
  }

 private:
  // Throws at the end of input, so a truncated file becomes an error message instead of an
  // out-of-range read.
  const Token& Peek() const {
    if (p_ >= t_.size()) throw std::runtime_error("unexpected end of file");
    return t_[p_];
  }
  // The returned reference points into t_, which is never modified after construction, so it stays
  // valid.
  const Token& Expect(Token::Kind k) {
    const Token& tk = Peek();
    if (tk.kind != k) throw std::runtime_error("unexpected token '" + tk.text + "'");
    ++p_;
    return tk;
  }
  std::vector<Token> t_;
  size_t p_ = 0;
};

// Reads an object's values in order as typed items. what_ is the object type and is used in error
// messages. v_ refers to the Object's own vector, so a Values must not outlive that Object.
class Values {
 public:
  explicit Values(const Object& o) : v_(o.values), what_(o.type) {}
  float F() {
    const std::string& s = Next();
    float f = 0;
    // The whole token must be consumed, so "1.5x" or an empty string fails. from_chars also
    // rejects a leading '+'.
    auto r = std::from_chars(s.data(), s.data() + s.size(), f);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
      throw std::runtime_error("bad number '" + s + "' in " + what_);
    return f;
  }
  uint32_t U() {
    const std::string& s = Next();
    uint32_t u = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), u);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
      throw std::runtime_error("bad integer '" + s + "' in " + what_);
    return u;
  }
  std::string S() { return Next(); }
  // Fails when any value was left unread, which catches objects that carry more numbers than their
  // layout expects.
  void End() const {
    if (i_ != v_.size()) throw std::runtime_error("extra values in " + what_);
  }

 private:
  const std::string& Next() {
    if (i_ >= v_.size()) throw std::runtime_error("too few values in " + what_);
    return v_[i_++];
  }
  const std::vector<std::string>& v_;
  std::string what_;
  size_t i_ = 0;
};

// Reads the count, then for each face a 3 and three indices. For example, the values 1,3,0,1,2
// give a single face {0,1,2}. Every index must be below vertexCount.
std::vector<std::array<uint32_t, 3>> Faces(Values& v, size_t vertexCount) {
  uint32_t n = v.U();
  std::vector<std::array<uint32_t, 3>> faces(n);
  for (auto& f : faces) {
    if (v.U() != 3) throw std::runtime_error("a face that is not a triangle");
    for (auto& idx : f) {
      idx = v.U();
      if (idx >= vertexCount) throw std::runtime_error("face index out of range");
    }
  }
  return faces;
}

// The mesh's own values must be exactly the vertex count, xyz per vertex and the faces. Children
// are picked by type and unknown types are ignored; a repeated child type overwrites the earlier
// one.
Mesh ToMesh(const Object& o) {
  Mesh m;
  Values v(o);
  uint32_t n = v.U();
  m.pos.resize(n);
  // The clauses of a braced list are evaluated left to right, so x, y and z are read in file
  // order.
  for (auto& p : m.pos) p = {v.F(), v.F(), v.F()};
  m.faces = Faces(v, n);
  v.End();
  for (const Object& c : o.children) {
    Values cv(c);
    if (c.type == "MeshNormals") {
      uint32_t nn = cv.U();
      m.normals.resize(nn);
      for (auto& p : m.normals) p = {cv.F(), cv.F(), cv.F()};
      // Normal faces are checked against the normal count, not against the vertex count.
      m.normalFaces = Faces(cv, nn);
      cv.End();
    } else if (c.type == "MeshTextureCoords") {
      uint32_t nt = cv.U();
      m.uv.resize(nt);
      for (auto& t : m.uv) t = {cv.F(), cv.F()};
      cv.End();
    } else if (c.type == "MeshMaterialList") {
      // Declarators are sequenced in order, so the material count is read before the face count.
      // The face count is not compared with the mesh's faces.
      uint32_t nm = cv.U(), nf = cv.U();
      m.faceMaterials.resize(nf);
      for (auto& f : m.faceMaterials) {
        f = cv.U();
        if (f >= nm) throw std::runtime_error("material index out of range");
      }
      cv.End();
      for (const Object& mo : c.children) {
        if (mo.type != "Material") continue;
        Values mv(mo);
        Material mat;
        // The layout is diffuse RGBA, then power, then specular RGB, then emissive RGB. Power and
        // specular are read only to step over them.
        mat.diffuse = {mv.F(), mv.F(), mv.F(), mv.F()};
        mv.F();
        mv.F(), mv.F(), mv.F();
        // The file stores only three emissive components, so alpha is fixed at 1.
        mat.emissive = {mv.F(), mv.F(), mv.F(), 1};
        mv.End();
        // Takes the first string of each TextureFilename without calling End. If there are
        // several, the last one wins.
        for (const Object& t : mo.children)
          if (t.type == "TextureFilename") {
            Values tv(t);
            mat.texture = tv.S();
          }
        m.materials.push_back(mat);
      }
      // Catches a material list whose declared count differs from the number of Material children.
      if (m.materials.size() != nm) throw std::runtime_error("material count differs from the materials given");
    }
  }
  return m;
}

// Frames recurse through child frames. hasMatrix lets a test tell a missing matrix apart from an
// identity one, and if there are several matrices the last one wins.
Frame ToFrame(const Object& o) {
  Frame f;
  f.name = o.name;
  for (const Object& c : o.children) {
    if (c.type == "FrameTransformMatrix") {
      Values v(c);
      for (float& x : f.matrix.m) x = v.F();
      v.End();
      f.hasMatrix = true;
    } else if (c.type == "Mesh") {
      f.meshes.push_back(ToMesh(c));
    } else if (c.type == "Frame") {
      f.children.push_back(ToFrame(c));
    }
  }
  return f;
}

// Each Animation's references become frameRefs. Each AnimationKey holds a type and a key count,
// then for each key a time, a value count and the floats. For example, "0;1;5;3;1.0,2.0,3.0;;;"
// gives type 0 and one key at time 5 with three values.
AnimationSet ToSet(const Object& o) {
  AnimationSet s{o.name, {}};
  for (const Object& a : o.children) {
    if (a.type != "Animation") continue;
    Animation an;
    an.frameRefs = a.refs;
    for (const Object& k : a.children) {
      if (k.type != "AnimationKey") continue;
      Values v(k);
      KeyArray arr;
      arr.type = v.U();
      uint32_t n = v.U();
      for (uint32_t i = 0; i < n; ++i) {
        Key key;
        key.time = v.U();
        uint32_t nv = v.U();
        for (uint32_t j = 0; j < nv; ++j) key.values.push_back(v.F());
        arr.keys.push_back(key);
      }
      v.End();
      an.arrays.push_back(arr);
    }
    s.animations.push_back(an);
  }
  return s;
}

}  // namespace

// Clears out first, then needs the exact header text at offset 0. Top-level Frames and
// AnimationSets are converted, a stray Mesh or FrameTransformMatrix is only counted, and any other
// type is parsed and dropped. On an exception, entries pushed before the failure stay in out.
bool Parse(const std::string& text, File& out, std::string& error) {
  out = File{};
  const std::string header = "xof 0303txt 0032";
  if (text.compare(0, header.size(), header) != 0) {
    error = "not a text .x file (header)";
    return false;
  }
  try {
    Parser p(Tokenize(text, header.size()));
    while (!p.Done()) {
      Object o = p.ParseObject();
      if (o.type == "Frame")
        out.frames.push_back(ToFrame(o));
      else if (o.type == "AnimationSet")
        out.sets.push_back(ToSet(o));
      else if (o.type == "Mesh")
        ++out.topLevelMeshes;
      else if (o.type == "FrameTransformMatrix")
        ++out.topLevelMatrices;
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

// Preorder search: a frame is checked before its children, and earlier siblings' subtrees before
// later ones. With duplicate names, the first one in that order is returned.
const Frame* FindFrame(const std::vector<Frame>& frames, const std::string& name) {
  for (const Frame& f : frames) {
    if (f.name == name) return &f;
    if (const Frame* c = FindFrame(f.children, name)) return c;
  }
  return nullptr;
}

}  // namespace datagen::xread
