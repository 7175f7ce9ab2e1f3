// ANSI text through the platform's MultiByteToWideChar, and the buffer form of localized text decoding.
#include "services/ansi_text.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/text.h"
#include "services/code_page_text.h"
#include "services/utf8_text.h"
#include "services/ylog.h"

int ConvertAnsiToUtf8(char* destination, int destinationSize, const char* source, int length) {
  if (!source) return 0;
  const int units = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, source, length, nullptr, 0);
  if (units <= 0) return 0;
  std::vector<WCHAR> wide(static_cast<size_t>(units));
  if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, source, length, wide.data(), units) != units) return 0;
  int produced = 0;
  for (WCHAR unit : wide) {
    const int bytes = Utf8EncodedLength(unit);
    if (destination) {
      // The whole character must fit, not only its first byte.
      if (produced + bytes > destinationSize) break;
      Utf8Encode(destination + produced, unit);
    }
    produced += bytes;
  }
  return produced;
}

bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

uint16_t AnsiCharToUnicode(char character) {
  const char text[2] = {character, 0};
  WCHAR units[4] = {};
  const int count = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, units, 4);
  LogPrintf("KB A2U %X %X res=%d\n", static_cast<unsigned>(static_cast<unsigned char>(character)),
            static_cast<unsigned>(units[0]), count);
  return count == 2 ? units[0] : static_cast<uint16_t>('?');
}

char* DecodeLocalizedText(char* text, bool freeSource) {
  if (!text) return nullptr;
  if (text[0] == '%' && freeSource) {
    std::memmove(text, text + 1, std::strlen(text));  // the terminator moves too
    return text;
  }
  const std::string decoded = DecodeLocalizedText(static_cast<const char*>(text));
  auto* result = static_cast<char*>(std::malloc(decoded.size() + 1));
  if (result) std::memcpy(result, decoded.c_str(), decoded.size() + 1);
  if (freeSource) std::free(text);
  return result;
}
