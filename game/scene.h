// The playfield of the train ride: models, scenery, sky, targets, projectiles, billboard effects, score and counter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/animated_model.h"
#include "assets/mesh_container_list.h"
#include "assets/xmesh.h"
#include "game/billboard_anim.h"
#include "game/billboard_effects.h"
#include "game/projectile.h"
#include "game/screen_flash.h"
#include "game/smoke_emitter.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx_math.h"

// One mounting point on the locomotive.
struct TrainPoint {
  D3DXVECTOR3 offset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // the point in the space of the named locomotive frame
  // Points 2 to 7: no shooting target stands there; points 0 and 1: the side
  // target of that index is hidden.
  bool free = false;
  const char* frameName = nullptr;  // a frame of the locomotive model
};

// One target's state.
struct TargetRecord {
  AnimatedModel* model = nullptr;  // owned by the scene
  float hitTimer = 0.0f;           // animation ticks since the target was hit
  bool wasHit = false;
  const char* hitFrameName = "polySurface23";  // the frame whose mesh bullets are tested against
  bool active = false;                         // on the train (side targets: armed)
  bool idle = true;
  int32_t trainPoint = 2;         // index into Scene::trainPoints of a shooting target's point
  int32_t nextThrowTick = 37000;  // animation tick of the next throw; 37000 when none is left
  bool hasPoint = false;          // a shooting target has taken a point once
  bool leaveSoundPlayed = false;  // the leave sound was played for this appearance
};

// The identity matrix with _22 = -1: the models' translation placement and the sky's world transform.
extern D3DXMATRIX MirrorY;
// World position of the camera frame, set every frame; billboard effects are sorted by distance from it.
extern D3DXVECTOR3 CameraPosition;

// qsort comparators: the record or entry farther from CameraPosition comes first.
int CompareByCameraDistance(const void* a, const void* b);   // DepthSortRecord pointers
int CompareByCameraDistance2(const void* a, const void* b);  // PlacedEffectEntry pointers

class Scene {
 public:
  static constexpr int kTrainPointCount = 8;
  static constexpr int kShootingTargetCount = 5;
  static constexpr int kSideTargetCount = 2;

  Scene() = default;
  // Frees the models, meshes, flash and billboards (the game keeps its scene for the whole run).
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Builds the flash, the billboards, the models, the scenery and the sky; leaves the scene stopped.
  void Load(IDirect3DDevice8* device);
  // Starts a new game at `startTime` (seconds), with no projectile of the last one.
  void Reset(float startTime);
  void SetFrameTime(float seconds) { frameTime = seconds; }
  void SetTime(float seconds) { time = seconds; }

  // One frame: sky, scenery, locomotive and train sound, targets, effects,
  // bullet hits, projectiles and the aircraft. `look`, `eye` and `up` are
  // the view's points.
  void UpdateAndRender(IDirect3DDevice8* device, D3DXVECTOR3 look, float time, D3DXVECTOR3 eye, D3DXVECTOR3 up,
                       bool paused, float startTime, bool soundOn);
  void DrawFish(IDirect3DDevice8* device);
  // width and height: the back-buffer size in pixels.
  void RestoreDeviceResources(IDirect3DDevice8* device, float width, float height);
  void DestroyDeviceResources();

  // Targets.
  void UpdateShootingTargets(IDirect3DDevice8* device, D3DXVECTOR3 look, float time, D3DXVECTOR3 eye, D3DXVECTOR3 up,
                             BYTE paused, float startTime, BYTE soundOn);
  void UpdatePesTargets(IDirect3DDevice8* device, D3DXVECTOR3 look, D3DXVECTOR3 eye, D3DXVECTOR3 up, BYTE paused,
                        BYTE soundOn);
  // Plays `sampleName`, or a free copy of it (keys derived from `copyName`) when it is busy.
  void PlaySoundVoice(const char* sampleName, std::string copyName, BYTE soundOn, BYTE paused);
  // Advances and draws side target `index` while its appearance plays; `unused` is not read.
  void UpdatePesTarget(int32_t unused, int32_t index, BYTE paused);

  // Billboard effects and bullet hits.
  void UpdateEffects(IDirect3DDevice8* device, D3DXVECTOR3 look, float time, D3DXVECTOR3 eye, D3DXVECTOR3 up,
                     BYTE paused);
  void TestBulletHits(IDirect3DDevice8* device, D3DXVECTOR3 eye, D3DXVECTOR3 up, BYTE soundOn, BYTE paused);

  // Projectiles.
  void SpawnProjectile(int32_t type, float time, D3DXMATRIX thrower, D3DXVECTOR3 eye);
  // Moves, draws (with drawDevice) and expires projectile `index`; 0.
  HRESULT UpdateProjectile(IDirect3DDevice8* device, int32_t index, float time, IDirect3DDevice8* drawDevice,
                           D3DXVECTOR3 eye, D3DXVECTOR3 up);

  std::vector<Projectile> projectiles;
  XMesh* skyMesh = nullptr;  // "nebo.x"
  std::vector<EffectEntry> explosionEffects;
  std::vector<EffectEntry> gunFlashEffects;
  std::vector<PlacedEffectEntry> ricochetEffects;
  std::vector<PlacedEffectEntry> targetFlashEffects;
  std::vector<int32_t> idleTargetQueue;  // indices of idle shooting targets; the front one comes on next
  D3DXVECTOR3 workUp = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 workPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 workPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  MeshContainerList* sceneryMeshes = nullptr;  // "stay.x" flattened
  AnimatedModel* sceneryModel = nullptr;       // "stay.x" as a model
  int32_t counter = 0;                         // 100 at the start of a game; the game stops at 0
  int32_t score = 0;                           // targets hit in this game
  int32_t bulletPathPoints = 0;                // points the last bullet test tested paths from, all bullets together
  BillboardSlot explosionBillboard;
  BillboardSlot projectileBillboard;
  BillboardSlot flashBillboard;
  BillboardSlot ricochetBillboard;
  SmokeEmitter* smoke = nullptr;             // owned by the world
  ScreenFlash* flash = nullptr;              // hit burst and game-over glare
  std::vector<float> hitFlashes;             // one timer per projectile that reached the gun
  std::vector<float> gameOverFlashes;        // one timer when the counter reaches 0
  bool stopped = false;                      // no game runs
  AnimatedModel* aircraftModel = nullptr;    // "samolet.x"
  AnimatedModel* locomotiveModel = nullptr;  // "parovoz.x"
  AnimatedModel* cameraModel = nullptr;      // "camera.x"; its frame "camera" gives the view
  std::vector<TrainPoint> trainPoints;
  std::vector<TargetRecord> shootingTargets;
  std::vector<TargetRecord> sideTargets;
  AnimatedModel* gunModel = nullptr;   // "pulemet.x": loaded, never drawn
  float frameTime = 0.0f;              // seconds of this frame; 0 while paused
  float time = 0.0f;                   // application time, seconds; not advanced while paused
  float lastActivationTime = 0.0f;     // when a shooting target last came on
  AnimatedModel* fishModel = nullptr;  // "fish.x"

  // Sort buffer of the explosions and smoke particles, kept between frames so
  // that sorting allocates only when more entries are alive than ever before.
  std::vector<DepthSortRecord> depthSortBuffer;
};
