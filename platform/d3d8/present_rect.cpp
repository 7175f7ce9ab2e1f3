#include "platform/d3d8/internal/present_rect.h"

#include <algorithm>

namespace platform::d3d8 {

PresentRect ComputePresentRect(bool fullscreen, int backWidth, int backHeight, int drawableWidth, int drawableHeight) {
  PresentRect r{0, 0, drawableWidth, drawableHeight};
  if (!fullscreen || backWidth <= 0 || backHeight <= 0) return r;
  const long long wide = static_cast<long long>(drawableWidth) * backHeight;
  const long long tall = static_cast<long long>(drawableHeight) * backWidth;
  if (wide > tall) {
    r.width = static_cast<int>(static_cast<long long>(drawableHeight) * backWidth / backHeight);
    r.x = (drawableWidth - r.width) / 2;
  } else if (wide < tall) {
    r.height = static_cast<int>(static_cast<long long>(drawableWidth) * backHeight / backWidth);
    r.y = (drawableHeight - r.height) / 2;
  }
  return r;
}

PresentRect ClipToArea(const RECT* rect, int width, int height) {
  if (!rect) return {0, 0, width, height};
  const LONG left = std::max<LONG>(rect->left, 0), top = std::max<LONG>(rect->top, 0);
  const LONG right = std::min<LONG>(rect->right, width), bottom = std::min<LONG>(rect->bottom, height);
  if (left >= right || top >= bottom) return {0, 0, 0, 0};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
}

}  // namespace platform::d3d8
