// D3DX quaternion operators and quaternion functions.
#include "platform/d3dx/d3dx_math.h"

#include <algorithm>
#include <cmath>

namespace {

FLOAT Dot4(const D3DXQUATERNION& a, const D3DXQUATERNION& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

FLOAT Length4(const D3DXQUATERNION& q) { return std::sqrt(Dot4(q, q)); }

// a then b, as D3DXQuaternionMultiply(a, b).
D3DXQUATERNION Then(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
  D3DXQUATERNION r;
  D3DXQuaternionMultiply(&r, &a, &b);
  return r;
}

D3DXQUATERNION Inverse(const D3DXQUATERNION& q) {
  D3DXQUATERNION r;
  D3DXQuaternionInverse(&r, &q);
  return r;
}

D3DXQUATERNION Ln(const D3DXQUATERNION& q) {
  D3DXQUATERNION r;
  D3DXQuaternionLn(&r, &q);
  return r;
}

D3DXQUATERNION Exp(const D3DXQUATERNION& q) {
  D3DXQUATERNION r;
  D3DXQuaternionExp(&r, &q);
  return r;
}

D3DXQUATERNION Slerp(const D3DXQUATERNION& a, const D3DXQUATERNION& b, FLOAT t) {
  D3DXQUATERNION r;
  D3DXQuaternionSlerp(&r, &a, &b, t);
  return r;
}

// The control point of q between its neighbours prev and next:
// q * exp(-(ln(q^-1 next) + ln(q^-1 prev)) / 4), every product taken in the
// one convention of D3DXQuaternionMultiply.
D3DXQUATERNION InnerPoint(const D3DXQUATERNION& prev, const D3DXQUATERNION& q, const D3DXQUATERNION& next) {
  const D3DXQUATERNION inv = Inverse(q);
  const D3DXQUATERNION sum = Ln(Then(inv, next)) + Ln(Then(inv, prev));
  return Then(q, Exp(sum * -0.25f));
}

}  // namespace

D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) {
  D3DXQuaternionMultiply(this, this, &q);
  return *this;
}

D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const { return Then(*this, q); }

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2) {
  // Hamilton product b * a with a = pQ1, b = pQ2.
  const D3DXQUATERNION a = *pQ1, b = *pQ2;
  *pOut = D3DXQUATERNION(b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
                         b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z);
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  const D3DXQUATERNION q = *pQ;
  const FLOAT norm = Dot4(q, q);
  if (norm == 0.0f) {
    *pOut = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
    return pOut;
  }
  const FLOAT inv = 1.0f / norm;
  *pOut = D3DXQUATERNION(-q.x * inv, -q.y * inv, -q.z * inv, q.w * inv);
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, FLOAT angle) {
  D3DXVECTOR3 axis;
  D3DXVec3Normalize(&axis, pV);
  const FLOAT s = std::sin(angle * 0.5f);
  *pOut = D3DXQUATERNION(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionLn(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  const D3DXQUATERNION q = *pQ;
  const FLOAT vLength = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  // theta from both parts keeps the angle accurate near 0 and near pi.
  const FLOAT theta = std::atan2(vLength, q.w);
  const FLOAT scale = vLength > 0.0f ? theta / vLength : 1.0f;
  *pOut = D3DXQUATERNION(q.x * scale, q.y * scale, q.z * scale, 0.0f);
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionExp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  const D3DXQUATERNION q = *pQ;
  const FLOAT theta = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  const FLOAT scale = theta > 0.0f ? std::sin(theta) / theta : 1.0f;
  *pOut = D3DXQUATERNION(q.x * scale, q.y * scale, q.z * scale, std::cos(theta));
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2,
                                    FLOAT t) {
  const D3DXQUATERNION a = *pQ1;
  D3DXQUATERNION b = *pQ2;
  FLOAT cosine = Dot4(a, b);
  if (cosine < 0.0f) {
    b = -b;
    cosine = -cosine;
  }
  FLOAT wa = 1.0f - t;
  FLOAT wb = t;
  if (1.0f - cosine >= 1e-3f) {
    const FLOAT theta = std::acos(std::min(cosine, 1.0f));
    const FLOAT sine = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sine;
    wb = std::sin(t * theta) / sine;
  }
  *pOut = a * wa + b * wb;
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionSquad(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pA,
                                    const D3DXQUATERNION* pB, const D3DXQUATERNION* pC, FLOAT t) {
  const D3DXQUATERNION outer = Slerp(*pQ1, *pC, t);
  const D3DXQUATERNION inner = Slerp(*pA, *pB, t);
  *pOut = Slerp(outer, inner, 2.0f * t * (1.0f - t));
  return pOut;
}

void D3DXQuaternionSquadSetup(D3DXQUATERNION* pAOut, D3DXQUATERNION* pBOut, D3DXQUATERNION* pCOut,
                              const D3DXQUATERNION* pQ0, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2,
                              const D3DXQUATERNION* pQ3) {
  // Copies first: the outputs may be the same objects as the inputs.
  const D3DXQUATERNION q1 = *pQ1;
  D3DXQUATERNION q0 = *pQ0, q2 = *pQ2, q3 = *pQ3;
  if (Length4(q0 + q1) < Length4(q0 - q1)) q0 = -q0;
  if (Length4(q1 + q2) < Length4(q1 - q2)) q2 = -q2;
  if (Length4(q2 + q3) < Length4(q2 - q3)) q3 = -q3;

  const D3DXQUATERNION a = InnerPoint(q0, q1, q2);
  const D3DXQUATERNION b = InnerPoint(q1, q2, q3);
  *pAOut = a;
  *pBOut = b;
  *pCOut = q2;
}
