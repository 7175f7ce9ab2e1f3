// The multimedia file functions: chunks made and found in files and memory, padding, the I/O buffer protocol.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win32/multimedia_io.h"
#include "tests/framework/sound/sound_test_support.h"

namespace sound_test {
namespace {

using MmioTest = SoundTest;

TEST_F(MmioTest, ChunksWrittenToAFileAreFoundAgain) {
  char name[] = "Chunks.riff";
  HMMIO file = mmioOpenA(name, nullptr, MMIO_ALLOCBUF | MMIO_READWRITE | MMIO_CREATE);
  ASSERT_NE(file, nullptr);
  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('T', 'E', 'S', 'T');
  ASSERT_EQ(mmioCreateChunk(file, &riff, MMIO_CREATERIFF), MMSYSERR_NOERROR);
  MMCKINFO odd{};
  odd.ckid = mmioFOURCC('o', 'd', 'd', ' ');
  ASSERT_EQ(mmioCreateChunk(file, &odd, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(mmioWrite(file, "abc", 3), 3);
  // Ascending after 3 bytes records cksize 3 and adds a pad byte, so the next chunk starts at an
  // even offset.
  ASSERT_EQ(mmioAscend(file, &odd, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(odd.cksize, 3u);
  MMCKINFO even{};
  even.ckid = mmioFOURCC('e', 'v', 'e', 'n');
  ASSERT_EQ(mmioCreateChunk(file, &even, 0), MMSYSERR_NOERROR);
  // Written through the I/O buffer.
  MMIOINFO info{};
  // Writing through the buffer works like this: copy the state out, store at pchNext, set
  // MMIO_DIRTY to mark bytes that must be written, then give the advanced pointer back with
  // mmioSetInfo.
  ASSERT_EQ(mmioGetInfo(file, &info, 0), MMSYSERR_NOERROR);
  for (char c : {'w', 'x', 'y', 'z'}) *info.pchNext++ = c;
  info.dwFlags |= MMIO_DIRTY;
  ASSERT_EQ(mmioSetInfo(file, &info, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(mmioAscend(file, &even, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(mmioAscend(file, &riff, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);

  // "RIFF" size = form type 4 + (8 + 3 + pad) + (8 + 4).
  const std::vector<uint8_t> bytes = ReadFile("Chunks.riff");
  // 36 = 12-byte RIFF header + (8 + 3 + 1 pad) + (8 + 4). The RIFF size excludes its first 8
  // bytes: 36 − 8 = 28.
  ASSERT_EQ(bytes.size(), 36u);
  uint32_t riffSize = 0;
  std::memcpy(&riffSize, &bytes[4], 4);
  EXPECT_EQ(riffSize, 28u);
  // Offset 23 = 12 (RIFF header) + 8 (odd's header) + 3 data bytes.
  EXPECT_EQ(bytes[23], 0);  // the pad byte after "abc"

  char upper[] = "CHUNKS.RIFF";  // the layer's case-insensitive path mapping
  file = mmioOpenA(upper, nullptr, MMIO_ALLOCBUF | MMIO_READ);
  ASSERT_NE(file, nullptr);
  MMCKINFO form{};
  form.fccType = mmioFOURCC('T', 'E', 'S', 'T');
  ASSERT_EQ(mmioDescend(file, &form, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
  MMCKINFO wanted{};
  wanted.ckid = mmioFOURCC('e', 'v', 'e', 'n');
  ASSERT_EQ(mmioDescend(file, &wanted, &form, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(wanted.cksize, 4u);
  // The data starts at 32: the odd chunk ends at 24 after its pad byte, and even's 8-byte header
  // follows.
  EXPECT_EQ(wanted.dwDataOffset, 32u);
  char data[4];
  EXPECT_EQ(mmioRead(file, data, 4), 4);
  EXPECT_EQ(std::string(data, 4), "wxyz");
  // Seeking back to 12, just past the form type, makes the search scan every chunk of the form
  // before it reports that none matches.
  ASSERT_EQ(mmioSeek(file, 12, SEEK_SET), 12);
  MMCKINFO missing{};
  missing.ckid = mmioFOURCC('n', 'o', 'n', 'e');
  EXPECT_EQ(mmioDescend(file, &missing, &form, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  mmioClose(file, 0);

  char absent[] = "absent.riff";
  MMIOINFO error{};
  // When the open fails, the reason is left in wErrorRet of the caller's MMIOINFO.
  EXPECT_EQ(mmioOpenA(absent, &error, MMIO_READ), nullptr);
  EXPECT_EQ(error.wErrorRet, MMIOERR_FILENOTFOUND);
}

TEST_F(MmioTest, AdvancingThroughAFileReadsItInBufferFuls) {
  std::vector<uint8_t> content(20000);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7);
  WriteFile("big.bin", content);
  char name[] = "big.bin";
  MMIOINFO open{};
  // A 4096-byte buffer means 20000 bytes take five fills: four of 4096 bytes and one of 3616.
  open.cchBuffer = 4096;
  HMMIO file = mmioOpenA(name, &open, MMIO_ALLOCBUF | MMIO_READ);
  ASSERT_NE(file, nullptr);
  MMIOINFO info{};
  ASSERT_EQ(mmioGetInfo(file, &info, 0), MMSYSERR_NOERROR);
  std::vector<uint8_t> read;
  for (;;) {
    // When pchNext reaches pchEndRead, mmioAdvance refills the buffer; if the buffer is still
    // empty after the advance, the file has ended.
    if (info.pchNext == info.pchEndRead) {
      ASSERT_EQ(mmioAdvance(file, &info, MMIO_READ), MMSYSERR_NOERROR);
      if (info.pchNext == info.pchEndRead) break;  // the end
      EXPECT_LE(info.pchEndRead - info.pchNext, 4096);
    }
    read.push_back(static_cast<uint8_t>(*info.pchNext++));
  }
  EXPECT_EQ(read, content);
  // mmioSetInfo gives the consumed position back, so the SEEK_CUR query then reports all 20000
  // bytes.
  mmioSetInfo(file, &info, 0);
  EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 20000);
  mmioClose(file, 0);
}

TEST_F(MmioTest, MemoryFileIsReadInPlaceAndCannotGrow) {
  WAVEFORMATEX f = Format(1, 8, 8000);
  std::vector<uint8_t> wave = WaveBytes(f, {1, 2, 3});
  MMIOINFO info{};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<char*>(wave.data());
  info.cchBuffer = static_cast<LONG>(wave.size());
  HMMIO file = mmioOpenA(nullptr, &info, MMIO_READWRITE);
  ASSERT_NE(file, nullptr);
  MMCKINFO riff{};
  // With flags 0, the descent enters whichever chunk comes first, here the RIFF.
  ASSERT_EQ(mmioDescend(file, &riff, nullptr, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(riff.ckid, FOURCC_RIFF);
  EXPECT_EQ(riff.fccType, mmioFOURCC('W', 'A', 'V', 'E'));
  MMCKINFO data{};
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  ASSERT_EQ(mmioDescend(file, &data, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(data.cksize, 3u);
  ASSERT_EQ(mmioWrite(file, "\x09", 1), 1);
  EXPECT_EQ(wave[data.dwDataOffset], 9);  // written in place
  EXPECT_EQ(mmioSeek(file, 0, SEEK_END), static_cast<LONG>(wave.size()));
  // At the end of the memory, a write returns -1, because a memory file cannot grow; a seek past
  // the end fails the same way.
  EXPECT_EQ(mmioWrite(file, "x", 1), -1);
  EXPECT_EQ(mmioSeek(file, 1, SEEK_END), -1);
  mmioClose(file, 0);
}

}  // namespace
}  // namespace sound_test
