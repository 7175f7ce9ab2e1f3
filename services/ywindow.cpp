// The application-window record and the process-wide pointer to it.
#include "services/ywindow.h"

#include <cstring>

namespace {

YWindow* g_current = nullptr;

}  // namespace

YWindow::YWindow() {
  std::strcpy(caption, "Just a simple QUARN window :-)");
  g_current = this;
}

YWindow::~YWindow() {
  if (g_current == this) g_current = nullptr;
}

YWindow* YWindow::Current() { return g_current; }

int YWindow::Create(int /*showCommand*/) { return 0; }
