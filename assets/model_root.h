// One loaded .x file of an animated model: root frame, bounds, animation list and clock.
#pragma once

#include <string>

#include "platform/d3dx/d3dx_math.h"

struct ModelFrame;

struct ModelRoot {
  ModelRoot() = default;
  // Deletes the frame tree, then the next root.
  ~ModelRoot();
  ModelRoot(const ModelRoot&) = delete;
  ModelRoot& operator=(const ModelRoot&) = delete;

  // Null when the root has no frame, else the root frame's search.
  ModelFrame* FindNamedFrame(const char* name);
  // Puts the animation frame at the front of the animation list.
  void LinkAnimationFrame(ModelFrame* frame);

  ModelFrame* frame = nullptr;  // owned; unnamed
  D3DXVECTOR3 centre{0, 0, 0};
  float radius = 1.0f;
  std::string name;                       // the path the root was loaded from
  ModelFrame* animationFrames = nullptr;  // not owned; linked through nextAnimation
  ModelRoot* next = nullptr;              // owned
  float time = 0;                         // animation clock in ticks of 1/4800 second
};
