// Window pixels from the X server, PNG output, the game's pictures and their comparison with the screen.
#include "tests/game/play/screen.h"

#include <X11/Xutil.h>

#include <cmath>
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace game_play {
namespace {

// Does nothing and returns, so Xlib goes on after an error instead of ending the program, and the
// failing call reports its failure to its caller.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Keeps the handler it replaces; the destructor puts that one back, so nested instances restore
// their handlers in reverse order.
XErrorsIgnored::XErrorsIgnored() : previous_(XSetErrorHandler(IgnoreXError)) {}
XErrorsIgnored::~XErrorsIgnored() { XSetErrorHandler(previous_); }

// Takes the window's size from its attributes, fetches the whole window in one request and repacks
// it as three bytes a pixel; on any failure the returned Image has width 0, which SavePng refuses.
Image Capture(Display* display, Window window) {
  Image image;
  // Both requests wait for the server's answer, so an error they meet comes while this lives.
  const XErrorsIgnored ignored;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return image;
  XImage* x = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (x == nullptr) return image;
  image.width = attributes.width;
  image.height = attributes.height;
  // Rows are packed with no padding: a 200 by 20 window gives 12000 bytes.
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  // The usual 24-bit visual, four bytes a pixel with blue first, is read directly: a look at the screen then
  // costs the machine little, and leaves it to the game.
  if (x->bits_per_pixel == 32 && x->byte_order == LSBFirst && x->red_mask == 0xFF0000 && x->green_mask == 0xFF00 &&
      x->blue_mask == 0xFF) {
    for (int row = 0; row < image.height; ++row) {
      // Server rows are bytes_per_line apart, which may exceed width times 4, so each row's start
      // is computed from it.
      const auto* in = reinterpret_cast<const uint8_t*>(x->data + static_cast<size_t>(row) * x->bytes_per_line);
      uint8_t* out = &image.rgb[static_cast<size_t>(row) * image.width * 3];
      for (int col = 0; col < image.width; ++col, in += 4, out += 3) {
        // With LSBFirst and red in 0xFF0000, pixel 0x00112233 is stored as 33 22 11 00, giving 11
        // 22 33 here.
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    }
    XDestroyImage(x);
    return image;
  }
  // Other visuals go one XGetPixel call per pixel, taking red, green and blue from bits 16 to 23,
  // 8 to 15 and 0 to 7 of the value.
  for (int row = 0; row < image.height; ++row) {
    for (int col = 0; col < image.width; ++col) {
      const unsigned long p = XGetPixel(x, col, row);
      uint8_t* out = &image.rgb[(static_cast<size_t>(row) * image.width + col) * 3];
      out[0] = static_cast<uint8_t>((p >> 16) & 0xFF);
      out[1] = static_cast<uint8_t>((p >> 8) & 0xFF);
      out[2] = static_cast<uint8_t>(p & 0xFF);
    }
  }
  XDestroyImage(x);
  return image;
}

bool SavePng(const Image& image, const std::string& path) {
  // Width 0 is what Capture returns on failure; nothing is written then. The stride is width times
  // 3 because rows are packed.
  if (image.width == 0) return false;
  return stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3) != 0;
}

Picture LoadPicture(const std::string& path) {
  Picture picture;
  int channels = 0;
  // Asking for 4 channels gives every pixel an alpha, 255 for files without one; only TGA and BMP
  // are compiled in, so other files fail here.
  stbi_uc* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
  // Returns a fresh Picture so that width is 0 after a failed load, which Difference reads as no
  // picture.
  if (data == nullptr) return Picture{};
  picture.rgba.assign(data, data + static_cast<size_t>(picture.width) * picture.height * 4);
  stbi_image_free(data);
  return picture;
}

double Difference(const Image& screen, int x, int y, int width, int height, const Picture& picture) {
  if (picture.width == 0 || width <= 0 || height <= 0) return 255.0;
  double total = 0.0;
  long counted = 0;
  // Each screen pixel covers a block of texels: a 12-wide picture over 6 pixels gives stepX 2, so
  // pixel 1 covers texels 2 and 3; over 12 pixels stepX is 0.5 and the max keeps one texel a
  // pixel.
  const double stepX = static_cast<double>(picture.width) / width;
  const double stepY = static_cast<double>(picture.height) / height;
  for (int j = 0; j < height; ++j) {
    const int sy = y + j;
    // Off-screen parts of the rectangle are skipped, so only what lies on the screen is compared.
    if (sy < 0 || sy >= screen.height) continue;
    const int y0 = static_cast<int>(j * stepY), y1 = std::max(y0 + 1, static_cast<int>((j + 1) * stepY));
    for (int i = 0; i < width; ++i) {
      const int sx = x + i;
      if (sx < 0 || sx >= screen.width) continue;
      // The picture's texels under this screen pixel, averaged with their alpha.
      const int x0 = static_cast<int>(i * stepX), x1 = std::max(x0 + 1, static_cast<int>((i + 1) * stepX));
      double r = 0, g = 0, b = 0, a = 0;
      int n = 0;
      for (int py = y0; py < y1 && py < picture.height; ++py)
        for (int px = x0; px < x1 && px < picture.width; ++px) {
          const uint8_t* p = picture.At(px, py);
          const double alpha = p[3] / 255.0;
          r += p[0] * alpha;
          g += p[1] * alpha;
          b += p[2] * alpha;
          a += alpha;
          ++n;
        }
      // Drops pixels whose texels average under 0.8 opacity; this also keeps a above zero for the
      // divisions below.
      if (n == 0 || a / n < 0.8) continue;
      const uint8_t* s = screen.At(sx, sy);
      total += std::abs(s[0] - r / a) + std::abs(s[1] - g / a) + std::abs(s[2] - b / a);
      counted += 3;
    }
  }
  // A rectangle with nothing counted, off screen or transparent, scores as the worst match.
  return counted == 0 ? 255.0 : total / static_cast<double>(counted);
}

double Difference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return 255.0;
  double total = 0.0;
  // The bytes are promoted to int before subtracting, so a negative difference keeps its size
  // under abs.
  for (size_t i = 0; i < a.rgb.size(); ++i) total += std::abs(a.rgb[i] - b.rgb[i]);
  return total / static_cast<double>(a.rgb.size());
}

}  // namespace game_play
