/*
 * Turns a fixed-function state into a pair of GLSL 330 texts, compiles and links them, and keeps
 * each result in a process-wide map keyed by FixedFunctionState::Key. Normalized clears every
 * setting that cannot change the output, so states doing the same work share one entry.
 * ProgramSources then emits only the code that state needs, with no runtime branches on settings.
 * ProgramFor ties these steps together. A state whose build failed stays in the map with name 0,
 * so it is neither rebuilt nor returned.
 */
#include "platform/d3d8/internal/shaders.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <unordered_map>

#include "platform/win32/diagnostics.h"

namespace platform::d3d8 {
namespace {

// Stage arguments as the programs see them: where the value comes from and
// its modifiers, in Direct3D's own bits, so that a normalized argument
// normalizes to itself. Every source but the texture reads the vertex colour.
constexpr unsigned kArgTexture = 2, kArgComplement = 16, kArgReplicate = 32;

// Source 2 (texture) is kept, and every other source collapses to 0 because all of them read
// vColor; the complement and replicate bits pass through. So 18 stays 18, and 33 becomes 32.
unsigned NormalizeArgument(unsigned arg) {
  return ((arg & 15) == kArgTexture ? kArgTexture : 0) | (arg & (kArgComplement | kArgReplicate));
}

// A normalized argument in three bits.
uint64_t ArgumentBits(unsigned arg) {
  // Texture, complement and replicate become bits 0, 1 and 2, so 18 gives 3.
  return ((arg & kArgTexture) ? 1u : 0u) | ((arg & kArgComplement) ? 2u : 0u) | ((arg & kArgReplicate) ? 4u : 0u);
}

std::string Argument(unsigned arg) {
  std::string v = (arg & kArgTexture) ? "tex" : "vColor";
  // Complement is applied before replicate, so 48 yields vec4((vec4(1.0) - vColor).a).
  if (arg & kArgComplement) v = "(vec4(1.0) - " + v + ")";
  if (arg & kArgReplicate) v = "vec4(" + v + ".a)";
  return v;
}

std::string Operation(unsigned op, unsigned arg1, unsigned arg2) {
  const std::string a = Argument(arg1), b = Argument(arg2);
  // These are Direct3D's select-first, select-second, modulate, modulate 2x, modulate 4x and add;
  // the scaled and summed results clamp at 1. Any other value, disabled included, leaves the
  // vertex colour.
  switch (op) {
    case 2: return a;
    case 3: return b;
    case 4: return "(" + a + " * " + b + ")";
    case 5: return "min(" + a + " * " + b + " * 2.0, vec4(1.0))";
    case 6: return "min(" + a + " * " + b + " * 4.0, vec4(1.0))";
    case 7: return "min(" + a + " + " + b + ", vec4(1.0))";
    default: return "vColor";
  }
}

const char* Comparison(unsigned func) {
  // These are Direct3D comparisons 2 to 7, with 7 falling to the default; ProgramSources emits no
  // comparison for never (1) or always (8).
  switch (func) {
    case 2: return "<";
    case 3: return "==";
    case 4: return "<=";
    case 5: return ">";
    case 6: return "!=";
    default: return ">=";
  }
}

unsigned Compile(unsigned type, const std::string& text) {
  unsigned shader = glCreateShader(type);
  const char* source = text.c_str();
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    // The log is cut at 2048 bytes; the failed shader is deleted, and the 0 it returns tells Build
    // to give up.
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    platform::DiagError("d3d8", "shader compile failed: %s", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

void Build(const FixedFunctionState& state, FixedFunctionProgram* out) {
  std::string vertexText, fragmentText;
  ProgramSources(state, &vertexText, &fragmentText);
  unsigned vs = Compile(GL_VERTEX_SHADER, vertexText);
  unsigned fs = Compile(GL_FRAGMENT_SHADER, fragmentText);
  // A shader that compiled is deleted when its partner failed, and out keeps name 0.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return;
  }
  unsigned program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only flagged for deletion here; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    platform::DiagError("d3d8", "shader link failed: %s", log);
    glDeleteProgram(program);
    return;
  }
  // Only a linked program fills out; the counts record the uniform array sizes this program was
  // built with.
  out->name = program;
  out->blendCount = state.blendCount;
  out->lightCount = state.lightCount;
  auto at = [&](const char* name) { return glGetUniformLocation(program, name); };
  // A uniform that the text does not declare, or that GLSL optimized away, reads back as -1.
  out->texture = at("uTexture");
  out->screen = at("uScreen");
  out->worldView = at("uWorldView");
  out->projection = at("uProjection");
  out->material = at("uMaterial");
  out->ambient = at("uAmbient");
  out->lightDirection = at("uLightDirection");
  out->lightDiffuse = at("uLightDiffuse");
  out->fogColor = at("uFogColor");
  out->fogParams = at("uFogParams");
  out->alphaRef = at("uAlphaRef");
  // The sampler reads unit 0, every uniform's starting value.
}

std::unordered_map<uint64_t, std::unique_ptr<FixedFunctionProgram>>& Cache() {
  // Allocated once and never freed, so the map and its programs outlive every static destructor at
  // exit.
  static auto* cache = new std::unordered_map<uint64_t, std::unique_ptr<FixedFunctionProgram>>();
  return *cache;
}

}  // namespace

FixedFunctionState FixedFunctionState::Normalized() const {
  FixedFunctionState s = *this;
  // Screen vertices skip transform and lighting, so normals, lighting and blending are dropped.
  if (s.pretransformed) {
    s.hasNormal = s.lighting = false;
    s.blendCount = 0;
  }
  // More than three blend weights, or a negative count, falls back to the world matrix alone.
  if (s.blendCount < 0 || s.blendCount > 3) s.blendCount = 0;
  s.lighting = s.lighting && s.hasNormal;
  // Colour-vertex needs lighting and a vertex diffuse colour; the light count is then kept within
  // 0..kMaxLights.
  s.colorVertex = s.lighting && s.colorVertex && s.hasDiffuse;
  if (!s.lighting) s.lightCount = 0;
  if (s.lightCount < 0) s.lightCount = 0;
  if (s.lightCount > kMaxLights) s.lightCount = kMaxLights;
  // hasNormal only matters through lighting.
  s.hasNormal = s.lighting;
  if (!DrawsStageOperation(s.colorOp)) s.colorOp = 0;
  if (!DrawsStageOperation(s.alphaOp)) s.alphaOp = 0;
  // A disabled colour stage disables alpha too. Operations outside 1..7 have become 0, which
  // ProgramSources renders as plain vColor.
  if (s.colorOp == 1) s.alphaOp = 1;
  if (!s.textureBound) {
    // Without a texture an operation that reads it passes the vertex colour
    // on, as a disabled stage does.
    const auto readsTexture = [](unsigned op, unsigned arg1, unsigned arg2) {
      return (ReadsArgument1(op) && (NormalizeArgument(arg1) & kArgTexture)) ||
             (ReadsArgument2(op) && (NormalizeArgument(arg2) & kArgTexture));
    };
    // For example, a modulate of texture and diffuse with no texture bound becomes select-first of
    // vColor.
    if (readsTexture(s.colorOp, s.colorArg1, s.colorArg2)) {
      s.colorOp = 2;
      s.colorArg1 = 0;
    }
    if (readsTexture(s.alphaOp, s.alphaArg1, s.alphaArg2)) {
      s.alphaOp = 2;
      s.alphaArg1 = 0;
    }
    // Set so that bound and unbound states doing equal work share a key.
    s.textureBound = true;
  }
  // Arguments that an operation does not read are zeroed; the rest are reduced to
  // texture-or-vertex plus modifiers.
  s.colorArg1 = ReadsArgument1(s.colorOp) ? NormalizeArgument(s.colorArg1) : 0;
  s.colorArg2 = ReadsArgument2(s.colorOp) ? NormalizeArgument(s.colorArg2) : 0;
  s.alphaArg1 = ReadsArgument1(s.alphaOp) ? NormalizeArgument(s.alphaArg1) : 0;
  s.alphaArg2 = ReadsArgument2(s.alphaOp) ? NormalizeArgument(s.alphaArg2) : 0;
  // Fog modes above 3 are cleared first, so only the line below can set kFogFromSpecular.
  if (s.fogMode > 3) s.fogMode = 0;
  // Screen vertices are not transformed: under vertex fog they bring their
  // own factor, and without a specular colour that factor keeps the colour.
  if (s.pretransformed && s.vertexFog) s.fogMode = s.hasSpecular ? kFogFromSpecular : 0;
  s.vertexFog = false;
  // The specular attribute is read only for fog taken from its alpha, so hasSpecular follows that
  // mode.
  s.hasSpecular = s.fogMode == kFogFromSpecular;
  // Never (1) through greater-or-equal (7) are kept; anything else means no test.
  if (s.alphaFunc < 1 || s.alphaFunc > 7) s.alphaFunc = 8;
  return s;
}

uint64_t FixedFunctionState::Key() const {
  const FixedFunctionState s = Normalized();
  // Fields are packed low bit first into 36 bits: four flags, the light count in 4 bits, the blend
  // count in 2, depth fix, each operation in 3, each argument in 3, the fog mode in 3 and the
  // alpha function in 4. hasNormal, hasSpecular, textureBound and vertexFog are left out because
  // Normalized makes them follow other fields.
  uint64_t key = 0;
  int shift = 0;
  auto put = [&](uint64_t value, int bits) {
    key |= value << shift;
    shift += bits;
  };
  put(s.pretransformed, 1);
  put(s.hasDiffuse, 1);
  put(s.lighting, 1);
  put(s.colorVertex, 1);
  put(static_cast<uint64_t>(s.lightCount), 4);
  put(static_cast<uint64_t>(s.blendCount), 2);
  put(s.depthFix, 1);
  put(s.colorOp, 3);
  put(ArgumentBits(s.colorArg1), 3);
  put(ArgumentBits(s.colorArg2), 3);
  put(s.alphaOp, 3);
  put(ArgumentBits(s.alphaArg1), 3);
  put(ArgumentBits(s.alphaArg2), 3);
  put(s.fogMode, 3);
  put(s.alphaFunc, 4);
  return key;
}

void ProgramSources(const FixedFunctionState& s, std::string* vertex, std::string* fragment) {
  // The sampler, the texture coordinate attribute and its varying are declared only when an
  // enabled stage reads the texture.
  const bool usesTexture = (s.colorOp != 1 && ((s.colorArg1 | s.colorArg2) & kArgTexture)) ||
                           (s.alphaOp != 1 && ((s.alphaArg1 | s.alphaArg2) & kArgTexture));
  const bool fog = s.fogMode != 0;
  const bool fogFromSpecular = s.fogMode == FixedFunctionState::kFogFromSpecular;

  std::string& v = *vertex;
  v = "#version 330 core\n"
      "layout(location = 0) in vec4 aPosition;\n";
  // Locations match AttributeLocation, and an attribute appears only when the program reads it.
  if (s.blendCount > 0) v += "layout(location = 1) in vec4 aWeights;\n";
  if (s.lighting) v += "layout(location = 2) in vec3 aNormal;\n";
  if (s.hasDiffuse) v += "layout(location = 3) in vec4 aDiffuse;\n";
  if (usesTexture) v += "layout(location = 4) in vec2 aTex;\n";
  if (fogFromSpecular) v += "layout(location = 5) in vec4 aSpecular;\n";
  if (s.pretransformed) {
    v += "uniform vec4 uScreen;  // viewport x, y, width, height in back-buffer pixels\n";
  } else {
    v += "uniform mat4 uWorldView[" + std::to_string(s.blendCount + 1) + "];\nuniform mat4 uProjection;\n";
  }
  if (s.lighting) {
    v += "uniform vec4 uMaterial[3];  // diffuse, ambient, emissive\n"
         "uniform vec3 uAmbient;  // ambient render state plus every light's ambient\n";
    if (s.lightCount > 0) {
      const std::string n = std::to_string(s.lightCount);
      v += "uniform vec3 uLightDirection[" + n +
           "];  // towards the light, view space\n"
           "uniform vec3 uLightDiffuse[" +
           n + "];\n";
    }
  }
  v += "out vec4 vColor;\n";
  if (usesTexture) v += "out vec2 vTex;\n";
  if (fog) v += fogFromSpecular ? "out float vFogFactor;\n" : "out float vEyeDepth;\n";
  v += "void main() {\n";
  if (usesTexture) v += "  vTex = aTex;\n";
  const char* vertexColor = s.hasDiffuse ? "aDiffuse" : "vec4(1.0)";
  // Screen positions become normalized device coordinates and are multiplied by w = 1/rhw, so the
  // perspective divide restores them. With uScreen (0,0,640,480), an x of 319.5 lands at 0.
  if (s.pretransformed) {
    // Direct3D pixel centres lie on integer coordinates.
    v += "  float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
         "  float x = (aPosition.x + 0.5 - uScreen.x) / uScreen.z * 2.0 - 1.0;\n"
         "  float y = 1.0 - (aPosition.y + 0.5 - uScreen.y) / uScreen.w * 2.0;\n";
    // Depth fix maps Direct3D's 0..1 depth to GL's -1..1.
    v += s.depthFix ? "  float z = aPosition.z * 2.0 - 1.0;\n" : "  float z = aPosition.z;\n";
    v += "  gl_Position = vec4(x * w, y * w, z * w, w);\n";
    // The eye depth for fog is taken as w, the reciprocal of rhw.
    if (fog) v += fogFromSpecular ? "  vFogFactor = aSpecular.a;\n" : "  vEyeDepth = w;\n";
    v += std::string("  vColor = ") + vertexColor + ";\n}\n";
  } else {
    v += "  vec4 p = vec4(aPosition.xyz, 1.0);\n";
    if (s.blendCount == 0) {
      v += "  vec4 eye = uWorldView[0] * p;\n";
      if (s.lighting) v += "  vec3 normal = mat3(uWorldView[0]) * aNormal;\n";
    } else {
      // The last matrix gets one minus the other weights: with two weights, eye = w0*M0p + w1*M1p
      // + (1 - w0 - w1)*M2p.
      v += "  float rest = 1.0;\n  vec4 eye = vec4(0.0);\n";
      if (s.lighting) v += "  vec3 normal = vec3(0.0);\n";
      for (int i = 0; i <= s.blendCount; ++i) {
        const std::string n = std::to_string(i);
        const std::string w = i < s.blendCount ? "aWeights[" + n + "]" : "rest";
        v += "  eye += " + w + " * (uWorldView[" + n + "] * p);\n";
        if (s.lighting) v += "  normal += " + w + " * (mat3(uWorldView[" + n + "]) * aNormal);\n";
        if (i < s.blendCount) v += "  rest -= " + w + ";\n";
      }
    }
    v += "  vec4 clip = uProjection * eye;\n";
    if (fog) v += "  vEyeDepth = clip.w;\n";
    // The same depth remap done in clip space: z' = 2z - w turns z/w in 0..1 into -1..1. The fog
    // depth is taken before it.
    if (s.depthFix) v += "  clip.z = clip.z * 2.0 - clip.w;\n";
    v += "  gl_Position = clip;\n";
    if (s.lighting) {
      v += s.colorVertex ? "  vec4 md = aDiffuse;\n" : "  vec4 md = uMaterial[0];\n";
      // Emissive plus ambient material times the summed ambient, then each light's diffuse times
      // the cosine of its angle, clamped at 0. Alpha comes from the diffuse material.
      v += "  vec3 c = uMaterial[2].rgb + uMaterial[1].rgb * uAmbient;\n";
      for (int i = 0; i < s.lightCount; ++i) {
        const std::string n = std::to_string(i);
        v += "  c += md.rgb * uLightDiffuse[" + n + "] * max(0.0, dot(normal, uLightDirection[" + n + "]));\n";
      }
      v += "  vColor = vec4(clamp(c, 0.0, 1.0), md.a);\n";
    } else {
      v += std::string("  vColor = ") + vertexColor + ";\n";
    }
    v += "}\n";
  }

  std::string& f = *fragment;
  f = "#version 330 core\n"
      "in vec4 vColor;\n";
  if (usesTexture) f += "in vec2 vTex;\nuniform sampler2D uTexture;\n";
  if (fogFromSpecular)
    f += "in float vFogFactor;  // the share of the colour\nuniform vec3 uFogColor;\n";
  else if (fog)
    f += "in float vEyeDepth;\nuniform vec3 uFogColor;\nuniform vec3 uFogParams;  // start, 1 / (end - start), "
         "density\n";
  if (s.alphaFunc >= 2 && s.alphaFunc <= 7) f += "uniform float uAlphaRef;  // 0..255\n";
  f += "out vec4 fragColor;\n"
       "void main() {\n";
  if (usesTexture) f += "  vec4 tex = texture(uTexture, vTex);\n";
  f += "  vec4 color = vColor;\n";
  // Alpha is replaced only when the colour stage runs; Normalized makes a disabled colour stage
  // disable alpha as well.
  if (s.colorOp != 1) {
    f += "  color.rgb = " + Operation(s.colorOp, s.colorArg1, s.colorArg2) + ".rgb;\n";
    if (s.alphaOp != 1) f += "  color.a = " + Operation(s.alphaOp, s.alphaArg1, s.alphaArg2) + ".a;\n";
  }
  // Every fog form yields f, the share of fog colour. Linear gives (d - start) / (end - start),
  // exp gives 1 - e^(-d*density), exp2 gives 1 - e^(-(d*density)^2), and from specular f is one
  // minus the vertex's alpha.
  if (fogFromSpecular) {
    f += "  float f = 1.0 - vFogFactor;\n";
  } else if (fog) {
    f += "  float d = vEyeDepth;\n";
    if (s.fogMode == 3)
      f += "  float f = (d - uFogParams.x) * uFogParams.y;\n";
    else if (s.fogMode == 1)
      f += "  float f = 1.0 - exp(-d * uFogParams.z);\n";
    else
      f += "  float f = 1.0 - exp(-(d * uFogParams.z) * (d * uFogParams.z));\n";
  }
  if (fog) {
    // f is the share of the fog colour.
    f += "  f = clamp(f, 0.0, 1.0);\n"
         "  color.rgb = mix(color.rgb, uFogColor, f);\n";
  }
  // An alpha of 0.5 rounds to 128 before it is compared with the 0..255 reference; never discards
  // every pixel.
  if (s.alphaFunc == 1)
    f += "  discard;\n";
  else if (s.alphaFunc != 8)
    f += std::string("  if (!(floor(color.a * 255.0 + 0.5) ") + Comparison(s.alphaFunc) + " uAlphaRef)) discard;\n";
  f += "  fragColor = color;\n}\n";
}

bool DrawsStageOperation(unsigned op) { return op >= 1 && op <= 7; }

bool DrawsStageArgument(unsigned arg) {
  // Bits outside the source nibble and the two modifiers, or a source above texture, are not
  // drawn.
  return (arg & ~(15u | kArgComplement | kArgReplicate)) == 0 && (arg & 15) <= kArgTexture;
}

// Select-second reads only argument 2, and every other drawn operation from 2 up reads argument 1.
bool ReadsArgument1(unsigned op) { return op >= 2 && op != 3 && op <= 7; }
bool ReadsArgument2(unsigned op) { return op >= 3 && op <= 7; }

FixedFunctionProgram* ProgramFor(const FixedFunctionState& state) {
  const FixedFunctionState normalized = state.Normalized();
  // Key normalizes again on its own; the normalized copy is what gets built.
  const uint64_t key = state.Key();
  auto& cache = Cache();
  auto it = cache.find(key);
  if (it == cache.end()) {
    auto program = std::make_unique<FixedFunctionProgram>();
    Build(normalized, program.get());
    it = cache.emplace(key, std::move(program)).first;
  }
  // A failed build stays cached, so its error is reported once and later calls return null without
  // retrying.
  return it->second->name ? it->second.get() : nullptr;
}

// Failed builds count too.
int ProgramCount() { return static_cast<int>(Cache().size()); }

}  // namespace platform::d3d8
