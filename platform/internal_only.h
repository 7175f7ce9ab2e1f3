// Included first by every header under a platform/*/internal/ folder: only the layer itself and its tests see them.
#pragma once

#ifndef KORVASH_PLATFORM_INTERNALS
#error "This header is internal to the platform layer; include the module's API header instead."
#endif
