// The animation clock of an animated model's roots and the evaluation of their animation frames.
#include "assets/animated_model.h"

namespace {

// The clock starts over once it has run past 1e15 ticks.
constexpr float kClockWrap = 1e15f;
constexpr float kTicksPerSecond = 4800.0f;

float Wrapped(float ticks) { return ticks > kClockWrap ? 0.0f : ticks; }

void EvaluateAt(ModelRoot* root, float ticks) {
  for (ModelFrame* f = root->animationFrames; f; f = f->nextAnimation) f->ApplyKeys(ticks);
}

}  // namespace

void AnimatedModel::EvaluateRoots(float ticks) {
  for (ModelRoot* r = roots; r; r = r->next) {
    r->time = Wrapped(ticks);
    EvaluateAt(r, r->time);
  }
}

HRESULT AnimatedModel::AdvanceAnimation(float elapsedSeconds) {
  for (ModelRoot* r = roots; r; r = r->next) {
    r->time = Wrapped(elapsedSeconds * kTicksPerSecond + r->time);
    EvaluateAt(r, r->time);
  }
  return S_OK;
}

HRESULT AnimatedModel::SetAnimationTime(float ticks) {
  EvaluateRoots(ticks);
  return S_OK;
}

HRESULT AnimatedModel::ResetAnimationTime() {
  for (ModelRoot* r = roots; r; r = r->next) r->time = 0;
  return S_OK;
}

HRESULT AnimatedModel::ClearAnimationTime() { return ResetAnimationTime(); }

HRESULT AnimatedModel::EvaluateAhead(float elapsedSeconds) {
  for (ModelRoot* r = roots; r; r = r->next) {
    r->time = Wrapped(r->time);
    EvaluateAt(r, r->time + elapsedSeconds * kTicksPerSecond);
  }
  return S_OK;
}
