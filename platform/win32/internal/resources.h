// The program's resources (icons and accelerator tables), read from the resource script built into it.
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
// BMP in the script's folder, built into the program with it) and
// accelerator tables (id -> entries).
struct ResourceScript {
  std::map<int, std::string> icons;
  std::map<int, std::vector<AcceleratorEntry>> accelerators;
};

// The script's file name in the folder "resources", which is also its name
// among the program's RT_RCDATA resources.
constexpr const char* kResourceScriptName = "korvash.rc";

// Reads the subset of the Windows resource-script language the program
// uses: "// comments", `<id> ICON "<file>"` and `<id> ACCELERATORS BEGIN
// <key>, <command>, VIRTKEY[, ALT][, CONTROL][, SHIFT] ... END`, where a key
// is a quoted letter or digit, a number or VK_F1 to VK_F12. On a statement
// it cannot read it returns false and says which line in *error.
bool ParseResourceScript(const std::string& text, ResourceScript* script, std::string* error);

// The program's parsed script, read once from its resources. A program
// built without it has an empty one; one that cannot be read gives an empty
// one and a line on standard error.
const ResourceScript& ProgramResources();

// The picture of an icon that LoadIconA returned; null for anything else.
SDL_Surface* IconSurface(HICON icon);

}  // namespace platform
