// Small .x files for the model tests and a scratch folder to write them into.
#pragma once

#include <string>

namespace models_test {

// A vertical strip (x from -0.5 to 0.5, y from 0 to 2, z = 0) skinned to
// the bones "lower" (at the origin) and "upper" (1 up), with the animation
// set "bend" turning "upper" a quarter turn towards +x at tick 4800.
extern const char kSkinnedStrip[];
// A frame tree: "Body" with children "Arm", "Leg", "Head" (attached in that
// order), a plain two-material mesh in "Leg", and an animation set "Move"
// with rotation, scale and position keys on "Arm" and matrix keys on "Head".
extern const char kFrameTree[];
// A textured quad in the frame "pCylinder2" (left half of its texture
// transparent) beside a plain quad in "pcylinder2".
extern const char kAlphaFrames[];

// A private folder for the test run, made the working directory, with the
// data folders "Meshes" and "Textures" inside.
const std::string& ScratchFolder();
// Writes text to a file of the scratch folder and returns its full path.
std::string WriteScratchFile(const std::string& relativePath, const std::string& text);
// Writes a 32-bit TGA of width x height texels given as 0xAARRGGBB, top row first.
std::string WriteTga(const std::string& relativePath, int width, int height, const unsigned* texels);

// An animation fixture: the frames "A" (at y = 5) and "B", and an
// AnimationSet "Set" holding the given Animation bodies in order.
std::string AnimationFile(const std::string& animations);

}  // namespace models_test
