#include "platform/d3d8/shaders.h"

#include <epoxy/gl.h>

#include <cstdio>

namespace platform::d3d8 {
namespace {

const char* const kVertexSource = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aWeights;
layout(location = 2) in vec3 aNormal;
layout(location = 3) in vec4 aDiffuse;
layout(location = 4) in vec2 aTex;

uniform bool uPretransformed;
uniform vec4 uScreen;              // viewport x, y, width, height in back-buffer pixels
uniform mat4 uWorldView[4];
uniform mat3 uNormalMatrix[4];
uniform mat4 uProjection;
uniform int uBlendCount;           // weights used; 0 = the world matrix alone
uniform bool uHasDiffuse;
uniform bool uHasNormal;
uniform bool uLighting;
uniform bool uColorVertex;         // the vertex colour is the diffuse material
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatEmissive;
uniform vec3 uAmbient;             // ambient render state plus every light's ambient
uniform int uLightCount;
uniform vec3 uLightDirection[8];   // towards the light, view space
uniform vec3 uLightDiffuse[8];
uniform bool uDepthFix;

out vec4 vColor;
out vec2 vTex;
out float vEyeDepth;

void main() {
  vTex = aTex;
  vec4 vertexColor = uHasDiffuse ? aDiffuse : vec4(1.0);
  if (uPretransformed) {
    // Direct3D pixel centres lie on integer coordinates.
    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
    float x = (aPosition.x + 0.5 - uScreen.x) / uScreen.z * 2.0 - 1.0;
    float y = 1.0 - (aPosition.y + 0.5 - uScreen.y) / uScreen.w * 2.0;
    float z = uDepthFix ? aPosition.z * 2.0 - 1.0 : aPosition.z;
    gl_Position = vec4(x * w, y * w, z * w, w);
    vEyeDepth = w;
    vColor = vertexColor;
    return;
  }
  vec4 p = vec4(aPosition.xyz, 1.0);
  vec4 eye;
  vec3 normal;
  if (uBlendCount == 0) {
    eye = uWorldView[0] * p;
    normal = uNormalMatrix[0] * aNormal;
  } else {
    float rest = 1.0;
    eye = vec4(0.0);
    normal = vec3(0.0);
    for (int i = 0; i < 3; ++i) {
      if (i >= uBlendCount) break;
      float w = aWeights[i];
      eye += w * (uWorldView[i] * p);
      normal += w * (uNormalMatrix[i] * aNormal);
      rest -= w;
    }
    eye += rest * (uWorldView[uBlendCount] * p);
    normal += rest * (uNormalMatrix[uBlendCount] * aNormal);
  }
  vec4 clip = uProjection * eye;
  vEyeDepth = clip.w;
  if (uDepthFix) clip.z = clip.z * 2.0 - clip.w;
  gl_Position = clip;
  if (uLighting && uHasNormal) {
    vec4 md = (uHasDiffuse && uColorVertex) ? aDiffuse : uMatDiffuse;
    vec3 c = uMatEmissive.rgb + uMatAmbient.rgb * uAmbient;
    for (int i = 0; i < uLightCount; ++i)
      c += md.rgb * uLightDiffuse[i] * max(0.0, dot(normal, uLightDirection[i]));
    vColor = vec4(clamp(c, 0.0, 1.0), md.a);
  } else {
    vColor = vertexColor;
  }
}
)";

const char* const kFragmentSource = R"(#version 330 core
in vec4 vColor;
in vec2 vTex;
in float vEyeDepth;

uniform sampler2D uTexture;
uniform int uColorOp;
uniform ivec2 uColorArgs;
uniform int uAlphaOp;
uniform ivec2 uAlphaArgs;
uniform int uFogMode;       // 0 none, 1 exp, 2 exp2, 3 linear
uniform vec3 uFogColor;
uniform vec3 uFogParams;    // start, 1 / (end - start), density
uniform int uAlphaFunc;     // Direct3D comparison, 8 = always
uniform float uAlphaRef;    // 0..255

out vec4 fragColor;

vec4 Argument(int arg, vec4 tex) {
  vec4 v = (arg & 15) == 2 ? tex : vColor;
  if ((arg & 16) != 0) v = vec4(1.0) - v;
  if ((arg & 32) != 0) v = vec4(v.a);
  return v;
}

vec4 Operate(int op, vec4 a, vec4 b) {
  if (op == 2) return a;
  if (op == 3) return b;
  if (op == 4) return a * b;
  if (op == 5) return min(a * b * 2.0, vec4(1.0));
  if (op == 6) return min(a * b * 4.0, vec4(1.0));
  if (op == 7) return min(a + b, vec4(1.0));
  return vColor;
}

bool Compare(int func, float a, float ref) {
  if (func == 1) return false;
  if (func == 2) return a < ref;
  if (func == 3) return a == ref;
  if (func == 4) return a <= ref;
  if (func == 5) return a > ref;
  if (func == 6) return a != ref;
  if (func == 7) return a >= ref;
  return true;
}

void main() {
  vec4 tex = texture(uTexture, vTex);
  vec4 color = vColor;
  if (uColorOp != 1) {
    color.rgb = Operate(uColorOp, Argument(uColorArgs.x, tex), Argument(uColorArgs.y, tex)).rgb;
    if (uAlphaOp != 1) color.a = Operate(uAlphaOp, Argument(uAlphaArgs.x, tex), Argument(uAlphaArgs.y, tex)).a;
  }
  if (uFogMode != 0) {
    float d = vEyeDepth;
    float f;
    if (uFogMode == 3) f = (d - uFogParams.x) * uFogParams.y;
    else if (uFogMode == 1) f = 1.0 - exp(-d * uFogParams.z);
    else f = 1.0 - exp(-(d * uFogParams.z) * (d * uFogParams.z));
    f = clamp(f, 0.0, 1.0);  // share of the fog colour
    color.rgb = mix(color.rgb, uFogColor, f);
  }
  if (uAlphaFunc != 8 && !Compare(uAlphaFunc, floor(color.a * 255.0 + 0.5), uAlphaRef)) discard;
  fragColor = color;
}
)";

unsigned Compile(unsigned type, const char* source) {
  unsigned shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "d3d8: shader compile failed: %s\n", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

FixedFunctionProgram::~FixedFunctionProgram() {
  if (program_) glDeleteProgram(program_);
}

bool FixedFunctionProgram::Build() {
  if (program_) return true;
  unsigned vs = Compile(GL_VERTEX_SHADER, kVertexSource);
  unsigned fs = Compile(GL_FRAGMENT_SHADER, kFragmentSource);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return false;
  }
  unsigned program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    std::fprintf(stderr, "d3d8: shader link failed: %s\n", log);
    glDeleteProgram(program);
    return false;
  }
  program_ = program;
  auto at = [&](const char* name) { return glGetUniformLocation(program_, name); };
  pretransformed = at("uPretransformed");
  screen = at("uScreen");
  worldView = at("uWorldView");
  normalMatrix = at("uNormalMatrix");
  projection = at("uProjection");
  blendCount = at("uBlendCount");
  hasDiffuse = at("uHasDiffuse");
  hasNormal = at("uHasNormal");
  lighting = at("uLighting");
  colorVertex = at("uColorVertex");
  matDiffuse = at("uMatDiffuse");
  matAmbient = at("uMatAmbient");
  matEmissive = at("uMatEmissive");
  ambient = at("uAmbient");
  lightCount = at("uLightCount");
  lightDirection = at("uLightDirection");
  lightDiffuse = at("uLightDiffuse");
  depthFix = at("uDepthFix");
  texture = at("uTexture");
  colorOp = at("uColorOp");
  colorArgs = at("uColorArgs");
  alphaOp = at("uAlphaOp");
  alphaArgs = at("uAlphaArgs");
  fogMode = at("uFogMode");
  fogColor = at("uFogColor");
  fogParams = at("uFogParams");
  alphaFunc = at("uAlphaFunc");
  alphaRef = at("uAlphaRef");
  return true;
}

}  // namespace platform::d3d8
