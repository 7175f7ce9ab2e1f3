/*
 * Maps the back buffer onto the window's drawable: in fullscreen it fits the back buffer's aspect
 * inside the drawable with centred bars, FromRect turns a Win32 RECT into an origin and a size,
 * and CropToBackBuffer trims a source rectangle to the back buffer while moving the destination
 * edges by the same scale.
 */
#include "platform/d3d8/internal/present_rect.h"

#include <algorithm>
#include <cmath>

namespace platform::d3d8 {

PresentRect ComputePresentRect(bool fullscreen, int backWidth, int backHeight, int drawableWidth, int drawableHeight) {
  PresentRect r{0, 0, drawableWidth, drawableHeight};
  // Windowed mode, or a back buffer with no width or height, keeps the whole drawable.
  if (!fullscreen || backWidth <= 0 || backHeight <= 0) return r;
  // The aspects are compared by cross-multiplying in 64 bits, with no division. A 640x480 back
  // buffer in a 1920x1080 drawable gives 921600 > 691200, so the width becomes 1080*640/480 = 1440
  // and x = 240. Equal aspects keep the whole drawable.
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

PresentRect FromRect(const RECT& rect) {
  // Each value is clamped to plus or minus 2^28; the sizes are subtracted in 64 bits first, so
  // right - left cannot overflow.
  const auto clamp = [](long long v) { return static_cast<int>(std::clamp<long long>(v, -(1 << 28), 1 << 28)); };
  return {clamp(rect.left), clamp(rect.top), clamp(static_cast<long long>(rect.right) - rect.left),
          clamp(static_cast<long long>(rect.bottom) - rect.top)};
}

PresentCopy CropToBackBuffer(const PresentRect& source, const PresentRect& dest, int backWidth, int backHeight) {
  const PresentCopy none{{0, 0, 0, 0}, {0, 0, 0, 0}};
  // Any empty rectangle, or a crop or placement that leaves nothing, yields two zero rectangles.
  if (source.width <= 0 || source.height <= 0 || dest.width <= 0 || dest.height <= 0) return none;
  const long long left = std::max(source.x, 0), top = std::max(source.y, 0);
  const long long right = std::min<long long>(static_cast<long long>(source.x) + source.width, backWidth);
  const long long bottom = std::min<long long>(static_cast<long long>(source.y) + source.height, backHeight);
  if (left >= right || top >= bottom) return none;
  // A source edge at s lands at dest + (s - source) * scale, rounded to the
  // nearest pixel edge.
  const auto place = [](long long s, int sourceStart, int sourceSize, int destStart, int destSize) {
    return static_cast<long long>(destStart) +
           std::llround(static_cast<double>(s - sourceStart) * destSize / sourceSize);
  };
  // Source {-10,0,100,50} to dest {0,0,200,100} on an 80x50 back buffer crops to {0,0,80,50} and
  // lands at {20,0,160,100}.
  const long long toLeft = place(left, source.x, source.width, dest.x, dest.width);
  const long long toRight = place(right, source.x, source.width, dest.x, dest.width);
  const long long toTop = place(top, source.y, source.height, dest.y, dest.height);
  const long long toBottom = place(bottom, source.y, source.height, dest.y, dest.height);
  if (toLeft >= toRight || toTop >= toBottom) return none;
  return {
      {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top)},
      {static_cast<int>(toLeft), static_cast<int>(toTop), static_cast<int>(toRight - toLeft),
       static_cast<int>(toBottom - toTop)}};
}

}  // namespace platform::d3d8
