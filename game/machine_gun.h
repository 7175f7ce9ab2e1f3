// The machine gun: trigger, burst animation, gun model, bullets in flight and the crosshair.
#pragma once

#include <vector>

#include "assets/animated_model.h"
#include "assets/xmesh.h"
#include "game/billboard_anim.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx_math.h"

// One bullet in flight.
struct ShotRecord {
  D3DXMATRIX spawnMatrix{};                            // the gun's placement when the bullet left
  float spawnTime = 0.0f;                              // gun time when the bullet left, seconds
  D3DXVECTOR3 centre = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // hit-sphere centre, in bullet-mesh space
  float radius = 0.0f;                                 // hit-sphere radius
  D3DXMATRIX world{};                                  // world matrix at which the bullet was last drawn
  D3DXMATRIX flight{};  // translation by the distance flown; its translation row is (0, 0, distance)
  int side = 0;         // 1: first shot of a burst (left bullet), 2: second shot (right bullet)
  int hit = 0;          // set once the bullet has hit something
  // Where the previous hit test found the bullet, so that the next one covers
  // the path flown in between: the start of its ray against targets and the
  // train, and its point on the path from the muzzle. Unset before its first test.
  bool tested = false;
  D3DXVECTOR3 testedOrigin = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 testedPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
};

class MachineGun {
 public:
  // The one gun, created on first use and never destroyed.
  static MachineGun* Instance();

  MachineGun() = default;
  MachineGun(const MachineGun&) = delete;
  MachineGun& operator=(const MachineGun&) = delete;

  // Loads the gun model, the two bullet meshes and the crosshair.
  void Load(IDirect3DDevice8* device);
  void Reset();
  void SetTime(float seconds) { time = seconds; }
  void SetFrameTime(float seconds) { frameTime = seconds; }
  // Fires, ejects and draws the bullets and draws the gun at `placement`.
  void UpdateAndRender(IDirect3DDevice8* device, D3DXMATRIX placement, BYTE sound, BYTE paused);
  // Runs the burst clock and the shot gate: fires every shot whose moment
  // this frame passed; a held trigger carries the time past a burst's end
  // into the next burst.
  void UpdateFiring(BYTE sound, BYTE paused);
  // Starts a burst whose clock stands at `ticks`.
  void StartBurst(float ticks);
  // Fires the running burst's shots whose moments its clock has reached.
  void FireDueShots(BYTE sound, BYTE paused);
  // Adds a bullet of `side` (1 left barrel, 2 right) leaving the gun at `placement`.
  void EjectShot(float time, D3DXMATRIX placement, int side);
  // Moves and draws bullet `index` of `shots`; 0.
  HRESULT UpdateShot(int index, float time, IDirect3DDevice8* device);
  void DrawCrosshair(IDirect3DDevice8* device, D3DXVECTOR3 eye, D3DXVECTOR3 up);
  void RestoreDeviceResources(IDirect3DDevice8* device);
  void ReleaseVolatileResources();
  void DestroyDeviceResources();

  BYTE trigger = 0;        // left button down
  int fireRequest = 0;     // taken from trigger at the start of each frame; a burst starts only while set
  float time = 0.0f;       // application time of this frame, seconds
  float frameTime = 0.0f;  // elapsed time of this frame, seconds
  float shotAge = 0.0f;    // seconds since the bullet being drawn left
  D3DXVECTOR3 shotOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // z: distance flown by the bullet being drawn
  D3DXMATRIX shotWorld{};                                  // world matrix of the bullet being drawn
  float shotSpeed = 0.0f;                                  // units per second
  int nextShotTick = 0;                                    // burst tick after which the next shot may fire
  int shotIndex = 0;                                       // 1 when a burst starts, +1 after each shot
  int lastShot = 0;                                        // shot index for which the shot gate was last reopened
  AnimatedModel* model = nullptr;  // "pulemet_a.x"; its playing, finished and time fields keep the burst
  std::vector<ShotRecord> shots;   // oldest first
  std::vector<int> shotsFired;     // side of each shot that left the gun in this frame, in firing order
  BYTE burstEnded = 0;             // a burst ended in the latest firing step, also when the next one started in it
  BYTE shotSounded = 0;            // the shot gate: the current shot has fired
  XMesh* leftBullet = nullptr;     // "patron_l.x", for bullets of side 1
  XMesh* rightBullet = nullptr;    // "patron_r.x", for bullets of side 2
  BillboardSlot crosshair;         // "pricel.tga"
};
