// Fuzzes the WAV header reader, both on bytes and through the WAV stream reading a file to its end.
#include "services/sound/sound_streams.h"
#include "tests/support/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WavFormat format;
  if (!ParseWavHeader(data, size, &format)) return 0;
  if (size < kWavHeaderBytes) __builtin_trap();

  // Headers the reader accepts go on through the stream, from a file.
  EnterFuzzScratchFolder();
  if (!WriteFuzzFile("music.wav", data, size)) return 0;
  YWavStream stream;
  if (!stream.Open("music.wav")) return 0;
  int channels = 0, bits = 0, rate = 0;
  stream.GetFormat(&channels, &bits, &rate);
  if (!IsPlayablePcmFormat(channels, bits, rate)) __builtin_trap();
  const int block = channels * bits / 8;
  uint8_t buffer[1000];
  for (int pass = 0; pass < 2; ++pass) {
    for (int r; (r = stream.Read(buffer, 999)) > 0;)
      if (r % block != 0) __builtin_trap();  // whole frames only
    if (!stream.Rewind()) __builtin_trap();
  }
  return 0;
}
