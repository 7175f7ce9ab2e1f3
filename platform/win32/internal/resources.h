// The program's resources (icons and accelerator tables), read from the resource script in its "resources" folder.
#pragma once

#include "platform/internal_only.h"

#include <map>
#include <string>
#include <vector>

#include "platform/win32/win_types.h"

struct SDL_Surface;

namespace platform {

// One line of an accelerator table: a virtual key with its modifiers, and
// the command that WM_COMMAND carries.
struct AcceleratorEntry {
  WORD key = 0;
  WORD command = 0;
  bool alt = false;
  bool control = false;
  bool shift = false;
};

// What a resource script declares: icons (id -> picture file name, a 32-bit
// BMP in the same folder) and accelerator tables (id -> entries).
struct ResourceScript {
  std::map<int, std::string> icons;
  std::map<int, std::vector<AcceleratorEntry>> accelerators;
};

// The script's name inside the resources folder.
constexpr const char* kResourceScriptName = "korvash.rc";

// Reads the subset of the Windows resource-script language the program
// uses: "// comments", `<id> ICON "<file>"` and `<id> ACCELERATORS BEGIN
// <key>, <command>, VIRTKEY[, ALT][, CONTROL][, SHIFT] ... END`, where a key
// is a quoted letter or digit, a number or VK_F1 to VK_F12. On a statement
// it cannot read it returns false and says which line in *error.
bool ParseResourceScript(const std::string& text, ResourceScript* script, std::string* error);

// The folder "resources" that holds the script: beside the program, or in
// one of the five folders above it (so a program in a build tree finds the
// repository's folder); "" when there is none.
std::string ResourceFolder();

// The program's parsed script, read once. Missing or unreadable: empty,
// with one line on standard error.
const ResourceScript& ProgramResources();

// The picture of an icon that LoadIconA returned; null for anything else.
SDL_Surface* IconSurface(HICON icon);

}  // namespace platform
