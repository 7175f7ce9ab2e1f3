// The GLSL programs that emulate the fixed-function pipeline: one straight-line program per state combination.
#pragma once

#include "platform/internal_only.h"

#include <cstdint>
#include <string>

namespace platform::d3d8 {

constexpr int kMaxLights = 8;

// Attribute locations the draw path binds.
enum AttributeLocation {
  kAttribPosition = 0,
  kAttribWeights = 1,
  kAttribNormal = 2,
  kAttribDiffuse = 3,
  kAttribTex = 4,
  kAttribSpecular = 5
};

// The settings that change what a vertex or a pixel computes. Each
// combination gets its own program, so no vertex and no pixel pays for a
// branch it does not take; the values that only feed that work (matrices,
// colours, the fog range, the alpha reference) stay uniforms.
struct FixedFunctionState {
  bool pretransformed = false;  // XYZRHW positions
  bool hasDiffuse = false;      // the vertex brings a colour
  bool hasSpecular = false;     // and a specular colour
  bool hasNormal = false;
  bool lighting = false;
  bool colorVertex = false;  // the vertex colour is the diffuse material
  int lightCount = 0;        // directional lights switched on, up to kMaxLights
  int blendCount = 0;        // vertex blend weights used; 0 = the world matrix alone
  bool depthFix = false;     // GL's depth range is -1..1 (no clip control)
  // Texture stage 0: Direct3D operations and arguments, and whether a
  // texture is set (an operation that reads none passes the vertex colour on).
  unsigned colorOp = 1, colorArg1 = 2, colorArg2 = 1, alphaOp = 1, alphaArg1 = 2, alphaArg2 = 1;
  bool textureBound = true;
  // 0 none, 1 exp, 2 exp2, 3 linear on the eye depth, kFogFromSpecular the
  // vertex's own factor (normalized only).
  unsigned fogMode = 0;
  bool vertexFog = false;  // fog is on and the table mode is none: screen vertices bring their factor
  unsigned alphaFunc = 8;  // Direct3D comparison; 8 = always (no test)

  // Screen vertices under vertex fog: the factor is the specular alpha
  // (1 keeps the colour, 0 is all fog colour).
  static constexpr unsigned kFogFromSpecular = 4;

  // The same work with every setting that has no effect cleared, so that
  // equal work gives an equal key.
  FixedFunctionState Normalized() const;
  // A number that names the normalized state.
  uint64_t Key() const;
};

// Groups of uniforms the device sends together.
enum UniformGroup {
  kGroupScreen,
  kGroupWorldView,
  kGroupProjection,
  kGroupLights,
  kGroupMaterial,
  kGroupFog,
  kGroupAlphaRef,
  kGroupCount
};

struct FixedFunctionProgram {
  unsigned name = 0;  // 0 when the program failed to build
  int blendCount = 0;
  // Uniform locations; -1 where the program has no use for the uniform (a
  // program without the sampler reads no texture).
  int texture = -1, screen = -1, worldView = -1, projection = -1, material = -1, ambient = -1, lightDirection = -1,
      lightDiffuse = -1, lightCount = 0, fogColor = -1, fogParams = -1, alphaRef = -1;
  // Per group, the stamp of the values the program holds (0 = none yet).
  uint64_t sent[kGroupCount] = {};
};

// What the programs draw of the texture stages: stage 0 alone, with these
// operations and these argument sources (diffuse, current, texture, each
// with the complement and alpha-replicate modifiers). An argument source
// they do not draw reads as the vertex colour, an operation as the vertex
// colour too.
bool DrawsStageOperation(unsigned op);
bool DrawsStageArgument(unsigned arg);
// Whether an operation the programs draw reads its first or second argument.
bool ReadsArgument1(unsigned op);
bool ReadsArgument2(unsigned op);

// The program for a state, built on first use and kept for the process (the
// process has one GL context). Null, with a message on stderr, when GL
// refuses it.
FixedFunctionProgram* ProgramFor(const FixedFunctionState& state);
// Programs built so far.
int ProgramCount();

// The GLSL texts of the program for a normalized state.
void ProgramSources(const FixedFunctionState& state, std::string* vertex, std::string* fragment);

}  // namespace platform::d3d8
