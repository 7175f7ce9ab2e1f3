// Writes frames, meshes and animations in the text .x syntax.
#include "tools/datagen/xfile_writer.h"

#include <charconv>
#include <cmath>

namespace datagen {
namespace {

// Prints with six fixed decimals, then trims trailing zeros but keeps one digit after the point.
// For example, 1.5 gives "1.500000" and then "1.5", and 2 gives "2.0". Magnitudes below 5e-7 would
// round to zero anyway and are printed as "0.0".
void Num(std::string& out, float v) {
  if (std::fabs(v) < 5e-7f) v = 0;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  std::string s(buf, r.ptr);
  // Trim trailing zeros but keep one digit after the point.
  size_t dot = s.find('.');
  if (dot != std::string::npos) {
    size_t end = s.size();
    while (end > dot + 2 && s[end - 1] == '0') --end;
    s.resize(end);
  }
  if (s == "-0.0") s = "0.0";
  out += s;
}

void Int(std::string& out, uint64_t v) { out += std::to_string(v); }

// Indents one space per depth level.
void Indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 1, ' '); }

// Each component is followed by ';' and one more ';' closes the field, so an opaque red prints as
// "1.0;0.0;0.0;1.0;;".
void WriteColor(std::string& out, const Color& c, bool alpha) {
  Num(out, c.r);
  out += ";";
  Num(out, c.g);
  out += ";";
  Num(out, c.b);
  out += ";";
  if (alpha) {
    Num(out, c.a);
    out += ";";
  }
  out += ";";
}

// Always writes MeshNormals, MeshTextureCoords and MeshMaterialList, even when they are empty, in
// the order the reader's children loop accepts. List items are separated by ";," and the last item
// is closed by ";;".
void WriteMesh(std::string& out, const Mesh& m, int d) {
  Indent(out, d);
  out += "Mesh {\n";
  Indent(out, d + 1);
  Int(out, m.pos.size());
  out += ";\n";
  for (size_t i = 0; i < m.pos.size(); ++i) {
    Indent(out, d + 1);
    Num(out, m.pos[i].x);
    out += ";";
    Num(out, m.pos[i].y);
    out += ";";
    Num(out, m.pos[i].z);
    out += i + 1 < m.pos.size() ? ";,\n" : ";;\n";
  }
  // Used for both the position faces and the normal faces. The normals reuse the position index
  // triples, so the reader only accepts the file when nrm has an entry for every vertex index a
  // face uses.
  auto faces = [&](int dd) {
    Indent(out, dd);
    Int(out, m.faces.size());
    out += ";\n";
    for (size_t i = 0; i < m.faces.size(); ++i) {
      Indent(out, dd);
      // Every face is written as a triangle with a leading "3;".
      out += "3;";
      Int(out, m.faces[i][0]);
      out += ",";
      Int(out, m.faces[i][1]);
      out += ",";
      Int(out, m.faces[i][2]);
      out += i + 1 < m.faces.size() ? ";,\n" : ";;\n";
    }
  };
  faces(d + 1);
  Indent(out, d + 1);
  out += "MeshNormals {\n";
  Indent(out, d + 2);
  Int(out, m.nrm.size());
  out += ";\n";
  for (size_t i = 0; i < m.nrm.size(); ++i) {
    Indent(out, d + 2);
    Num(out, m.nrm[i].x);
    out += ";";
    Num(out, m.nrm[i].y);
    out += ";";
    Num(out, m.nrm[i].z);
    out += i + 1 < m.nrm.size() ? ";,\n" : ";;\n";
  }
  faces(d + 2);
  Indent(out, d + 1);
  out += "}\n";
  Indent(out, d + 1);
  out += "MeshTextureCoords {\n";
  Indent(out, d + 2);
  Int(out, m.uv.size());
  out += ";\n";
  for (size_t i = 0; i < m.uv.size(); ++i) {
    Indent(out, d + 2);
    Num(out, m.uv[i][0]);
    out += ";";
    Num(out, m.uv[i][1]);
    out += i + 1 < m.uv.size() ? ";,\n" : ";;\n";
  }
  Indent(out, d + 1);
  out += "}\n";
  Indent(out, d + 1);
  out += "MeshMaterialList {\n";
  Indent(out, d + 2);
  Int(out, m.materials.size());
  out += ";\n";
  Indent(out, d + 2);
  Int(out, m.faceMaterial.size());
  out += ";\n";
  for (size_t i = 0; i < m.faceMaterial.size(); ++i) {
    Indent(out, d + 2);
    Int(out, m.faceMaterial[i]);
    // The per-face material list uses ',' between items and a single ';' at the end, unlike the
    // vertex lists.
    out += i + 1 < m.faceMaterial.size() ? ",\n" : ";\n";
  }
  for (const Material& mat : m.materials) {
    Indent(out, d + 2);
    out += "Material {\n";
    Indent(out, d + 3);
    WriteColor(out, mat.diffuse, true);
    out += "\n";
    Indent(out, d + 3);
    // Power, then specular and emissive without alpha: the order in which the reader steps through
    // a Material.
    Num(out, mat.power);
    out += ";\n";
    Indent(out, d + 3);
    WriteColor(out, mat.specular, false);
    out += "\n";
    Indent(out, d + 3);
    WriteColor(out, mat.emissive, false);
    out += "\n";
    if (!mat.texture.empty()) {
      Indent(out, d + 3);
      out += "TextureFilename { \"" + mat.texture + "\"; }\n";
    }
    Indent(out, d + 2);
    out += "}\n";
  }
  Indent(out, d + 1);
  out += "}\n";
  Indent(out, d);
  out += "}\n";
}

// Always writes a FrameTransformMatrix, even for an identity matrix, as 16 comma-separated numbers
// closed by ";;". Meshes come before child frames, and each one is one level deeper.
void WriteFrame(std::string& out, const Frame& f, int d) {
  Indent(out, d);
  // The name is written bare, so it must tokenize as a single word for the reader to accept it.
  out += "Frame " + f.name + " {\n";
  Indent(out, d + 1);
  out += "FrameTransformMatrix {\n";
  Indent(out, d + 2);
  for (int i = 0; i < 16; ++i) {
    Num(out, f.matrix.m[i]);
    out += i < 15 ? "," : ";;\n";
  }
  Indent(out, d + 1);
  out += "}\n";
  for (const Mesh& m : f.meshes) WriteMesh(out, m, d + 1);
  for (const Frame& c : f.children) WriteFrame(out, c, d + 1);
  Indent(out, d);
  out += "}\n";
}

size_t CountFrameTriangles(const Frame& f) {
  size_t n = 0;
  for (const Mesh& m : f.meshes) n += m.TriangleCount();
  for (const Frame& c : f.children) n += CountFrameTriangles(c);
  return n;
}

}  // namespace

size_t CountTriangles(const std::vector<Frame>& frames) {
  size_t n = 0;
  for (const Frame& f : frames) n += CountFrameTriangles(f);
  return n;
}

// Writes the header line, then the frames at depth 0, then each animation set with fixed
// indentation. Each Animation names its frame by a `{ name }` reference.
std::string WriteXFile(const std::vector<Frame>& frames, const std::vector<AnimationSet>& sets) {
  std::string out = "xof 0303txt 0032\n";
  for (const Frame& f : frames) WriteFrame(out, f, 0);
  for (const AnimationSet& s : sets) {
    out += "AnimationSet " + s.name + " {\n";
    for (const Animation& a : s.animations) {
      out += " Animation {\n  { " + a.frame + " }\n";
      for (const KeyArray& k : a.arrays) {
        out += "  AnimationKey {\n   ";
        Int(out, k.type);
        out += ";\n   ";
        Int(out, k.keys.size());
        out += ";\n";
        for (size_t i = 0; i < k.keys.size(); ++i) {
          out += "   ";
          Int(out, k.keys[i].time);
          out += ";";
          Int(out, k.keys[i].values.size());
          out += ";";
          for (size_t j = 0; j < k.keys[i].values.size(); ++j) {
            Num(out, k.keys[i].values[j]);
            if (j + 1 < k.keys[i].values.size()) out += ",";
          }
          // Keys are separated by ";;," and the last is closed by ";;;". For example, a key at
          // time 10 with values 1,0,0,0 prints as "10;4;1.0,0.0,0.0,0.0;;,".
          out += i + 1 < k.keys.size() ? ";;,\n" : ";;;\n";
        }
        out += "  }\n";
      }
      out += " }\n";
    }
    out += "}\n";
  }
  return out;
}

}  // namespace datagen
