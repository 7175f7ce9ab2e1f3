// The IDirectSound(8) object: cooperative level, buffer creation and duplication, DirectSoundCreate(8).
#include <atomic>

#include "platform/dsound/audio_device.h"
#include "platform/dsound/dsound.h"
#include "platform/dsound/internal/primary_buffer.h"
#include "platform/dsound/internal/sound_buffer.h"

namespace platform::audio {
namespace {

// QueryInterface accepts this identifier as well as IID_IDirectSound and IID_IDirectSound8, so any
// of the three hands back the same object.
constexpr GUID kIID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The object that DirectSoundCreate and DirectSoundCreate8 return. Each one owns exactly one
// device user, which its creator acquired and its destructor releases.
class DirectSoundObject final : public IDirectSound8 {
 public:
  DirectSoundObject() = default;

  // *object is cleared before the identifier check, so a failed query leaves the caller holding
  // null. A successful one adds a reference for the caller.
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != kIID_IUnknown && riid != IID_IDirectSound && riid != IID_IDirectSound8) return E_NOINTERFACE;
    *object = static_cast<IDirectSound8*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  // The count drops atomically, and the thread that reaches 0 deletes the object. The destructor
  // then returns the device user, which closes the device only if no buffer still holds one.
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // *buffer is nulled once the pointer is known to be valid. Every later failure therefore leaves
  // null, and aggregation is rejected before the description is looked at.
  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override {
    if (!buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    if (!description) return DSERR_INVALIDPARAM;
    // Either layout is accepted. Only the five fields they share are copied, so nothing is read
    // past the end of a shorter DSBUFFERDESC1, and the caller's 3-D algorithm and dwReserved are
    // dropped.
    if (description->dwSize != sizeof(DSBUFFERDESC) && description->dwSize != sizeof(DSBUFFERDESC1))
      return DSERR_INVALIDPARAM;
    DSBUFFERDESC copy{};
    copy.dwSize = sizeof(DSBUFFERDESC);
    copy.dwFlags = description->dwFlags;
    copy.dwBufferBytes = description->dwBufferBytes;
    copy.lpwfxFormat = description->lpwfxFormat;
    // Any 3-D algorithm is accepted: all of them mix the same way here.
    if (copy.dwFlags & DSBCAPS_PRIMARYBUFFER) {
      // A primary buffer has no size or format of its own, so giving either one fails.
      if (copy.dwBufferBytes != 0 || copy.lpwfxFormat) return DSERR_INVALIDPARAM;
      return PrimaryBuffer::Create(copy.dwFlags, buffer);
    }
    return SoundBuffer::Create(copy, buffer);
  }

  // Only a SoundBuffer can be duplicated. dynamic_cast yields null for a primary buffer, for a
  // foreign object and for null, so the original pointer decides between INVALIDCALL and
  // INVALIDPARAM.
  HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override {
    if (!duplicate) return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    auto* source = dynamic_cast<SoundBuffer*>(original);
    if (!source) return original ? DSERR_INVALIDCALL : DSERR_INVALIDPARAM;
    return source->Duplicate(duplicate);
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
    // Only the values 1 through 4 are accepted; for example, 0 or 5 gives DSERR_INVALIDPARAM.
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    // Focus muting follows the layer's window focus events.
    window_ = window;
    level_ = level;
    return DS_OK;
  }

 private:
  // The destructor is private, so only Release can delete the object, and each object releases its
  // device user exactly once.
  ~DirectSoundObject() override { AudioDevice::Instance().Release(); }

  std::atomic<ULONG> references_{1};
  HWND window_ = nullptr;
  DWORD level_ = 0;
};

}  // namespace
}  // namespace platform::audio

namespace {

// This is a function-local static, so it starts out null on first use without depending on static
// initialisation order.
platform::audio::DirectSoundMaker& TestMaker() {
  static platform::audio::DirectSoundMaker maker = nullptr;
  return maker;
}

}  // namespace

// Passing null restores normal creation.
void platform::audio::SetDirectSoundMakerForTest(DirectSoundMaker maker) { TestMaker() = maker; }

// The device GUID is ignored. The test maker is consulted after the argument checks and before
// Acquire, so no device opens while a maker is set, and its HRESULT is passed back unchanged.
HRESULT DirectSoundCreate(LPCGUID /*device*/, LPDIRECTSOUND* directSound, LPUNKNOWN outer) {
  if (!directSound) return DSERR_INVALIDPARAM;
  *directSound = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (TestMaker()) return TestMaker()(directSound);
  // If Acquire fails, nothing is allocated and *directSound stays null.
  if (!platform::audio::AudioDevice::Instance().Acquire()) return DSERR_NODRIVER;
  *directSound = new platform::audio::DirectSoundObject();
  return DS_OK;
}

// Unlike DirectSoundCreate, this function does not consult the test maker; it always acquires the
// device.
HRESULT DirectSoundCreate8(LPCGUID /*device*/, LPDIRECTSOUND8* directSound, LPUNKNOWN outer) {
  if (!directSound) return DSERR_INVALIDPARAM;
  *directSound = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (!platform::audio::AudioDevice::Instance().Acquire()) return DSERR_NODRIVER;
  *directSound = new platform::audio::DirectSoundObject();
  return DS_OK;
}
