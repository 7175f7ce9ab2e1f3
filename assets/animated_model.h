// A skinned, animated frame hierarchy loaded from one .x file: loading, animation clock, drawing and ray test.
#pragma once

#include <string>

#include "assets/frame_mesh.h"
#include "assets/model_frame.h"
#include "assets/model_root.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx_math.h"

struct IDirectXFileData;

class AnimatedModel {
 public:
  AnimatedModel();
  // path = ResolveResourcePath(fileName); the device is kept without a reference.
  AnimatedModel(std::string fileName, IDirect3DDevice8* device);
  // The game keeps its models for the whole run; DestroyDeviceResources
  // frees what a model holds. The destructor frees what is left.
  virtual ~AnimatedModel();
  AnimatedModel(const AnimatedModel&) = delete;
  AnimatedModel& operator=(const AnimatedModel&) = delete;

  // Drawing and the ray test.
  // Places, updates and draws every root.
  virtual HRESULT Render();
  virtual HRESULT DrawSubtree(ModelFrame* frame, DWORD* faceCount);
  // Reads one Mesh object into a new FrameMesh of the parent frame.
  virtual HRESULT ReadMesh(IDirectXFileData* data, DWORD options, IDirect3DDevice8* device, ModelFrame* parent);

  // Places and updates every root; draws the roots whose root frame is
  // visible, and of them only the meshes of visible frames.
  HRESULT RenderVisibleFrames();
  // Places every root and updates those whose root frame is visible.
  HRESULT UpdateMatrices();
  HRESULT UpdateFrameMatrices(ModelFrame* frame, const D3DXMATRIX* parent);
  HRESULT DrawVisibleSubtree(ModelFrame* frame, DWORD* faceCount);
  HRESULT DrawSubtreeVisibleChildren(ModelFrame* frame, DWORD* faceCount);
  HRESULT DrawFrameMesh(FrameMesh* mesh);
  // Tests a ray given in the mesh's own coordinates; sets hit when it meets
  // the mesh within stepLength * stepCount. An origin 25 units or more from
  // the mesh's origin is not tested and leaves hit as it was.
  void IntersectRay(ID3DXMesh* mesh, D3DXVECTOR3 origin, D3DXVECTOR3 direction, float stepLength, int stepCount);
  // Lookups along the first-child-else-sibling path of each root.
  D3DXMATRIX* FindFrameMatrix(const char* name);
  const D3DXVECTOR3* FindFrameBounds(const char* name, float* radius);
  const float* FindFrameRadius(const char* name);

  // Loading.
  HRESULT Load();
  HRESULT ReadDataObject(IDirectXFileData* data, ModelRoot* root, DWORD options, IDirect3DDevice8* device,
                         ModelFrame* parent);
  HRESULT ReadAnimationSet(IDirectXFileData* data, ModelRoot* root, DWORD options, IDirect3DDevice8* device,
                           ModelFrame* parent);
  HRESULT ReadAnimation(IDirectXFileData* data, ModelRoot* root, DWORD options, IDirect3DDevice8* device,
                        ModelFrame* parent);
  HRESULT BuildBlendedMesh(FrameMesh* mesh);
  HRESULT BindBones(ModelFrame* frame, ModelRoot* root);
  static HRESULT ComputeBounds(ModelRoot* root);
  HRESULT DeleteSelectedRoot();
  void DestroyDeviceResources();
  HRESULT ReleaseVolatileResources();

  // The animation clock (ticks of 1/4800 second).
  HRESULT AdvanceAnimation(float elapsedSeconds);
  HRESULT SetAnimationTime(float ticks);
  HRESULT ResetAnimationTime();
  HRESULT ClearAnimationTime();
  HRESULT EvaluateAhead(float elapsedSeconds);

  int hit = 0;
  std::string path;
  D3DXMATRIX translation;  // copied into every root frame's post matrix
  D3DXMATRIX rotation;     // copied into every root frame's local matrix
  ModelRoot* selectedRoot = nullptr;
  ModelRoot* roots = nullptr;  // owned list, newest first
  IDirect3DDevice8* device = nullptr;
  D3DXMATRIX* boneMatrices = nullptr;  // 16-byte aligned; only software skinning would fill it
  DWORD boneCapacity = 0;
  SkinningMethod skinningMethod = kSkinNonIndexed;
  D3DCAPS8 caps{};
  // The game's own animation state for this model; the model never touches it.
  int playing = 0;
  BYTE finished = 0;
  float time = 0;

 private:
  HRESULT ReadFrame(IDirectXFileData* data, ModelRoot* root, DWORD options, IDirect3DDevice8* device,
                    ModelFrame* parent);
  HRESULT ReadAnimationKey(IDirectXFileData* data, ModelFrame* frame);
  HRESULT ReadMaterials(FrameMesh* mesh, ID3DXBuffer* materialBuffer);
  HRESULT PlaceRoots();
  void EvaluateRoots(float ticks);

  DWORD framesRead_ = 0;  // Frame objects of the load in progress
};

// The frame of the model's selected root with that name; null when the
// model has no selected root (its load failed) or no frame bears the name.
ModelFrame* FindFrame(AnimatedModel* model, const char* name);
