// Reference counting for the tests' stand-in Direct3D objects.
#pragma once

#include "platform/win32/win_types.h"

namespace test_support {

// A stand-in object counted as the real ones are: created with one
// reference and deleted when the last one goes; tests read `references` to
// see what the code under test still holds. No other interface is offered.
template <typename Interface>
class Counted : public Interface {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override {
    const ULONG left = --references;
    if (left == 0) delete this;
    return left;
  }

  ULONG references = 1;
};

}  // namespace test_support
