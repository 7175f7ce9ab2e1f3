// Keeps the focus listeners of window_bridge.h and tells them of focus changes.
#include "platform/win32/internal/focus_listeners.h"

#include <vector>

#include "platform/win32/internal/window_bridge.h"

namespace platform {
namespace {
std::vector<FocusListener>& Listeners() {
  static std::vector<FocusListener> listeners;
  return listeners;
}
}  // namespace

void AddFocusListener(FocusListener listener) {
  if (listener) Listeners().push_back(listener);
}

void NotifyFocusChanged(bool focused) {
  for (FocusListener listener : Listeners()) listener(focused);
}

}  // namespace platform
