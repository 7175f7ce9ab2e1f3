// One node of an animated model's frame tree: matrices, animation keys, children, bounds and name.
#pragma once

#include <string>
#include <vector>

#include "assets/model_keys.h"
#include "platform/d3dx/d3dx_math.h"

struct FrameMesh;

// A frame of the tree. A plain frame comes from a Frame object of the file;
// an animation frame comes from an Animation object, carries keys and moves
// its target. Every pointer that the frame owns is deleted with it: its
// meshes, its first child (with that child's siblings) and its sibling.
struct ModelFrame {
  ModelFrame();
  ~ModelFrame();
  ModelFrame(const ModelFrame&) = delete;
  ModelFrame& operator=(const ModelFrame&) = delete;

  // The first child stays first; a later child goes directly after it, so
  // children attached A, B, C are kept as A, C, B.
  void AttachChild(ModelFrame* child);
  // Puts the mesh at the front of the chain.
  void AttachMesh(FrameMesh* mesh);
  // Pre-order search: this frame, the first child's subtree (with its
  // following siblings), then this frame's siblings. Exact, case-sensitive.
  ModelFrame* FindNamedFrame(const char* name);
  // Evaluates this animation frame's keys at the time (ticks) into the
  // target's local matrix. Nothing happens without a target.
  void ApplyKeys(float time);

  FrameMesh* meshes = nullptr;  // owned chain, most recently read first
  D3DXMATRIX localMatrix;       // relative to the parent
  D3DXMATRIX postMatrix;        // applied after the parent's combined matrix
  D3DXMATRIX fileMatrix;        // the FrameTransformMatrix as read
  D3DXMATRIX combinedMatrix;    // local x parent combined x post
  std::vector<VectorKey> positionKeys;
  std::vector<RotationKey> rotationKeys;
  std::vector<VectorKey> scaleKeys;
  std::vector<MatrixKey> matrixKeys;
  ModelFrame* nextAnimation = nullptr;  // not owned
  ModelFrame* target = nullptr;         // not owned
  ModelFrame* sibling = nullptr;        // owned
  ModelFrame* firstChild = nullptr;     // owned
  D3DXVECTOR3 boxMin{0, 0, 0};          // bounds of the last mesh read, in its own coordinates
  D3DXVECTOR3 boxMax{0, 0, 0};
  D3DXVECTOR3 sphereCentre{0, 0, 0};
  BYTE visible = 1;
  float sphereRadius = 0;
  DWORD scaleKeyIndex = 0;  // the scale key the last evaluation found
  std::string name;         // empty: the frame has no name
};
