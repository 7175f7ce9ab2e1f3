// PNG reading through libpng, after a walk of the chunk lengths against the file's size.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/d3dx/internal/texture_decode.h"

namespace platform::d3dx {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;  // text, profiles and the like

uint32_t ReadBig32(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Every chunk, up to IEND, lies inside the file: a length cannot claim more.
bool ChunksFit(const uint8_t* data, size_t size) {
  uint64_t at = sizeof kSignature;
  for (;;) {
    if (size - at < 12) return false;
    const uint64_t length = ReadBig32(data + at);
    if (length > 0x7fffffff || length + 12 > size - at) return false;
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
    at += length + 12;
  }
}

struct Source {
  const uint8_t* data;
  size_t size, at;
};

// What a decode needs across libpng's error jump: kept in memory the jump does not touch.
struct PngDecode {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Source source{};
  std::vector<png_bytep> rows;
  DecodedLevel level{};
  int channels = 0;
};

void ReadChunkBytes(png_structp png, png_bytep out, size_t n) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (n > source->size - source->at) png_error(png, "file cut short");
  std::memcpy(out, source->data + source->at, n);
  source->at += n;
}

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// The libpng calls; an error anywhere jumps back here and fails the decode.
bool Run(PngDecode* d, UINT maxSide) {
  if (setjmp(png_jmpbuf(d->png))) return false;
  png_set_read_fn(d->png, &d->source, ReadChunkBytes);
  png_set_user_limits(d->png, maxSide, maxSide);
  png_set_chunk_malloc_max(d->png, kMaxChunkBytes);
  png_read_info(d->png, d->info);
  const png_uint_32 width = png_get_image_width(d->png, d->info), height = png_get_image_height(d->png, d->info);
  if (width < 1 || height < 1 || width > maxSide || height > maxSide) return false;
  const int colorType = png_get_color_type(d->png, d->info);
  const bool transparency = png_get_valid(d->png, d->info, PNG_INFO_tRNS) != 0;
  const bool grey = (colorType & PNG_COLOR_MASK_COLOR) == 0;
  d->channels = (grey ? 1 : 3) + ((colorType & PNG_COLOR_MASK_ALPHA) || transparency ? 1 : 0);
  // To 8-bit B, G, R, A: 16-bit samples keep their high byte.
  png_set_expand(d->png);
  png_set_strip_16(d->png);
  if (grey) png_set_gray_to_rgb(d->png);
  png_set_bgr(d->png);
  png_set_filler(d->png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(d->png);
  png_read_update_info(d->png, d->info);
  if (png_get_rowbytes(d->png, d->info) != static_cast<size_t>(width) * 4) return false;
  d->level.width = width;
  d->level.height = height;
  d->level.bgra.resize(static_cast<size_t>(width) * height * 4);
  d->rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) d->rows[y] = &d->level.bgra[static_cast<size_t>(y) * width * 4];
  png_read_image(d->png, d->rows.data());
  png_read_end(d->png, nullptr);
  return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out) {
  if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) return false;
  if (!ChunksFit(data, size)) return false;
  PngDecode d;
  d.source = {data, size, 0};
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!d.png) return false;
  d.info = png_create_info_struct(d.png);
  const bool ok = d.info && Run(&d, maxSide);
  png_destroy_read_struct(&d.png, d.info ? &d.info : nullptr, nullptr);
  if (!ok) return false;
  SetSingleLevel(std::move(d.level), d.channels, D3DXIFF_PNG, out);
  return true;
}

}  // namespace platform::d3dx
