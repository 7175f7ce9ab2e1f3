// The GLSL program that emulates the fixed-function pipeline, and its uniform locations.
#pragma once

namespace platform::d3d8 {

constexpr int kMaxLights = 8;

// Attribute locations the draw path binds.
enum AttributeLocation { kAttribPosition = 0, kAttribWeights = 1, kAttribNormal = 2, kAttribDiffuse = 3, kAttribTex = 4 };

class FixedFunctionProgram {
 public:
  ~FixedFunctionProgram();
  // Compiles and links once; false (with a message on stderr) on failure.
  bool Build();
  unsigned name() const { return program_; }

  // Uniform locations.
  int pretransformed = -1, screen = -1, worldView = -1, normalMatrix = -1, projection = -1, blendCount = -1,
      hasDiffuse = -1, hasNormal = -1, lighting = -1, colorVertex = -1, matDiffuse = -1, matAmbient = -1,
      matEmissive = -1, ambient = -1, lightCount = -1, lightDirection = -1, lightDiffuse = -1, depthFix = -1,
      texture = -1, colorOp = -1, colorArgs = -1, alphaOp = -1, alphaArgs = -1, fogMode = -1, fogColor = -1,
      fogParams = -1, alphaFunc = -1, alphaRef = -1;

 private:
  unsigned program_ = 0;
};

}  // namespace platform::d3d8
