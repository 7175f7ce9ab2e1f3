// A stand-in for the game in tests of the player's waits: a small window named "Korvash" that shows a new colour
// every few milliseconds until a file "quit" appears in the working folder; it then says so and ends with code 3.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "stand-in: no X display\n");
    return 1;
  }
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 48, 0, 0, 0);
  XStoreName(display, window, "Korvash");
  XMapWindow(display, window);
  // An odd step runs through every 24-bit colour before one comes again: each picture differs from the one before.
  for (unsigned long colour = 0; access("quit", F_OK) != 0; colour = (colour + 0x010203) & 0xFFFFFF) {
    XSetWindowBackground(display, window, colour);
    XClearWindow(display, window);
    XSync(display, False);
    usleep(5000);
  }
  std::fprintf(stderr, "stand-in: told to quit\n");
  XCloseDisplay(display);
  return 3;
}
