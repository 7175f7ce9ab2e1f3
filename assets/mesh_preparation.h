// Steps shared by the static mesh and the mesh list: bounds of a loaded mesh and its drawable, material-sorted form.
#pragma once

#include "platform/d3dx/mesh_api.h"

// Box and sphere over the mesh's vertices; the sphere's failure (or that of
// reaching the vertices) is returned.
HRESULT ComputeMeshBounds(ID3DXMesh* mesh, D3DXVECTOR3* boxMin, D3DXVECTOR3* boxMax, D3DXVECTOR3* centre,
                          float* radius);

// Makes the loaded system-memory mesh drawable: cloned to position, normal
// and one texture coordinate pair when it has another format (nothing is
// computed), optimised in place twice (compaction and attribute sort, then
// also vertex-cache order) from its loaded adjacency, and cloned into the
// managed pool with its index width. *systemMesh may be replaced by its
// clone; *drawable receives the managed mesh.
HRESULT PrepareDrawableMesh(ID3DXMesh** systemMesh, ID3DXBuffer* adjacency, ID3DXMesh** drawable);
