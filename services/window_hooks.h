// The window record's message-hook lists: five process-wide lists of callbacks ordered by priority.
#pragma once

#include "platform/win32/win_types.h"

// A hook returns 0 when it has handled the message (its *result is then the
// answer) or non-zero to pass the message on.
using HookCallback = int (*)(HWND window, UINT message, WPARAM first, LPARAM second, LRESULT* result);

struct HookNode {
  HookCallback callback;
  int priority;
  HookNode* next;
};

// Inserts a hook into list 1 to 5: list 4 keeps descending priorities, the
// others ascending; a new hook goes after older ones of equal priority. A
// null callback or another list number adds nothing.
void AddHook(int list, int priority, HookCallback callback);
// Deletes the list's first node with that callback.
void RemoveHook(int list, HookCallback callback);
void AddHook3(int priority, HookCallback callback);
void RemoveHook3(HookCallback callback);
void AddHook4(int priority, HookCallback callback);
void RemoveHook4(HookCallback callback);
void AddHook5(int priority, HookCallback callback);
void RemoveHook5(HookCallback callback);

// The first node of list 1 to 5, or null.
HookNode* FirstHook(int list);
// Calls the list's hooks in order until one handles the message; true then,
// with its result. A hook may remove itself while it is called.
bool CallHooks(int list, HWND window, UINT message, WPARAM first, LPARAM second, LRESULT* result);
