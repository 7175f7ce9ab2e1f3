// The fixed texts of the framework's error boxes.
#include "framework/error_box_texts.h"

#include "framework/app_framework.h"

const char kExitNote[] = "\n\nThis sample will now exit.";
const char kReferenceNote[] =
    "\n\nSwitching to the reference rasterizer,\n"
    "a software device that implements the entire\n"
    "Direct3D feature set, but runs very slowly.";

std::string ErrorBoxText(HRESULT code) {
  switch (code) {
    case AppErrorCode::Direct3DCreateFailed:
      return "Could not initialize Direct3D. You may\n"
             "want to check that the latest version of\n"
             "DirectX is correctly installed on your\n"
             "system.  Also make sure that this program\n"
             "was compiled with header files that match\n"
             "the installed DirectX DLLs.";
    case AppErrorCode::NoUsableDevice:
      return "Could not find any compatible Direct3D\n"
             "devices.";
    case AppErrorCode::CannotRunWindowed:
      return "This sample cannot run in a desktop\n"
             "window with the current display settings.\n"
             "Please change your desktop settings to a\n"
             "16- or 32-bit display mode and re-run this\n"
             "sample.";
    case AppErrorCode::NoHardwareDevice:
      return "No hardware-accelerated Direct3D devices\n"
             "were found.";
    case AppErrorCode::HardwareLacksFeatures:
      return "This sample requires functionality that is\n"
             "not available on your Direct3D hardware\n"
             "accelerator.";
    case AppErrorCode::HardwareCannotWindow:
      return "Your Direct3D hardware accelerator cannot\n"
             "render into a window.\n"
             "Press F2 while the app is running to see a\n"
             "list of available devices and modes.";
    case AppErrorCode::HardwareCannotWindowInDesktopMode:
      return "Your Direct3D hardware accelerator cannot\n"
             "render into a window with the current\n"
             "desktop display settings.\n"
             "Press F2 while the app is running to see a\n"
             "list of available devices and modes.";
    case AppErrorCode::HardwareLacksFeaturesInDesktopMode:
      return "This sample requires functionality that is\n"
             "not available on your Direct3D hardware\n"
             "accelerator with the current desktop display\n"
             "settings.\n"
             "Press F2 while the app is running to see a\n"
             "list of available devices and modes.";
    case AppErrorCode::ObjectsStillReferenced:
      return "A D3D object has a non-zero reference\n"
             "count (meaning things were not properly\n"
             "cleaned up).";
    case AppErrorCode::DeviceResetFailed: return "Could not reset the Direct3D device.";
    case AppErrorCode::ReducedReferenceDevice:
      return "Warning: Nothing will be rendered.\n"
             "The reference rendering device was selected, but your\n"
             "computer only has a reduced-functionality reference device\n"
             "installed.  Install the DirectX SDK to get the full\n"
             "reference device.\n";
    case E_OUTOFMEMORY: return "Not enough memory.";
    case D3DERR_OUTOFVIDEOMEMORY: return "Not enough video memory.";
    default:
      return "Generic application error. Enable\n"
             "debug output for detailed information.";
  }
}
