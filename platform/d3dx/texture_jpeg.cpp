// JPEG reading through libjpeg-turbo: baseline and progressive, grey, YCbCr or RGB.
#include <cstdio>  // jpeglib.h needs size_t and FILE first

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>

#include "platform/d3dx/internal/texture_decode.h"

namespace platform::d3dx {
namespace {

constexpr int kMaxScans = 500;  // progressive files with more are damaged or hostile
constexpr long kMaxMemory = 512L << 20;

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
  bool cutShort = false;
};

[[noreturn]] void OnError(j_common_ptr info) { longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

// Warnings are not printed; the ones that mean missing data refuse the file.
void OnMessage(j_common_ptr info, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  if (level < 0 && (err->base.msg_code == JWRN_JPEG_EOF || err->base.msg_code == JWRN_HIT_MARKER)) err->cutShort = true;
}

void OnProgress(j_common_ptr info) {
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (d->is_decompressor && d->input_scan_number > kMaxScans) OnError(info);
}

// What a decode needs across the error jump: kept in memory the jump does not touch.
struct JpegDecode {
  jpeg_decompress_struct info{};
  ErrorManager err{};
  jpeg_progress_mgr progress{};
  DecodedLevel level{};
  int channels = 0;
};

bool Run(JpegDecode* d, const uint8_t* data, size_t size, UINT maxSide) {
  if (setjmp(d->err.jump)) return false;
  jpeg_create_decompress(&d->info);
  d->info.mem->max_memory_to_use = kMaxMemory;
  d->progress.progress_monitor = OnProgress;
  d->info.progress = &d->progress;
  jpeg_mem_src(&d->info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&d->info, TRUE) != JPEG_HEADER_OK) return false;
  const JDIMENSION width = d->info.image_width, height = d->info.image_height;
  if (width < 1 || height < 1 || width > maxSide || height > maxSide) return false;
  if (d->info.jpeg_color_space != JCS_GRAYSCALE && d->info.jpeg_color_space != JCS_YCbCr &&
      d->info.jpeg_color_space != JCS_RGB)
    return false;
  d->channels = d->info.jpeg_color_space == JCS_GRAYSCALE ? 1 : 3;
  d->info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&d->info);
  if (d->info.output_components != 4 || d->info.output_width != width || d->info.output_height != height) return false;
  d->level.width = width;
  d->level.height = height;
  d->level.bgra.resize(static_cast<size_t>(width) * height * 4);
  while (d->info.output_scanline < height) {
    JSAMPROW row = &d->level.bgra[static_cast<size_t>(d->info.output_scanline) * width * 4];
    if (jpeg_read_scanlines(&d->info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(&d->info);
  return !d->err.cutShort;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, UINT maxSide, DecodedPicture* out) {
  if (size < 3 || data[0] != 0xff || data[1] != 0xd8 || data[2] != 0xff) return false;
  if (size > 0x7fffffff) return false;
  JpegDecode d;
  d.info.err = jpeg_std_error(&d.err.base);
  d.err.base.error_exit = OnError;
  d.err.base.emit_message = OnMessage;
  const bool ok = Run(&d, data, size, maxSide);
  jpeg_destroy_decompress(&d.info);
  if (!ok) return false;
  SetSingleLevel(std::move(d.level), d.channels, D3DXIFF_JPG, out);
  return true;
}

}  // namespace platform::d3dx
