// Drives the scene and the machine gun through whole frames as the game world does: animations, view, smoke, gun,
// scene.
#pragma once

#include "game/scene.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx_math.h"

namespace scene_test {

class Ride {
 public:
  // The scene is loaded; the ride creates the smoke and keeps it in the scene.
  Ride(IDirect3DDevice8* device, Scene* scene);
  ~Ride();
  Ride(const Ride&) = delete;
  Ride& operator=(const Ride&) = delete;

  // A new game at application time `time`: the scene and the gun reset, the
  // train and the camera path 90 seconds into their animations.
  void Start(float time);
  // One frame of `elapsed` seconds: the world's update pass (animations, view,
  // smoke), then its drawing pass (the gun while the game runs, the smoke
  // sorted, the scene). The trigger is held while `fire` is set.
  void Frame(float elapsed, const D3DXMATRIX& aim, bool fire, bool sound = true);

  // An aim, each angle limited to 30 degrees as the mouse aim is, that turns
  // the gun's forward axis towards the world point.
  D3DXMATRIX AimAt(const D3DXVECTOR3& point) const;

  IDirect3DDevice8* device;
  Scene* scene;
  float time = 0.0f;
  float startTime = 0.0f;
  D3DXMATRIX camera;
  D3DXMATRIX aimCamera;
  D3DXVECTOR3 eye = D3DXVECTOR3(0, 0, 0);
  D3DXVECTOR3 look = D3DXVECTOR3(0, 0, 0);
  D3DXVECTOR3 up = D3DXVECTOR3(0, 0, 0);
};

}  // namespace scene_test
