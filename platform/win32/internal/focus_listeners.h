// Tells the layer's focus listeners (the mixer) that a window gained or lost focus.
#pragma once

#include "platform/internal_only.h"

namespace platform {
void NotifyFocusChanged(bool focused);
}
