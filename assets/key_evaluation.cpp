// Evaluation of one animation frame's keys into its target's local matrix.
#include <cmath>
#include <vector>

#include "assets/model_frame.h"

namespace {

// Where a time falls within one key array.
struct KeySpan {
  DWORD k1 = 0;
  DWORD k2 = 0;
  float fraction = 0;
  bool later = false;  // a key later than the looped time was found
};

// The array loops on its last key's time: u = time mod last time. k2 is the
// first key later than u and k1 the one before it (both 0 when none is
// later, or when u lies before the first key).
template <class Key>
KeySpan Locate(const std::vector<Key>& keys, float time) {
  KeySpan span;
  const DWORD lastTime = keys.back().time;
  if (lastTime == 0) return span;
  const float u = static_cast<float>(std::fmod(static_cast<double>(time), static_cast<double>(lastTime)));
  const DWORD n = static_cast<DWORD>(keys.size());
  DWORD k2 = 0;
  while (k2 < n && !(static_cast<float>(keys[k2].time) > u)) ++k2;
  if (k2 == n) return span;
  span.later = true;
  span.k2 = k2;
  span.k1 = k2 > 0 ? k2 - 1 : 0;
  const float t1 = static_cast<float>(keys[span.k1].time);
  const float t2 = static_cast<float>(keys[span.k2].time);
  span.fraction = (t2 - t1 == 0) ? 0.0f : (u - t1) / (t2 - t1);
  return span;
}

}  // namespace

void ModelFrame::ApplyKeys(float time) {
  if (!target) return;

  if (!matrixKeys.empty()) {
    const KeySpan s = Locate(matrixKeys, time);
    target->localMatrix = matrixKeys[s.fraction > 0.5f ? s.k2 : s.k1].matrix;
    return;
  }

  D3DXMATRIX m, step;
  D3DXMatrixIdentity(&m);
  bool changed = false;

  if (!scaleKeys.empty()) {
    const KeySpan s = Locate(scaleKeys, time);
    if (s.later) scaleKeyIndex = s.k2;
    D3DXVECTOR3 v;
    D3DXVec3Lerp(&v, &scaleKeys[s.k1].value, &scaleKeys[s.k2].value, s.fraction);
    D3DXMatrixMultiply(&m, &m, D3DXMatrixScaling(&step, v.x, v.y, v.z));
    changed = true;
  }

  if (!rotationKeys.empty()) {
    const KeySpan s = Locate(rotationKeys, time);
    const long n = static_cast<long>(rotationKeys.size());
    long prev = static_cast<long>(s.k1) - 1;
    if (prev < 0) prev += n;
    long next = static_cast<long>(s.k2) + 1;
    if (next >= n) next -= n;
    D3DXQUATERNION a, b, c, q;
    D3DXQuaternionSquadSetup(&a, &b, &c, &rotationKeys[prev].rotation, &rotationKeys[s.k1].rotation,
                             &rotationKeys[s.k2].rotation, &rotationKeys[next].rotation);
    D3DXQuaternionSquad(&q, &rotationKeys[s.k1].rotation, &a, &b, &c, s.fraction);
    // The file's rotations turn the other way round from D3DX's.
    q.w = -q.w;
    D3DXMatrixMultiply(&m, &m, D3DXMatrixRotationQuaternion(&step, &q));
    changed = true;
  }

  if (!positionKeys.empty()) {
    const KeySpan s = Locate(positionKeys, time);
    D3DXVECTOR3 v;
    D3DXVec3Lerp(&v, &positionKeys[s.k1].value, &positionKeys[s.k2].value, s.fraction);
    D3DXMatrixMultiply(&m, &m, D3DXMatrixTranslation(&step, v.x, v.y, v.z));
    changed = true;
  } else {
    D3DXMatrixTranslation(&step, target->fileMatrix._41, target->fileMatrix._42, target->fileMatrix._43);
    D3DXMatrixMultiply(&m, &m, &step);
  }

  if (changed) target->localMatrix = m;
}
