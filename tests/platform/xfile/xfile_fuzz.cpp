// libFuzzer target of the .x reader: parse any bytes and walk whatever parses.
#include <cstddef>
#include <cstdint>

#include "tests/platform/xfile/xfile_fixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IDirectXFileEnumObject* e = nullptr;
  if (SUCCEEDED(xfile_test::Parse(xfile_test::Bytes(data, data + size), &e))) {
    xfile_test::Dump(e);
    e->Release();
  }
  return 0;
}
