// The resource script built into the program: parsing it, and loading the icons it names.
#include "platform/win32/internal/resources.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "platform/win32/diagnostics.h"
#include "platform/win32/module_resources.h"

namespace platform {
namespace {

struct Token {
  enum Kind { Word, Number, Text, Comma } kind;
  std::string text;
  long value = 0;
};

// Splits one line into tokens; false on a character that belongs to none.
bool Tokenize(const std::string& line, std::vector<Token>* tokens) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      break;
    } else if (c == ',') {
      tokens->push_back({Token::Comma, ",", 0});
      ++i;
    } else if (c == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) return false;
      tokens->push_back({Token::Text, line.substr(i + 1, end - i - 1), 0});
      i = end + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t end = i;
      while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
      if (end - i > 5) return false;
      tokens->push_back(
          {Token::Number, line.substr(i, end - i), std::strtol(line.substr(i, end - i).c_str(), nullptr, 10)});
      i = end;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t end = i;
      while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) ++end;
      tokens->push_back({Token::Word, line.substr(i, end - i), 0});
      i = end;
    } else {
      return false;
    }
  }
  return true;
}

// The key of an accelerator entry: a quoted letter or digit, a number, or VK_F1..VK_F12.
bool ParseKey(const Token& t, WORD* key) {
  if (t.kind == Token::Text && t.text.size() == 1 && std::isalnum(static_cast<unsigned char>(t.text[0]))) {
    *key = static_cast<WORD>(std::toupper(static_cast<unsigned char>(t.text[0])));
    return true;
  }
  if (t.kind == Token::Number && t.value > 0 && t.value <= 0xFF) {
    *key = static_cast<WORD>(t.value);
    return true;
  }
  if (t.kind == Token::Word && t.text.size() >= 4 && t.text.compare(0, 4, "VK_F") == 0) {
    const int n = std::atoi(t.text.c_str() + 4);
    if (n >= 1 && n <= 12 && t.text == "VK_F" + std::to_string(n)) {
      *key = static_cast<WORD>(0x70 + n - 1);
      return true;
    }
  }
  return false;
}

bool ParseEntry(const std::vector<Token>& t, AcceleratorEntry* entry) {
  // key , command , VIRTKEY [, flag]...
  if (t.size() < 5 || t[1].kind != Token::Comma || t[2].kind != Token::Number || t[3].kind != Token::Comma)
    return false;
  if (!ParseKey(t[0], &entry->key) || t[2].value <= 0 || t[2].value > 0xFFFF) return false;
  entry->command = static_cast<WORD>(t[2].value);
  bool virtualKey = false;
  for (size_t i = 4; i < t.size(); i += 2) {
    if (t[i].kind != Token::Word) return false;
    if (i + 1 < t.size() && t[i + 1].kind != Token::Comma) return false;
    if (i + 1 == t.size() - 1) return false;  // a trailing comma
    if (t[i].text == "VIRTKEY")
      virtualKey = true;
    else if (t[i].text == "ALT")
      entry->alt = true;
    else if (t[i].text == "CONTROL")
      entry->control = true;
    else if (t[i].text == "SHIFT")
      entry->shift = true;
    else
      return false;
  }
  return virtualKey;
}

struct IconRecord {
  SDL_Surface* surface;
};

std::map<int, std::unique_ptr<IconRecord>>& LoadedIcons() {
  static std::map<int, std::unique_ptr<IconRecord>> icons;
  return icons;
}

// The bytes of a file the program holds among its resources (RT_RCDATA, by its file name); false when it holds none.
bool ResourceFile(const std::string& name, const void** data, size_t* size) {
  const HRSRC found = FindResourceA(nullptr, name.c_str(), RT_RCDATA);
  if (found == nullptr) return false;
  *data = LockResource(LoadResource(nullptr, found));
  *size = SizeofResource(nullptr, found);
  return true;
}

}  // namespace

bool ParseResourceScript(const std::string& text, ResourceScript* script, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  int table = -1;  // the accelerator table being read
  bool inBlock = false;
  auto fail = [&](const char* what) {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    std::vector<Token> t;
    if (!Tokenize(line, &t)) return fail("unreadable characters");
    if (t.empty()) continue;
    if (table >= 0 && !inBlock) {
      if (t.size() != 1 || t[0].kind != Token::Word || t[0].text != "BEGIN") return fail("BEGIN expected");
      inBlock = true;
      script->accelerators[table];
      continue;
    }
    if (inBlock) {
      if (t.size() == 1 && t[0].kind == Token::Word && t[0].text == "END") {
        inBlock = false;
        table = -1;
        continue;
      }
      AcceleratorEntry entry;
      if (!ParseEntry(t, &entry))
        return fail("accelerator entry expected: key, command, VIRTKEY[, ALT, CONTROL, SHIFT]");
      script->accelerators[table].push_back(entry);
      continue;
    }
    if (t.size() >= 2 && t[0].kind == Token::Number && t[1].kind == Token::Word) {
      const int id = static_cast<int>(t[0].value);
      if (t[1].text == "ICON" && t.size() == 3 && t[2].kind == Token::Text) {
        const std::string& file = t[2].text;
        if (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
            file[0] == '.')
          return fail("an icon is a file name in the resources folder");
        script->icons[id] = file;
        continue;
      }
      if (t[1].text == "ACCELERATORS" && t.size() == 2) {
        table = id;
        continue;
      }
    }
    return fail("ICON or ACCELERATORS statement expected");
  }
  if (table >= 0) return fail("accelerator table without END");
  return true;
}

const ResourceScript& ProgramResources() {
  static const ResourceScript script = [] {
    ResourceScript parsed;
    const void* data = nullptr;
    size_t size = 0;
    // A program built without resources has none, as on Windows.
    if (!ResourceFile(kResourceScriptName, &data, &size)) return parsed;
    std::string error;
    const std::string text = size ? std::string(static_cast<const char*>(data), size) : std::string();
    if (!ParseResourceScript(text, &parsed, &error)) {
      DiagWarning("win32", "resources: %s: %s", kResourceScriptName, error.c_str());
      return ResourceScript{};
    }
    return parsed;
  }();
  return script;
}

SDL_Surface* IconSurface(HICON icon) {
  if (icon == nullptr) return nullptr;
  for (const auto& [id, record] : LoadedIcons())
    if (reinterpret_cast<HICON>(record.get()) == icon) return record->surface;
  return nullptr;
}

}  // namespace platform

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  const uintptr_t id = reinterpret_cast<uintptr_t>(name);
  if (id == 0 || id > 0xFFFF) return nullptr;  // icons are known by number only
  auto& loaded = platform::LoadedIcons();
  const auto found = loaded.find(static_cast<int>(id));
  if (found != loaded.end()) return reinterpret_cast<HICON>(found->second.get());
  const auto& icons = platform::ProgramResources().icons;
  const auto entry = icons.find(static_cast<int>(id));
  if (entry == icons.end()) return nullptr;
  const void* data = nullptr;
  size_t size = 0;
  if (!platform::ResourceFile(entry->second, &data, &size)) {
    platform::DiagWarning("win32", "resources: icon %s: not in the program", entry->second.c_str());
    return nullptr;
  }
  SDL_Surface* surface = SDL_LoadBMP_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
  if (surface == nullptr) {
    platform::DiagWarning("win32", "resources: icon %s: %s", entry->second.c_str(), SDL_GetError());
    return nullptr;
  }
  auto record = std::make_unique<platform::IconRecord>(platform::IconRecord{surface});
  const HICON handle = reinterpret_cast<HICON>(record.get());
  loaded[static_cast<int>(id)] = std::move(record);
  return handle;
}
