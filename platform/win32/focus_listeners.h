// Tells the layer's focus listeners (the mixer) that a window gained or lost focus.
#pragma once

namespace platform {
void NotifyFocusChanged(bool focused);
}
