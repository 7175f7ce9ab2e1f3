// The whole game in this process on the real layer: start-up to the first intro slide, then a busy mid-game frame
// (targets up, the gun firing with its flashes and bullets, smoke, the aircraft, the HUD) at 640 x 499 in a window
// and at 1280 x 1024 fullscreen: milliseconds, CPU milliseconds of the game's thread and OpenGL calls per frame,
// the slowest of the ride's first frames (where a first use of some state would stall), and the peak resident
// memory.
//
// The game's clock is a fake performance counter moved on by 1/30 s per frame, so every run plays the same game
// however fast the machine draws. Run from the repository root (bench/run.sh does), with the generated data in
// data/ or in the folder KORVASH_DATA_DIR names. With KORVASH_BENCH_SHOTS naming a folder, the frames presented at
// five points of the ride and a firing frame at each size are kept there as PNG files, for comparing two builds.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/frame_timer.h"
#include "game/game_app.h"
#include "game/game_world.h"
#include "game/machine_gun.h"
#include "platform/d3d8/test_support.h"
#include "platform/win32/clock.h"
#include "platform/win32/cursor.h"
#include "platform/win32/window.h"
#include "platform/win32/winmain.h"
#include "services/ini_settings.h"
#include "tools/datalook/png_writer.h"

namespace {

constexpr LONGLONG kFrameStep = 1000000000 / 30;  // counter ticks (ns) per frame

platform::ClockHook gameClock;
GameApp* app = nullptr;
double startUpSeconds = 0.0;
// The ride's first 100 frames: the slowest, and the game thread's CPU time in all of them (GL code built on
// first use is built on this thread, so a machine busy with other work changes this figure little).
double worstEarlyRideFrameMs = 0.0;
double earlyRideCpuMs = 0.0;
bool ready = false;

double ThreadCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Handles waiting window messages, then draws one frame 1/30 s of game time later.
void Frame() {
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  gameClock.counter += kFrameStep;
  gameClock.milliseconds += 33;
  app->RenderAndPresent();
}

// Where KORVASH_BENCH_SHOTS asks for screenshots; empty for none.
std::string ShotFolder() {
  const char* folder = std::getenv("KORVASH_BENCH_SHOTS");
  return folder != nullptr ? folder : "";
}

// Keeps the frame presented last as <folder>/<name>.png.
void Shot(const char* name) {
  const std::string folder = ShotFolder();
  if (folder.empty()) return;
  const int width = static_cast<int>(app->backBufferDesc.Width), height = static_cast<int>(app->backBufferDesc.Height);
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const DWORD pixel = platform::test::ReadPresentedPixel(x, y);
      uint8_t* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      out[0] = static_cast<uint8_t>(pixel >> 16);
      out[1] = static_cast<uint8_t>(pixel >> 8);
      out[2] = static_cast<uint8_t>(pixel);
    }
  if (!datalook::WritePng(folder + "/" + name + ".png", width, height, rgb))
    std::fprintf(stderr, "cannot write %s/%s.png\n", folder.c_str(), name);
}

// One frame, presented with a copy kept, saved under the name.
void ShotFrame(const char* name) {
  platform::test::KeepPresentedFrames(true);
  Frame();
  Shot(name);
  platform::test::KeepPresentedFrames(false);
}

bool SetUpGame() {
  const char* data = std::getenv("KORVASH_DATA_DIR");
  if (chdir(data != nullptr ? data : "data") != 0) {
    std::fprintf(stderr, "no data folder (run from the repository root or set KORVASH_DATA_DIR)\n");
    return false;
  }
  // Frames as fast as they can be drawn, not at the display's rate (unless asked).
  setenv("PLATFORM_FRAME_LIMIT", "off", 0);
  if (!platform::StartVideo()) return false;
  platform::SetClockHook(&gameClock);
  IniSetFile("./korvash.ini");

  // Start-up as the program runs it: window, device, loading picture, world;
  // then frames until the first slide has been drawn.
  const auto begin = std::chrono::steady_clock::now();
  app = new GameApp();
  if (FAILED(app->CreateWindowAndDevice(reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000))))) return false;
  ShowCursor(FALSE);
  while (!(app->started && app->slideshowActive && app->slideIndex == 0)) Frame();
  startUpSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

  // Through the slides (9 s of game time), then a game started as the menu starts one.
  while (app->slideshowActive || !app->started) Frame();
  GameWorld* world = GameWorld::Instance();
  world->Reset(app->appTime);
  world->overlay = 0;
  world->menu.visible = 0;
  world->scene->stopped = false;
  // 40 s into the game the train is out in the open, targets are up and throwing.
  const bool shots = !ShotFolder().empty();
  for (int i = 0; i < 40 * 30; ++i) {
    const auto frameBegin = std::chrono::steady_clock::now();
    const double cpuBegin = ThreadCpuSeconds();
    if (shots && i % (8 * 30) == 8 * 30 - 1) {
      const std::string name = "ride_" + std::to_string((i + 1) / 30) + "s";
      ShotFrame(name.c_str());
    } else {
      Frame();
    }
    if (i < 100) {
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameBegin).count();
      if (ms > worstEarlyRideFrameMs) worstEarlyRideFrameMs = ms;
      earlyRideCpuMs += (ThreadCpuSeconds() - cpuBegin) * 1000.0;
    }
  }
  return true;
}

// Keeps the trigger down: bursts, gun flashes, bullets and hits in every measured frame.
void Firing() {
  MachineGun* gun = MachineGun::Instance();
  gun->trigger = 1;
  gun->fireRequest = 1;
}

void MeasureFrames(benchmark::State& state) {
  if (!ready) {
    state.SkipWithError("the game did not start");
    return;
  }
  // The benchmark library calls this more than once (a trial run first); the
  // shot is taken on the first call, after the same frames in every run.
  static int shotWidth = 0;
  if (!ShotFolder().empty() && shotWidth != static_cast<int>(app->backBufferDesc.Width)) {
    shotWidth = static_cast<int>(app->backBufferDesc.Width);
    Firing();
    const std::string name =
        "firing_" + std::to_string(app->backBufferDesc.Width) + "x" + std::to_string(app->backBufferDesc.Height);
    ShotFrame(name.c_str());
  }
  platform::test::CountGlCalls(true);
  const std::uint64_t calls = platform::test::GlCallCount();
  const double cpu = ThreadCpuSeconds();
  for (auto _ : state) {
    Firing();
    Frame();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["game_and_layer_cpu_ms"] = (ThreadCpuSeconds() - cpu) * 1000.0 / frames;
  state.counters["gl_calls"] = static_cast<double>(platform::test::GlCallCount() - calls) / frames;
  state.counters["width"] = app->backBufferDesc.Width;
  state.counters["height"] = app->backBufferDesc.Height;
  const Scene* scene = GameWorld::Instance()->scene;
  state.counters["targets_score"] = scene != nullptr ? scene->score : -1;
  platform::test::CountGlCalls(false);
}

void BM_StartUpToFirstSlide(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(startUpSeconds);
  state.counters["seconds"] = startUpSeconds;
  state.counters["worst_of_first_100_ride_frames_ms"] = worstEarlyRideFrameMs;
  state.counters["cpu_of_first_100_ride_frames_ms"] = earlyRideCpuMs;
}

void BM_GameFrame_640x499(benchmark::State& state) { MeasureFrames(state); }

void BM_GameFrame_1280x1024(benchmark::State& state) {
  if (ready && app->isWindowed) {
    // Fullscreen in the 1280 x 1024 32-bit mode: a back buffer of that size.
    AdapterRecord& adapter = app->adapters[app->currentAdapter];
    DeviceRecord& device = adapter.devices[adapter.currentDevice];
    for (UINT i = 0; i < device.modeCount; ++i)
      if (device.modes[i].width == 1280 && device.modes[i].height == 1024 && device.modes[i].format == D3DFMT_X8R8G8B8)
        device.currentMode = i;
    app->SwitchFullscreen();
    // As the game's F5 does: the cursor is held at the new client's centre,
    // so the aim stays ahead instead of jumping by the window's old place.
    app->RecenterCursor();
    for (int i = 0; i < 10; ++i) Frame();
  }
  MeasureFrames(state);
}

void BM_PeakResidentMemory(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.001);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ready = SetUpGame();
  benchmark::RegisterBenchmark("StartUpToFirstSlide", BM_StartUpToFirstSlide)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("GameFrame/640x499", BM_GameFrame_640x499)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(3.0);
  benchmark::RegisterBenchmark("GameFrame/1280x1024", BM_GameFrame_1280x1024)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(3.0);
  benchmark::RegisterBenchmark("PeakResidentMemory/afterPlay", BM_PeakResidentMemory)->Iterations(1)->UseManualTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The process ends here: the game is never torn down, as at the end of a program run.
  std::fflush(stdout);
  std::_Exit(0);
}
