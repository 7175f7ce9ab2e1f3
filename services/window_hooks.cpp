// The five message-hook lists and the walk through one of them.
#include "services/window_hooks.h"

namespace {

HookNode* g_lists[5] = {};
HookNode* g_current = nullptr;  // the hook being called

HookNode** ListHead(int list) { return list >= 1 && list <= 5 ? &g_lists[list - 1] : nullptr; }

}  // namespace

void AddHook(int list, int priority, HookCallback callback) {
  HookNode** link = ListHead(list);
  if (!link || !callback) return;
  const bool descending = list == 4;
  while (*link && (descending ? (*link)->priority >= priority : (*link)->priority <= priority)) link = &(*link)->next;
  *link = new HookNode{callback, priority, *link};
}

void RemoveHook(int list, HookCallback callback) {
  HookNode** link = ListHead(list);
  if (!link) return;
  for (; *link; link = &(*link)->next) {
    if ((*link)->callback != callback) continue;
    HookNode* node = *link;
    if (g_current == node) g_current = node->next;
    *link = node->next;
    delete node;
    return;
  }
}

void AddHook3(int priority, HookCallback callback) { AddHook(3, priority, callback); }
void RemoveHook3(HookCallback callback) { RemoveHook(3, callback); }
void AddHook4(int priority, HookCallback callback) { AddHook(4, priority, callback); }
void RemoveHook4(HookCallback callback) { RemoveHook(4, callback); }
void AddHook5(int priority, HookCallback callback) { AddHook(5, priority, callback); }
void RemoveHook5(HookCallback callback) { RemoveHook(5, callback); }

HookNode* FirstHook(int list) {
  HookNode** head = ListHead(list);
  return head ? *head : nullptr;
}

bool CallHooks(int list, HWND window, UINT message, WPARAM first, LPARAM second, LRESULT* result) {
  HookNode** head = ListHead(list);
  if (!head) return false;
  HookNode* saved = g_current;
  g_current = *head;
  bool handled = false;
  while (g_current) {
    HookNode* node = g_current;
    // Step on first, so a hook that removes itself leaves a valid pointer.
    g_current = node->next;
    if (node->callback(window, message, first, second, result) == 0) {
      handled = true;
      break;
    }
  }
  g_current = saved;
  return handled;
}
