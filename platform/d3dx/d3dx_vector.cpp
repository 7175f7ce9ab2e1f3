// D3DX 3-vector functions.
#include "platform/d3dx/d3dx_math.h"

#include <cmath>

FLOAT D3DXVec3LengthSq(const D3DXVECTOR3* pV) { return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z; }

FLOAT D3DXVec3Length(const D3DXVECTOR3* pV) { return std::sqrt(D3DXVec3LengthSq(pV)); }

FLOAT D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  const D3DXVECTOR3 r(pV1->y * pV2->z - pV1->z * pV2->y, pV1->z * pV2->x - pV1->x * pV2->z,
                      pV1->x * pV2->y - pV1->y * pV2->x);
  *pOut = r;
  return pOut;
}

D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2, FLOAT s) {
  const D3DXVECTOR3 r(pV1->x + s * (pV2->x - pV1->x), pV1->y + s * (pV2->y - pV1->y), pV1->z + s * (pV2->z - pV1->z));
  *pOut = r;
  return pOut;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  // The length is taken in double so that tiny but non-zero vectors still
  // normalise; only an exact zero vector (or one whose length is not finite)
  // gives the zero vector.
  const double x = pV->x, y = pV->y, z = pV->z;
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length == 0.0 || !std::isfinite(length)) {
    *pOut = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return pOut;
  }
  *pOut = D3DXVECTOR3(static_cast<FLOAT>(x / length), static_cast<FLOAT>(y / length), static_cast<FLOAT>(z / length));
  return pOut;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  const D3DXVECTOR3 v = *pV;
  const D3DXMATRIX& m = *pM;
  const FLOAT x = v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41;
  const FLOAT y = v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42;
  const FLOAT z = v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43;
  const FLOAT w = v.x * m._14 + v.y * m._24 + v.z * m._34 + m._44;
  *pOut = D3DXVECTOR3(x / w, y / w, z / w);
  return pOut;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  const D3DXVECTOR3 v = *pV;
  const D3DXMATRIX& m = *pM;
  *pOut = D3DXVECTOR3(v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
                      v.x * m._13 + v.y * m._23 + v.z * m._33);
  return pOut;
}
