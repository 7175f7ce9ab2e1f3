// The application base class against a scripted Direct3D: enumeration, device lifecycle, frames, pausing, error boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/app_framework.h"
#include "framework/device_enumeration.h"
#include "framework/error_box_texts.h"
#include "framework/frame_timer.h"
#include "platform/win32/clock.h"
#include "platform/win32/cursor.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window.h"
#include "tests/support/fake_direct3d.h"

namespace {

// One message box captured by the fixture's hook in place of a real window: its text and its MB_
// type flags, which the tests check for the icon.
struct Box {
  std::string text;
  UINT type;
};

// An application that logs every hook and can be told to fail one.
class TestApp : public AppFramework {
 public:
  // The fixture passes the same log to this app and to the fake Direct3D, so hook calls and device
  // calls land in one list in the order they happened.
  explicit TestApp(std::vector<std::string>* log) : log_(log) {}

  // Used as a bit mask, not as a result: zero refuses nothing, and any shared bit refuses the
  // whole combination, so 0x40 refuses both 0x40 and 0x50.
  HRESULT failValidateFlags = 0;  // ValidateDevice refuses these behaviour flags
  // Results handed back by the Create, Restore and Update hooks, so a test can make exactly one
  // step of the lifecycle fail.
  HRESULT createResult = S_OK;
  HRESULT restoreResult = S_OK;
  HRESULT updateResult = S_OK;
  // Makes UpdateFrame tear the app down from inside the frame, as the handler of a closing exit
  // box would.
  bool tearDownDuringUpdate = false;
  // Counters that let frame tests tell whether a frame was skipped entirely, or updated but not
  // drawn.
  int draws = 0;
  int updates = 0;

  // Worked case: flags 0x50 with failValidateFlags 0x40 share bit 0x40 and get E_FAIL; flags 0x80
  // share nothing and pass.
  HRESULT ValidateDevice(D3DCAPS8*, DWORD flags, D3DFORMAT) override {
    return (failValidateFlags != 0 && (flags & static_cast<DWORD>(failValidateFlags)) != 0) ? E_FAIL : S_OK;
  }
  HRESULT InitOnce() override { return Log("InitOnce", S_OK); }
  HRESULT CreateDeviceResources() override { return Log("Create", createResult); }
  HRESULT RestoreDeviceResources() override { return Log("Restore", restoreResult); }
  // The counter rises before any teardown, so a frame that ends in teardown still counts as one
  // update.
  HRESULT UpdateFrame() override {
    ++updates;
    // An exit box sends WM_CLOSE, whose handler tears everything down.
    if (tearDownDuringUpdate) TearDown();
    return Log("Update", updateResult);
  }
  // A draw with no device would mean the framework drew after losing or releasing it, so it fails
  // the test rather than crashing later.
  HRESULT DrawFrame() override {
    ++draws;
    if (device == nullptr) ADD_FAILURE() << "DrawFrame without a device";
    return Log("Draw", S_OK);
  }
  HRESULT ReleaseVolatileResources() override { return Log("ReleaseVolatile", S_OK); }
  HRESULT DestroyDeviceResources() override { return Log("Destroy", S_OK); }
  HRESULT ShutdownOnce() override { return Log("Shutdown", S_OK); }

 private:
  // Records the hook's name and hands back the chosen result unchanged, so each hook is a single
  // line.
  HRESULT Log(const char* what, HRESULT hr) {
    log_->push_back(what);
    return hr;
  }
  std::vector<std::string>* log_;
};

// SetUp resets the process-wide pause counter and frame timer so no earlier test leaks into this
// one, and routes the clock and message boxes through hooks: time moves only through Advance, and
// boxes are collected instead of shown.
class AppFrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPauseCounterForTest();
    ResetFrameTimerForTest();
    platform::SetClockHook(&clock_);
    platform::SetMessageBoxHook([this](HWND, const char* text, const char*, UINT type) {
      boxes.push_back({text, type});
    });
    app.d3d = &d3d;
    app.wantDepthBuffer = TRUE;
    // The window's client size, 640 x 499, is what a windowed device's back buffer gets, as the
    // creation test expects.
    app.clientRect = {0, 0, 640, 499};
  }
  // The device is released here, before the fake Direct3D and the app are destroyed, and the hooks
  // are removed so no later test reaches this fixture's clock or box list.
  void TearDown() override {
    if (app.device != nullptr) {
      app.device->Release();
      app.device = nullptr;
    }
    platform::SetMessageBoxHook(nullptr);
    platform::SetClockHook(nullptr);
    ResetFrameTimerForTest();
  }

  // After enumeration StandardModes gives the eight-mode list the tests index into: four 16-bit
  // modes from 640 wide upward, then the same four sizes in 32 bits, 1280 x 1024 among them.
  void OneStandardAdapter() {
    FakeAdapter adapter;
    adapter.modes = StandardModes();
    d3d.adapters.push_back(adapter);
  }

  // The counter is in nanoseconds: Advance(20000000) shows up as a frameDelta of 0.02 s.
  void Advance(LONGLONG ns) { clock_.counter += ns; }

  // The mode the app starts in: the current mode of the current device of the current adapter,
  // read straight from the enumeration tables.
  const ModeRecord& StartMode() {
    const DeviceRecord& dev = app.adapters[app.currentAdapter].devices[app.adapters[app.currentAdapter].currentDevice];
    return dev.modes[dev.currentMode];
  }

  // Members are built in declaration order, so log must come before d3d and app, which both keep a
  // pointer to it.
  platform::ClockHook clock_;
  std::vector<std::string> log;
  std::vector<Box> boxes;
  FakeDirect3D d3d{&log};
  TestApp app{&log};
};

// ---- Enumeration ----

TEST_F(AppFrameworkTest, ModeOrderPutsHigherFormatsFirstThenSmallerSizes) {
  // expected is the sign CompareModes must return for a before b: negative puts a first, zero
  // keeps them equal.
  struct Case {
    D3DDISPLAYMODE a, b;
    int expected;
  };
  // R5G6B5 (23) sorts before X8R8G8B8 (22) because its format value is higher; within a format
  // width and then height decide, smaller first (800 x 768 after 800 x 600); refresh rate alone
  // gives 0.
  const Case cases[] = {
      {{640, 480, 0, D3DFMT_R5G6B5}, {640, 480, 0, D3DFMT_X8R8G8B8}, -1},
      {{1280, 1024, 0, D3DFMT_X8R8G8B8}, {640, 480, 0, D3DFMT_R5G6B5}, 1},
      {{800, 600, 0, D3DFMT_R5G6B5}, {1024, 768, 0, D3DFMT_R5G6B5}, -1},
      {{800, 768, 0, D3DFMT_R5G6B5}, {800, 600, 0, D3DFMT_R5G6B5}, 1},
      {{800, 600, 75, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_R5G6B5}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareModes(&c.a, &c.b), c.expected);
}

TEST_F(AppFrameworkTest, StartModeIsTheFirst16Bit1280x1024Mode) {
  OneStandardAdapter();
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  EXPECT_TRUE(app.isWindowed);
  EXPECT_EQ(StartMode().width, 1280u);
  EXPECT_EQ(StartMode().height, 1024u);
  EXPECT_EQ(StartMode().format, D3DFMT_R5G6B5);
  // 16-bit modes first, each set from small to large.
  const DeviceRecord& dev = app.adapters[0].devices[0];
  // Eight modes: indices 0 to 3 hold the 16-bit set and 4 to 7 the 32-bit set, each from 640 wide
  // upward.
  ASSERT_EQ(dev.modeCount, 8u);
  EXPECT_EQ(dev.modes[0].format, D3DFMT_R5G6B5);
  EXPECT_EQ(dev.modes[0].width, 640u);
  EXPECT_EQ(dev.modes[4].format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(dev.modes[4].width, 640u);
  EXPECT_TRUE(boxes.empty());
}

// With no 1280 x 1024 mode the start is record 0, which after sorting is 640 x 480 in R5G6B5, not
// the first mode the adapter listed.
TEST_F(AppFrameworkTest, WithoutA1280x1024ModeTheStartIsTheFirstRecord) {
  FakeAdapter adapter;
  adapter.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_R5G6B5}, {640, 480, 60, D3DFMT_R5G6B5}};
  d3d.adapters.push_back(adapter);
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  EXPECT_EQ(app.adapters[0].devices[0].currentMode, 0u);
  EXPECT_EQ(StartMode().width, 640u);
  EXPECT_EQ(StartMode().format, D3DFMT_R5G6B5);
}

// Only one of the five survives: the 320 x 240 and 640 x 350 modes are too small, and 800 x 600 at
// 60, 75 and 85 Hz collapses to a single record.
TEST_F(AppFrameworkTest, SmallModesAndRefreshDuplicatesAreDropped) {
  FakeAdapter adapter;
  adapter.modes = {{320, 240, 60, D3DFMT_X8R8G8B8},
                   {640, 350, 60, D3DFMT_X8R8G8B8},
                   {800, 600, 60, D3DFMT_X8R8G8B8},
                   {800, 600, 75, D3DFMT_X8R8G8B8},
                   {800, 600, 85, D3DFMT_X8R8G8B8}};
  d3d.adapters.push_back(adapter);
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  const DeviceRecord& dev = app.adapters[0].devices[0];
  ASSERT_EQ(dev.modeCount, 1u);
  EXPECT_EQ(dev.modes[0].width, 800u);
}

// 0x50 is pure device plus hardware vertex processing, 0x40 hardware alone, 0x80 mixed and 0x20
// software, as in the Direct3D create flags.
TEST_F(AppFrameworkTest, BehaviourFlagsAndDepthFormatFollowTheDevice) {
  struct Case {
    DWORD devCaps;
    HRESULT refused;
    DWORD expected;
  };
  // Refusing 0x40 in the third and fourth cases knocks out every hardware combination, so the
  // device falls back to mixed; with no hardware T&L it is software.
  const Case cases[] = {
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE, 0, 0x50},
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0, 0x40},
      // The game refuses hardware vertex processing and gets mixed.
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0x40, 0x80},
      {D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE, 0x40, 0x80},
      {0, 0x40, 0x20},
  };
  for (const Case& c : cases) {
    // Each case builds its own fake, app and log, so the fixture's single-adapter state plays no
    // part.
    std::vector<std::string> localLog;
    FakeDirect3D fake(&localLog);
    FakeAdapter adapter;
    adapter.modes = StandardModes();
    adapter.halDevCaps = c.devCaps;
    fake.adapters.push_back(adapter);
    TestApp local(&localLog);
    local.d3d = &fake;
    local.wantDepthBuffer = TRUE;
    local.failValidateFlags = c.refused;
    ASSERT_EQ(local.EnumerateDevices(), S_OK);
    const ModeRecord& mode = local.adapters[0].devices[0].modes[0];
    EXPECT_EQ(mode.behaviorFlags, c.expected) << "caps " << c.devCaps;
    EXPECT_EQ(mode.depthStencilFormat, D3DFMT_D16);
  }
  // Leaves the global activeApp on the fixture's app, which outlives every app built inside the
  // loop.
  activeApp = &app;
}

TEST_F(AppFrameworkTest, NoDepthFormatMeansNoModes) {
  OneStandardAdapter();
  // With no depth format left, no mode can get a depth buffer, so enumeration finds no usable
  // device at all.
  d3d.depthFormats.clear();
  EXPECT_EQ(app.EnumerateDevices(), AppErrorCode::NoUsableDevice);
}

// The hardware device lacks D3DCAPS2_CANRENDERWINDOWED, so the windowed start moves to the
// reference device, and one warning box says why and adds the note about the slow reference
// rasterizer.
TEST_F(AppFrameworkTest, ReferenceDeviceIsChosenWithAWarningWhenHardwareCannotWindow) {
  FakeAdapter adapter;
  adapter.modes = StandardModes();
  adapter.halCaps2 = 0;
  adapter.refUsable = true;
  d3d.adapters.push_back(adapter);
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  const AdapterRecord& a = app.adapters[0];
  // Two device records: the hardware one stays listed even though the reference one is current.
  EXPECT_EQ(a.deviceCount, 2u);
  EXPECT_EQ(a.devices[a.currentDevice].deviceType, D3DDEVTYPE_REF);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
  // rfind with position 0 is a prefix test: it returns 0 only when the text starts with that
  // string.
  EXPECT_EQ(boxes[0].text.rfind("Your Direct3D hardware accelerator cannot\nrender into a window.", 0), 0u);
  const std::string note = "but runs very slowly.";
  EXPECT_EQ(boxes[0].text.substr(boxes[0].text.size() - note.size()), note);
}

// A Direct3D object whose hardware device refuses some formats: as a
// device type, or for every depth buffer.
class PickyDirect3D : public FakeDirect3D {
 public:
  using FakeDirect3D::FakeDirect3D;
  // Display formats for which CheckDeviceType refuses the hardware device, and render-target
  // formats for which it refuses every depth buffer; the reference device is never refused.
  std::vector<D3DFORMAT> halTypeRefused;
  std::vector<D3DFORMAT> halDepthRefused;

  // Only a HAL query in a listed display format is refused; everything else is left to the base
  // fake.
  HRESULT CheckDeviceType(UINT a, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT back, BOOL windowed) override {
    if (type == D3DDEVTYPE_HAL && Has(halTypeRefused, display)) return D3DERR_NOTAVAILABLE;
    return FakeDirect3D::CheckDeviceType(a, type, display, back, windowed);
  }
  HRESULT CheckDeviceFormat(UINT a, D3DDEVTYPE type, D3DFORMAT target, DWORD usage, D3DRESOURCETYPE resource,
                            D3DFORMAT check) override {
    if (type == D3DDEVTYPE_HAL && Has(halDepthRefused, target)) return D3DERR_NOTAVAILABLE;
    return FakeDirect3D::CheckDeviceFormat(a, type, target, usage, resource, check);
  }

 private:
  // Linear search; the lists hold at most two formats.
  static bool Has(const std::vector<D3DFORMAT>& list, D3DFORMAT f) {
    for (D3DFORMAT x : list)
      if (x == f) return true;
    return false;
  }
};

// Each reason the reference device takes over has its own warning.
TEST_F(AppFrameworkTest, EveryReferenceDeviceWarningNamesItsReason) {
  // Both desktop formats the standard modes use; refusing depth buffers for both leaves the
  // hardware device with no mode at all.
  const std::vector<D3DFORMAT> all = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  const struct {
    const char* what;
    bool halUsable;
    DWORD halCaps2;
    std::vector<D3DFORMAT> typeRefused, depthRefused;
    HRESULT code;
  } kCases[] = {
      {"no hardware device", false, D3DCAPS2_CANRENDERWINDOWED, {}, {}, AppErrorCode::NoHardwareDevice},
      {"hardware without modes", true, D3DCAPS2_CANRENDERWINDOWED, {}, all, AppErrorCode::HardwareLacksFeatures},
      {"hardware that cannot window", true, 0, {}, {}, AppErrorCode::HardwareCannotWindow},
      {"hardware without the desktop format",
       true,
       D3DCAPS2_CANRENDERWINDOWED,
       {D3DFMT_X8R8G8B8},
       {},
       AppErrorCode::HardwareCannotWindowInDesktopMode},
      {"hardware without a depth buffer in the desktop format",
       true,
       D3DCAPS2_CANRENDERWINDOWED,
       {},
       {D3DFMT_X8R8G8B8},
       AppErrorCode::HardwareLacksFeaturesInDesktopMode},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // A fresh Direct3D object and app per case, sharing the fixture's log and box list; boxes is
    // cleared first so only this case's box is counted.
    PickyDirect3D picky{&log};
    FakeAdapter adapter;
    adapter.modes = StandardModes();
    adapter.halUsable = c.halUsable;
    adapter.halCaps2 = c.halCaps2;
    adapter.refUsable = true;
    picky.adapters.push_back(adapter);
    picky.halTypeRefused = c.typeRefused;
    picky.halDepthRefused = c.depthRefused;
    TestApp fresh{&log};
    fresh.d3d = &picky;
    fresh.wantDepthBuffer = TRUE;
    boxes.clear();
    ASSERT_EQ(fresh.EnumerateDevices(), S_OK);
    const AdapterRecord& a = fresh.adapters[0];
    EXPECT_EQ(a.devices[a.currentDevice].deviceType, D3DDEVTYPE_REF);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, ErrorBoxText(c.code) + kReferenceNote);
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
    fresh.d3d = nullptr;
  }
}

// The hardware device cannot window and refUsable is left unset, so no device can run windowed and
// enumeration fails instead of warning.
TEST_F(AppFrameworkTest, NoWindowedDeviceCannotRunWindowed) {
  FakeAdapter adapter;
  adapter.modes = StandardModes();
  adapter.halCaps2 = 0;
  d3d.adapters.push_back(adapter);
  EXPECT_EQ(app.EnumerateDevices(), AppErrorCode::CannotRunWindowed);
}

// Twelve adapters, the first unusable, each listing 25 formats x 6 sizes plus one 1280 x 1024
// mode: 151 modes apiece, more than the tables hold.
TEST_F(AppFrameworkTest, TablesNeverOverflowAndRecordsKeepTheirAdapterOrdinal) {
  // 12 adapters, the first unusable, each with 25 formats x 6 sizes of modes.
  for (int i = 0; i < 12; ++i) {
    FakeAdapter adapter;
    // With adapter 0 unusable, the records begin at Direct3D adapter 1, which is why each ordinal
    // is its record index plus one.
    adapter.halUsable = i != 0;
    for (int f = 0; f < 25; ++f)
      for (UINT w : {640u, 800u, 1024u, 1152u, 1280u, 1600u})
        adapter.modes.push_back(D3DDISPLAYMODE{w, w * 3 / 4, 60, static_cast<D3DFORMAT>(100 + f)});
    adapter.modes.push_back(D3DDISPLAYMODE{1280, 1024, 60, D3DFMT_X8R8G8B8});
    d3d.adapters.push_back(adapter);
  }
  // Enumeration must stop at kMaxAdapters records and at 100 modes per device without writing past
  // either table.
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  // A write past the adapter table would land in adapterCount.
  EXPECT_EQ(app.adapterCount, AppFramework::kMaxAdapters);
  for (UINT a = 0; a < app.adapterCount; ++a) {
    EXPECT_EQ(app.adapters[a].ordinal, a + 1);
    const DeviceRecord& dev = app.adapters[a].devices[0];
    // The working list keeps 100 distinct modes; the rest are dropped.
    EXPECT_EQ(dev.modeCount, 100u);
    // The start mode must fall inside the truncated list, whichever mode was picked.
    EXPECT_LT(dev.currentMode, dev.modeCount);
    EXPECT_EQ(dev.deviceType, D3DDEVTYPE_HAL);
  }
  // The device is created on the Direct3D adapter the record describes.
  ASSERT_EQ(app.InitDevice(), S_OK);
  ASSERT_EQ(d3d.createdOnAdapter.size(), 1u);
  // Record 0 describes Direct3D adapter 1, so the device must be created there rather than on
  // adapter 0.
  EXPECT_EQ(d3d.createdOnAdapter[0], 1u);
}

// ---- Device creation, reset, switching ----

TEST_F(AppFrameworkTest, CreationRunsTheResourceHooksAndFillsThePresentParameters) {
  OneStandardAdapter();
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  // Enumeration calls are cleared so the log holds only creation: the device first, then the
  // Create and Restore hooks.
  log.clear();
  ASSERT_EQ(app.InitDevice(), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"d3d.CreateDevice", "Create", "Restore"}));
  EXPECT_TRUE(app.isActive);
  // A windowed device takes its back buffer size from clientRect, 640 x 499, and its format from
  // the desktop.
  EXPECT_EQ(d3d.lastCreate.BackBufferWidth, 640u);
  EXPECT_EQ(d3d.lastCreate.BackBufferHeight, 499u);
  EXPECT_EQ(d3d.lastCreate.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(d3d.lastCreate.BackBufferCount, 1u);
  EXPECT_EQ(d3d.lastCreate.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_TRUE(d3d.lastCreate.Windowed);
  EXPECT_TRUE(d3d.lastCreate.EnableAutoDepthStencil);
  EXPECT_EQ(d3d.lastCreate.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(app.backBufferDesc.Width, 640u);
  EXPECT_EQ(app.backBufferDesc.Height, 499u);
}

// Hardware creation fails with out-of-video-memory: the app creates the reference device instead
// and shows one box that starts with the memory text and names the switch.
TEST_F(AppFrameworkTest, FailedHardwareCreationFallsBackToTheReferenceDeviceOnce) {
  FakeAdapter adapter;
  adapter.modes = StandardModes();
  adapter.refUsable = true;
  d3d.adapters.push_back(adapter);
  d3d.halCreateResult = D3DERR_OUTOFVIDEOMEMORY;
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  EXPECT_EQ(d3d.createdTypes, (std::vector<D3DDEVTYPE>{D3DDEVTYPE_HAL, D3DDEVTYPE_REF}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Not enough video memory.\n\nSwitching to the reference rasterizer", 0), 0u);

  // A failing reference device is not retried.
  std::vector<std::string> otherLog;
  FakeDirect3D other(&otherLog);
  other.adapters.push_back(adapter);
  other.halCreateResult = E_FAIL;
  other.refCreateResult = E_OUTOFMEMORY;
  TestApp second(&otherLog);
  second.d3d = &other;
  ASSERT_EQ(second.EnumerateDevices(), S_OK);
  EXPECT_EQ(second.InitDevice(), E_OUTOFMEMORY);
  EXPECT_EQ(other.createdTypes.size(), 2u);
  activeApp = &app;
}

// A reset releases volatile resources before device.Reset and restores them after it; restoring
// first would rebuild resources on a device about to be reset.
TEST_F(AppFrameworkTest, ResetRunsReleaseResetRestore) {
  OneStandardAdapter();
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  log.clear();
  ASSERT_EQ(app.ResetDevice(), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"ReleaseVolatile", "device.Reset", "Restore"}));
}

TEST_F(AppFrameworkTest, EnteringFullscreenUsesTheChosenModeAndLeavingRestoresTheWindowSize) {
  OneStandardAdapter();
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  app.isReady = TRUE;
  DeviceRecord& dev = app.adapters[0].devices[0];
  // Mode 1 of the sorted list is the second 16-bit mode, 800 x 600, which the fullscreen reset
  // must use.
  dev.currentMode = 1;  // 800 x 600, 16 bits

  ASSERT_EQ(app.SwitchFullscreen(), S_OK);
  FakeDevice* device = d3d.lastDevice;
  EXPECT_FALSE(app.isWindowed);
  EXPECT_FALSE(device->lastReset.Windowed);
  EXPECT_EQ(device->lastReset.BackBufferWidth, 800u);
  EXPECT_EQ(device->lastReset.BackBufferHeight, 600u);
  EXPECT_EQ(device->lastReset.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(device->lastReset.MultiSampleType, D3DMULTISAMPLE_NONE);
  EXPECT_EQ(app.backBufferDesc.Width, 800u);
  EXPECT_TRUE(app.isReady);

  // Switching back resets to the window: the client size and the desktop's 32-bit format, not the
  // fullscreen mode.
  ASSERT_EQ(app.SwitchFullscreen(), S_OK);
  EXPECT_TRUE(app.isWindowed);
  EXPECT_EQ(device->lastReset.BackBufferWidth, 640u);
  EXPECT_EQ(device->lastReset.BackBufferHeight, 499u);
  EXPECT_EQ(device->lastReset.BackBufferFormat, D3DFMT_X8R8G8B8);
}

// While paused, a fullscreen switch sets stepOnce so one frame is updated and drawn after the
// reset; the next call updates nothing.
TEST_F(AppFrameworkTest, TogglingWhilePausedDrawsOneFrameAfterTheReset) {
  OneStandardAdapter();
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  app.isAnimating = FALSE;
  ASSERT_EQ(app.SwitchFullscreen(), S_OK);
  EXPECT_TRUE(app.stepOnce);
  Advance(16000000);
  ASSERT_EQ(app.RenderAndPresent(), S_OK);
  EXPECT_EQ(app.updates, 1);
  EXPECT_FALSE(app.stepOnce);
  ASSERT_EQ(app.RenderAndPresent(), S_OK);
  EXPECT_EQ(app.updates, 1);
}

TEST_F(AppFrameworkTest, FailedResetEnteringFullscreenLeavesTheAppNotReady) {
  OneStandardAdapter();
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  app.isReady = TRUE;
  // The reset that would enter fullscreen fails, and isReady must drop so frames stop using a
  // device in an unknown state.
  d3d.lastDevice->resetResult = E_FAIL;
  EXPECT_EQ(app.SwitchFullscreen(), E_FAIL);
  EXPECT_FALSE(app.isReady);
}

// The second switch, back to windowed, fails its reset; with three extra references the device
// cannot be released to zero, so the call ends in the Exit box for ObjectsStillReferenced and the
// device pointer is cleared.
TEST_F(AppFrameworkTest, FallBackWithLiveResourcesEndsInTheStillReferencedExitBox) {
  OneStandardAdapter();
  d3d.deviceExtraReferences = 3;  // cached textures keep the device alive
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  ASSERT_EQ(app.SwitchFullscreen(), S_OK);
  d3d.lastDevice->resetResult = E_FAIL;
  log.clear();
  EXPECT_EQ(app.SwitchFullscreen(), AppErrorCode::ObjectsStillReferenced);
  EXPECT_EQ(app.device, nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONERROR));
  EXPECT_NE(boxes[0].text.find("non-zero reference"), std::string::npos);
  EXPECT_NE(boxes[0].text.find("This sample will now exit."), std::string::npos);
  // Slots 7 and 8 ran before the release (the game saves its scores there).
  EXPECT_EQ(log[0], "ReleaseVolatile");
  EXPECT_EQ(log[1], "device.Reset");
}

// After TearDown every device operation returns E_FAIL without a box, while RenderAndPresent
// returns S_OK and draws nothing.
TEST_F(AppFrameworkTest, SwitchesAfterTeardownFailAtOnce) {
  OneStandardAdapter();
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  app.TearDown();
  EXPECT_EQ(app.device, nullptr);
  EXPECT_EQ(app.SwitchFullscreen(), E_FAIL);
  EXPECT_EQ(app.ResetDevice(), E_FAIL);
  EXPECT_EQ(app.FallBackToWindowed(), E_FAIL);
  EXPECT_EQ(app.PromptDeviceChange(), E_FAIL);
  EXPECT_EQ(app.RenderAndPresent(), S_OK);
  EXPECT_TRUE(boxes.empty());
  app.d3d = nullptr;
}

// In a window no reset happens; in fullscreen the call returns the app to a window.
TEST_F(AppFrameworkTest, PromptDeviceChangeInAWindowDoesNothing) {
  OneStandardAdapter();
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  EXPECT_EQ(app.PromptDeviceChange(), S_OK);
  EXPECT_EQ(d3d.lastDevice->resets, 0);
  ASSERT_EQ(app.SwitchFullscreen(), S_OK);
  EXPECT_EQ(app.PromptDeviceChange(), S_OK);
  EXPECT_TRUE(app.isWindowed);
}

TEST_F(AppFrameworkTest, FullscreenCreationInstallsTheHardwareCursor) {
  OneStandardAdapter();
  app.showCursorFullscreen = TRUE;
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  // A windowed device gets no cursor set; entering fullscreen with showCursorFullscreen shows the
  // hardware cursor once.
  EXPECT_EQ(d3d.lastDevice->cursorSets, 0);
  ASSERT_EQ(app.SwitchFullscreen(), S_OK);
  EXPECT_EQ(d3d.lastDevice->cursorShows, 1);
}

// ---- Frames ----

TEST_F(AppFrameworkTest, AFrameWithNoElapsedTimeIsSkippedEntirely) {
  OneStandardAdapter();
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  // Start makes the timer count from the clock's current value, so the 20 ms advanced next is
  // exactly the first frame's delta and the app time.
  FrameTimer(FrameTimerCommand::Start);
  Advance(20000000);
  ASSERT_EQ(app.RenderAndPresent(), S_OK);
  EXPECT_EQ(app.updates, 1);
  EXPECT_EQ(d3d.lastDevice->presents, 1);
  EXPECT_NEAR(app.frameDelta, 0.02f, 1e-6);
  EXPECT_NEAR(app.appTime, 0.02f, 1e-6);
  // No time has passed: no update, no draw, no present.
  ASSERT_EQ(app.RenderAndPresent(), S_OK);
  EXPECT_EQ(app.updates, 1);
  EXPECT_EQ(app.draws, 1);
  EXPECT_EQ(d3d.lastDevice->presents, 1);
}

// A stall (the machine swapped, a laptop slept, a debugger held the program)
// moves the game's clocks on by a third of a second; the rest counts as a
// pause. Frames up to that length are untouched.
TEST_F(AppFrameworkTest, AFrameCountsAtMostAThirdOfASecondAndTheRestOfAStallAsAPause) {
  OneStandardAdapter();
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  FrameTimer(FrameTimerCommand::Start);
  // Worked times: 0.25 + 0.333 = 0.583; a 4-second stall adds 1/3 for 0.9163333; then +0.02,
  // another stall of an hour +1/3 and +0.02 give 1.2896667.
  struct Frame {
    LONGLONG ns;  // real time the frame took
    float delta;  // the frame's time as the game sees it
    float time;   // the application time the game sees
  } frames[] = {
      {250000000, 0.25f, 0.25f},                 // 4 frames a second: as it was
      {333000000, 0.333f, 0.583f},               // just within the bound
      {4000000000, 1.0f / 3.0f, 0.9163333f},     // a 4-second stall: one long frame
      {20000000, 0.02f, 0.9363333f},             // then time runs on from there
      {3600000000000, 1.0f / 3.0f, 1.2696667f},  // an hour asleep
      {20000000, 0.02f, 1.2896667f},
  };
  for (const Frame& f : frames) {
    Advance(f.ns);
    ASSERT_EQ(app.RenderAndPresent(), S_OK);
    EXPECT_NEAR(app.frameDelta, f.delta, 1e-5) << f.ns;
    // The looser 1e-3 for appTime allows for float rounding in the sum after the stalls, while
    // each delta is held to 1e-5.
    EXPECT_NEAR(app.appTime, f.time, 1e-3) << f.ns;  // the float clock after an hour's stall
  }
  EXPECT_EQ(app.updates, 6);
}

TEST_F(AppFrameworkTest, LostDeviceSkipsFramesAndANotResetDeviceIsReset) {
  OneStandardAdapter();
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  // A lost device skips the frame without drawing; once it reports not reset, the frame resets it
  // and still does not draw.
  d3d.lastDevice->cooperativeLevel = D3DERR_DEVICELOST;
  Advance(1000000);
  EXPECT_EQ(app.RenderAndPresent(), S_OK);
  EXPECT_EQ(app.draws, 0);
  d3d.lastDevice->cooperativeLevel = D3DERR_DEVICENOTRESET;
  EXPECT_EQ(app.RenderAndPresent(), S_OK);
  EXPECT_EQ(d3d.lastDevice->resets, 1);
  EXPECT_EQ(app.draws, 0);
}

// The update tears the app down, so the frame must stop before drawing; DrawFrame would otherwise
// fail the test on the null device.
TEST_F(AppFrameworkTest, AnExitBoxDuringTheUpdateStopsTheFrameWithoutTouchingTheDevice) {
  OneStandardAdapter();
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  app.tearDownDuringUpdate = true;
  FrameTimer(FrameTimerCommand::Start);
  Advance(1000000);
  EXPECT_EQ(app.RenderAndPresent(), S_OK);
  EXPECT_EQ(app.updates, 1);
  EXPECT_EQ(app.draws, 0);
  EXPECT_EQ(app.device, nullptr);
  app.d3d = nullptr;
}

TEST_F(AppFrameworkTest, PaintDuringAFailedResetDrawsNothing) {
  OneStandardAdapter();
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  // With isReady false, WM_PAINT still draws once; after a reset whose Restore fails, a paint must
  // not draw on resources that were never restored.
  app.isReady = FALSE;
  app.HandleMessage(nullptr, WM_PAINT, 0, 0);
  EXPECT_EQ(app.draws, 1);  // a paint of a paused window redraws it
  app.restoreResult = E_FAIL;
  EXPECT_EQ(app.ResetDevice(), E_FAIL);
  app.HandleMessage(nullptr, WM_PAINT, 0, 0);
  EXPECT_EQ(app.draws, 1);
}

// Pauses nest: two pauses need two resumes. The five seconds spent paused do not count, so app
// time is 1.0 while paused and 1.5 after the further half second.
TEST_F(AppFrameworkTest, NestedPausesStopAndRestartTheTimerOnce) {
  app.isReady = TRUE;
  FrameTimer(FrameTimerCommand::Start);
  Advance(1000000000);
  app.SetPaused(TRUE);
  app.SetPaused(TRUE);
  Advance(5000000000);
  app.SetPaused(FALSE);
  EXPECT_FALSE(app.isReady);
  EXPECT_NEAR(FrameTimer(FrameTimerCommand::AppTime), 1.0f, 1e-6);
  app.SetPaused(FALSE);
  EXPECT_TRUE(app.isReady);
  Advance(500000000);
  EXPECT_NEAR(FrameTimer(FrameTimerCommand::AppTime), 1.5f, 1e-6);
}

TEST_F(AppFrameworkTest, MessagesTheBaseClassAnswers) {
  // The base class sets a 100 x 100 minimum window size.
  MINMAXINFO info{};
  app.HandleMessage(nullptr, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 100);
  EXPECT_EQ(info.ptMinTrackSize.y, 100);

  // Minimising clears isActive and restoring sets it again.
  app.HandleMessage(nullptr, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(app.isActive);
  app.HandleMessage(nullptr, WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_TRUE(app.isActive);

  // In fullscreen the whole window is client area, the Alt key menu is swallowed, and suspend
  // queries are allowed.
  app.isWindowed = FALSE;
  EXPECT_EQ(app.HandleMessage(nullptr, WM_NCHITTEST, 0, 0), HTCLIENT);
  EXPECT_EQ(app.HandleMessage(nullptr, WM_SYSCOMMAND, SC_KEYMENU, 0), 1);
  EXPECT_EQ(app.HandleMessage(nullptr, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), TRUE);
}

// Fullscreen keeps the device's cursor: the shape goes, the hardware cursor
// shows, and the message is answered without the default handling.
TEST_F(AppFrameworkTest, SetCursorInFullscreenKeepsTheHardwareCursor) {
  OneStandardAdapter();
  app.showCursorFullscreen = TRUE;
  ASSERT_EQ(app.EnumerateDevices(), S_OK);
  ASSERT_EQ(app.InitDevice(), S_OK);
  ASSERT_EQ(app.SwitchFullscreen(), S_OK);
  ASSERT_TRUE(app.isActive && app.isReady && !app.isWindowed);
  const HCURSOR arrow = reinterpret_cast<HCURSOR>(uintptr_t{0x1234});
  // WM_SETCURSOR packs the hit-test code in the low word of lParam and the triggering mouse
  // message in the high word.
  const LPARAM client = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);

  SetCursor(arrow);
  int shows = d3d.lastDevice->cursorShows;
  EXPECT_EQ(app.HandleMessage(nullptr, WM_SETCURSOR, 0, client), TRUE);
  // SetCursor returns the previous shape, so nullptr here shows the handler had set the cursor to
  // none.
  EXPECT_EQ(SetCursor(arrow), nullptr) << "the window's shape is taken away";
  EXPECT_EQ(d3d.lastDevice->cursorShows, shows + 1);

  // Without the hardware cursor the shape still goes and nothing shows.
  app.showCursorFullscreen = FALSE;
  shows = d3d.lastDevice->cursorShows;
  EXPECT_EQ(app.HandleMessage(nullptr, WM_SETCURSOR, 0, client), TRUE);
  EXPECT_EQ(SetCursor(arrow), nullptr);
  EXPECT_EQ(d3d.lastDevice->cursorShows, shows);

  // In a window the default handling answers (here, for no window, 0).
  ASSERT_EQ(app.SwitchFullscreen(), S_OK);
  ASSERT_TRUE(app.isWindowed);
  app.showCursorFullscreen = TRUE;
  shows = d3d.lastDevice->cursorShows;
  EXPECT_EQ(app.HandleMessage(nullptr, WM_SETCURSOR, 0, client), 0);
  // In a window the handler leaves the shape alone, so the arrow set earlier is still the current
  // cursor.
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_EQ(d3d.lastDevice->cursorShows, shows);
}

// ---- Error boxes ----

TEST_F(AppFrameworkTest, ErrorBoxTextsAndModes) {
  // start and end are a prefix and a suffix checked separately; the Exit row's suffix shows the
  // exit note appended after the code's own text.
  struct Case {
    HRESULT code;
    ErrorBoxMode mode;
    const char* start;
    const char* end;
    UINT type;
  };
  const Case cases[] = {
      {AppErrorCode::NoUsableDevice, ErrorBoxMode::Exit, "Could not find any compatible Direct3D\ndevices.",
       "devices.\n\nThis sample will now exit.", MB_ICONERROR},
      {AppErrorCode::DeviceResetFailed, ErrorBoxMode::Warn, "Could not reset the Direct3D device.",
       "Could not reset the Direct3D device.", MB_ICONWARNING},
      {E_OUTOFMEMORY, ErrorBoxMode::Warn, "Not enough memory.", "Not enough memory.", MB_ICONWARNING},
      {static_cast<HRESULT>(0x82000002), ErrorBoxMode::Warn, "Generic application error. Enable\n",
       "detailed information.", MB_ICONWARNING},
      {AppErrorCode::ReducedReferenceDevice, ErrorBoxMode::Warn, "Warning: Nothing will be rendered.\n",
       "reference device.\n", MB_ICONWARNING},
  };
  for (const Case& c : cases) {
    boxes.clear();
    // ShowErrorBox returns the code it was given, so a caller can report and return the same error
    // in one step.
    EXPECT_EQ(app.ShowErrorBox(c.code, c.mode), c.code);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& text = boxes[0].text;
    EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
    const std::string end = c.end;
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
    EXPECT_EQ(boxes[0].type, c.type);
  }
}

// Every box text as it stands, in each of the three modes.
TEST_F(AppFrameworkTest, EveryErrorBoxTextWordForWordInEachMode) {
  // Each code's text exactly as shown; both unnamed codes here and E_FAIL get the same generic
  // text.
  const std::pair<HRESULT, std::string> kTexts[] = {
      {AppErrorCode::Direct3DCreateFailed,
       "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
       "installed on your\nsystem.  Also make sure that this program\nwas compiled with header files that match\n"
       "the installed DirectX DLLs."},
      {AppErrorCode::NoUsableDevice, "Could not find any compatible Direct3D\ndevices."},
      {AppErrorCode::CannotRunWindowed,
       "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your desktop "
       "settings to a\n16- or 32-bit display mode and re-run this\nsample."},
      {AppErrorCode::NoHardwareDevice, "No hardware-accelerated Direct3D devices\nwere found."},
      {AppErrorCode::HardwareLacksFeatures,
       "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator."},
      {AppErrorCode::HardwareCannotWindow,
       "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running to see "
       "a\nlist of available devices and modes."},
      {AppErrorCode::HardwareCannotWindowInDesktopMode,
       "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
       "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes."},
      {AppErrorCode::HardwareLacksFeaturesInDesktopMode,
       "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with the "
       "current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of available devices "
       "and modes."},
      {AppErrorCode::ObjectsStillReferenced,
       "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
      {AppErrorCode::DeviceResetFailed, "Could not reset the Direct3D device."},
      {AppErrorCode::ReducedReferenceDevice,
       "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\ncomputer only has "
       "a reduced-functionality reference device\ninstalled.  Install the DirectX SDK to get the full\nreference "
       "device.\n"},
      {E_OUTOFMEMORY, "Not enough memory."},
      {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory."},
      {static_cast<HRESULT>(0x8200000B), "Generic application error. Enable\ndebug output for detailed information."},
      {E_FAIL, "Generic application error. Enable\ndebug output for detailed information."},
  };
  const std::string exitNote = "\n\nThis sample will now exit.";
  const std::string referenceNote =
      "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\nDirect3D feature "
      "set, but runs very slowly.";
  // The mode decides what is appended and which icon is used: nothing and a warning for Warn, the
  // exit note and an error icon for Exit, the reference note and a warning for
  // SwitchedToReference.
  const struct {
    ErrorBoxMode mode;
    std::string note;
    UINT type;
  } kModes[] = {{ErrorBoxMode::Warn, "", MB_ICONWARNING},
                {ErrorBoxMode::Exit, exitNote, MB_ICONERROR},
                {ErrorBoxMode::SwitchedToReference, referenceNote, MB_ICONWARNING}};
  for (const auto& [code, text] : kTexts) {
    for (const auto& m : kModes) {
      // The trace names the text and mode, so a failure points to the one failing pair among the
      // fifteen codes times three modes.
      SCOPED_TRACE(text + " / mode " + std::to_string(static_cast<int>(m.mode)));
      boxes.clear();
      EXPECT_EQ(app.ShowErrorBox(code, m.mode), code);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, text + m.note);
      EXPECT_EQ(boxes[0].type, m.type);
    }
  }
}

}  // namespace
