// DirectSound as the game uses it: buffer descriptions, 3-D parameters, result codes and the COM interfaces.
#pragma once

#include "platform/d3d8/d3d_vector_types.h"
#include "platform/win32/win_types.h"

using D3DVALUE = float;
using LPCGUID = const GUID*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;

// ---- Wave format -----------------------------------------------------------

#define WAVE_FORMAT_PCM 1

#pragma pack(push, 1)
// pack(1) leaves no padding, so the struct is 18 bytes (2+2+4+4+2+2+2). For 16-bit stereo at 22050
// Hz, nBlockAlign is 2×16/8 = 4 and nAvgBytesPerSec is 22050×4 = 88200.
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  // This is the number of bytes per frame, and IsWellFormedFormat requires it to equal channels ×
  // bits / 8.
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

// ---- Buffer description ----------------------------------------------------

struct DSBUFFERDESC {
  // This field selects the layout. CreateSoundBuffer accepts sizeof(DSBUFFERDESC) or
  // sizeof(DSBUFFERDESC1), and any other size gives DSERR_INVALIDPARAM.
  DWORD dwSize;
  DWORD dwFlags;
  // For a primary buffer this must be 0. For a secondary buffer a partial last block is rounded
  // up, so 1001 bytes with a 4-byte block becomes 1004.
  DWORD dwBufferBytes;
  DWORD dwReserved;
  LPWAVEFORMATEX lpwfxFormat;
  // This field exists only in this layout, and CreateSoundBuffer never copies it.
  GUID guid3DAlgorithm;
};
using LPDSBUFFERDESC = DSBUFFERDESC*;
using LPCDSBUFFERDESC = const DSBUFFERDESC*;

// The same description without the 3-D algorithm, from older SDKs.
struct DSBUFFERDESC1 {
  // The leading fields match DSBUFFERDESC in the same order, so CreateSoundBuffer can read this
  // struct through a DSBUFFERDESC pointer.
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  LPWAVEFORMATEX lpwfxFormat;
};

// These are bit flags that combine with OR. DSBCAPS_PRIMARYBUFFER routes CreateSoundBuffer to
// PrimaryBuffer::Create; anything without it becomes a SoundBuffer.
#define DSBCAPS_PRIMARYBUFFER 0x00000001
#define DSBCAPS_STATIC 0x00000002
#define DSBCAPS_LOCHARDWARE 0x00000004
#define DSBCAPS_LOCSOFTWARE 0x00000008
// IDirectSound3DBuffer is handed out only for buffers created with this flag, and the listener is
// reachable only through a primary buffer created with it.
#define DSBCAPS_CTRL3D 0x00000010
#define DSBCAPS_CTRLFREQUENCY 0x00000020
#define DSBCAPS_CTRLPAN 0x00000040
#define DSBCAPS_CTRLVOLUME 0x00000080
// IDirectSoundNotify is handed out only for buffers created with this flag.
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100
#define DSBCAPS_STICKYFOCUS 0x00004000
#define DSBCAPS_GLOBALFOCUS 0x00008000
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000
#define DSBCAPS_MUTE3DATMAXDISTANCE 0x00020000

#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF

#define DSBPLAY_LOOPING 0x00000001

#define DSBSTATUS_PLAYING 0x00000001
// GetStatus never sets this bit, which is why Restore can simply succeed.
#define DSBSTATUS_BUFFERLOST 0x00000002
#define DSBSTATUS_LOOPING 0x00000004

#define DSBLOCK_FROMWRITECURSOR 0x00000001
#define DSBLOCK_ENTIREBUFFER 0x00000002

#define DSBVOLUME_MIN (-10000)
#define DSBVOLUME_MAX 0
#define DSBPAN_LEFT (-10000)
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000

// These are plain values, not bits, and SetCooperativeLevel range-checks them from DSSCL_NORMAL to
// DSSCL_WRITEPRIMARY.
#define DSSCL_NORMAL 0x00000001
#define DSSCL_PRIORITY 0x00000002
#define DSSCL_EXCLUSIVE 0x00000003
#define DSSCL_WRITEPRIMARY 0x00000004

// ---- 3-D parameters --------------------------------------------------------

struct DS3DBUFFER {
  DWORD dwSize;
  D3DVECTOR vPosition;
  D3DVECTOR vVelocity;
  // Cone angles run from DS3D_MINCONEANGLE to DS3D_MAXCONEANGLE, and the default is the full 360.
  DWORD dwInsideConeAngle;
  DWORD dwOutsideConeAngle;
  D3DVECTOR vConeOrientation;
  LONG lConeOutsideVolume;
  D3DVALUE flMinDistance;
  D3DVALUE flMaxDistance;
  // This field takes one of the DS3DMODE_ values below.
  DWORD dwMode;
};
using LPDS3DBUFFER = DS3DBUFFER*;
using LPCDS3DBUFFER = const DS3DBUFFER*;

#define DS3DMODE_NORMAL 0x00000000
#define DS3DMODE_HEADRELATIVE 0x00000001
#define DS3DMODE_DISABLE 0x00000002

// This is the apply argument of the 3-D setters. With DS3D_DEFERRED, listener values wait in
// ListenerState::deferred, marked by ListenerField bits, until CommitDeferredSettings.
#define DS3D_IMMEDIATE 0x00000000
#define DS3D_DEFERRED 0x00000001

#define DS3D_DEFAULTMINDISTANCE 1.0f
#define DS3D_DEFAULTMAXDISTANCE 1000000000.0f
#define DS3D_MINCONEANGLE 0
#define DS3D_MAXCONEANGLE 360
#define DS3D_DEFAULTCONEANGLE DS3D_MAXCONEANGLE
#define DS3D_DEFAULTCONEOUTSIDEVOLUME DSBVOLUME_MAX

// ListenerState starts with front (0,0,1), top (0,1,0) and every factor at 1. Only position, the
// two orientations and rolloff reach the mixer through ForMixing.
struct DS3DLISTENER {
  DWORD dwSize;
  D3DVECTOR vPosition;
  D3DVECTOR vVelocity;
  D3DVECTOR vOrientFront;
  D3DVECTOR vOrientTop;
  D3DVALUE flDistanceFactor;
  D3DVALUE flRolloffFactor;
  D3DVALUE flDopplerFactor;
};
using LPDS3DLISTENER = DS3DLISTENER*;
using LPCDS3DLISTENER = const DS3DLISTENER*;

// The bounds are the smallest normal and the largest finite float, so any positive finite factor
// is in range.
#define DS3D_MINDISTANCEFACTOR 1.175494351e-38f
#define DS3D_MAXDISTANCEFACTOR 3.402823466e+38f
#define DS3D_DEFAULTDISTANCEFACTOR 1.0f
#define DS3D_MINROLLOFFFACTOR 0.0f
// Rolloff is the only factor here that changes what the mixer produces.
#define DS3D_MAXROLLOFFFACTOR 10.0f
#define DS3D_DEFAULTROLLOFFFACTOR 1.0f
#define DS3D_MINDOPPLERFACTOR 0.0f
#define DS3D_MAXDOPPLERFACTOR 10.0f
#define DS3D_DEFAULTDOPPLERFACTOR 1.0f

// ---- Position notifications ------------------------------------------------

struct DSBPOSITIONNOTIFY {
  // The offset must be below the buffer's size or be DSBPN_OFFSETSTOP, and each entry needs an
  // event.
  DWORD dwOffset;
  HANDLE hEventNotify;
};
using LPDSBPOSITIONNOTIFY = DSBPOSITIONNOTIFY*;
using LPCDSBPOSITIONNOTIFY = const DSBPOSITIONNOTIFY*;

// A notification signalled when the buffer stops, by Stop or at its end.
#define DSBPN_OFFSETSTOP 0xFFFFFFFFu

// ---- Result codes ----------------------------------------------------------

#define DS_OK S_OK
// The high bit is clear, so this is a success code, unlike every DSERR_ value.
#define DS_NO_VIRTUALIZATION ((HRESULT)0x0878000A)
#define DSERR_ALLOCATED ((HRESULT)0x8878000A)
#define DSERR_CONTROLUNAVAIL ((HRESULT)0x8878001E)
// Several DSERR_ names are the generic COM codes, so DSERR_INVALIDPARAM equals E_INVALIDARG and a
// caller comparing against either one matches.
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_INVALIDCALL ((HRESULT)0x88780032)
#define DSERR_GENERIC E_FAIL
#define DSERR_PRIOLEVELNEEDED ((HRESULT)0x88780046)
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_BADFORMAT ((HRESULT)0x88780064)
#define DSERR_UNSUPPORTED E_NOTIMPL
// DirectSoundCreate and DirectSoundCreate8 return this when AudioDevice::Acquire fails.
#define DSERR_NODRIVER ((HRESULT)0x88780078)
#define DSERR_ALREADYINITIALIZED ((HRESULT)0x88780082)
// This is returned whenever a non-null outer object is passed.
#define DSERR_NOAGGREGATION ((HRESULT)0x80040110)
#define DSERR_BUFFERLOST ((HRESULT)0x88780096)
#define DSERR_OTHERAPPHASPRIO ((HRESULT)0x887800A0)
#define DSERR_UNINITIALIZED ((HRESULT)0x887800AA)
#define DSERR_NOINTERFACE E_NOINTERFACE
#define DSERR_BUFFERTOOSMALL ((HRESULT)0x887800B4)

// ---- Identifiers -----------------------------------------------------------

inline constexpr GUID IID_IDirectSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
// QueryInterface implementations compare against these constants field by field, so they must stay
// exactly as callers pass them.
inline constexpr GUID IID_IDirectSoundBuffer = {
    0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr GUID IID_IDirectSound3DBuffer = {
    0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr GUID IID_IDirectSound8 = {
    0xC50A7E93, 0xF395, 0x4834, {0x9E, 0xF6, 0x7F, 0xA9, 0x9D, 0xE5, 0x09, 0x66}};
inline constexpr GUID IID_IDirectSound3DListener = {
    0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr GUID IID_IDirectSoundNotify = {
    0xB0210783, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};
inline constexpr GUID DS3DALG_DEFAULT = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr GUID DS3DALG_NO_VIRTUALIZATION = {
    0xC241333F, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};

// ---- Interfaces ------------------------------------------------------------

struct IDirectSoundBuffer : IUnknown {
  virtual HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) = 0;
  virtual HRESULT GetStatus(LPDWORD status) = 0;
  // The locked range may wrap past the end of the buffer, which is why Lock returns two regions.
  // In a 1000-byte buffer, locking 300 bytes at offset 800 gives 200 bytes at 800 and 100 bytes at
  // 0.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1, LPDWORD audioBytes1, LPVOID* audioPtr2,
                       LPDWORD audioBytes2, DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD newPosition) = 0;
  virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT SetPan(LONG pan) = 0;
  virtual HRESULT Stop() = 0;
  // Unlock takes back the pointers and byte counts that Lock handed out. SoundBuffer copies its
  // staging memory into the buffer's data at this point.
  virtual HRESULT Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2, DWORD audioBytes2) = 0;
  // The layer's buffers never lose their memory (GetStatus never reports
  // DSBSTATUS_BUFFERLOST), so restoring one always succeeds at once.
  virtual HRESULT Restore() { return DS_OK; }
};
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;

// Events signalled when a DSBCAPS_CTRLPOSITIONNOTIFY buffer's play cursor
// passes the given byte offsets (or at DSBPN_OFFSETSTOP, when it stops).
struct IDirectSoundNotify : IUnknown {
  // A count of 0 removes every point, and the call succeeds only while the buffer is stopped.
  virtual HRESULT SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) = 0;
};
using LPDIRECTSOUNDNOTIFY = IDirectSoundNotify*;

// The one listener of the device, reached through a DSBCAPS_CTRL3D primary
// buffer. Position, orientation and rolloff shape what 3-D buffers sound
// like; velocity, distance factor and Doppler factor are kept and reported,
// and the mixer makes no Doppler shift.
struct IDirectSound3DListener : IUnknown {
  // The getters report the current parameters. Values set as deferred are not reported until they
  // are committed.
  virtual HRESULT GetAllParameters(LPDS3DLISTENER parameters) = 0;
  virtual HRESULT GetDistanceFactor(D3DVALUE* factor) = 0;
  virtual HRESULT GetDopplerFactor(D3DVALUE* factor) = 0;
  virtual HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) = 0;
  virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
  virtual HRESULT GetRolloffFactor(D3DVALUE* factor) = 0;
  virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
  virtual HRESULT SetAllParameters(LPCDS3DLISTENER parameters, DWORD apply) = 0;
  virtual HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) = 0;
  virtual HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) = 0;
  virtual HRESULT SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop, D3DVALUE yTop,
                                 D3DVALUE zTop, DWORD apply) = 0;
  virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
  virtual HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) = 0;
  virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
  // Applies the listener fields marked in deferredFields.
  virtual HRESULT CommitDeferredSettings() = 0;
};
using LPDIRECTSOUND3DLISTENER = IDirectSound3DListener*;

// The per-buffer 3-D parameters, set all at once either immediately or deferred.
struct IDirectSound3DBuffer : IUnknown {
  virtual HRESULT GetAllParameters(LPDS3DBUFFER parameters) = 0;
  virtual HRESULT SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply) = 0;
};
using LPDIRECTSOUND3DBUFFER = IDirectSound3DBuffer*;

// DuplicateSoundBuffer works only on secondary buffers that this layer created.
struct IDirectSound : IUnknown {
  virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) = 0;
  virtual HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
};
using LPDIRECTSOUND = IDirectSound*;

// DirectSound 8's device object: the same operations here.
struct IDirectSound8 : IDirectSound {};
using LPDIRECTSOUND8 = IDirectSound8*;

// Opens the sound device (only the default device exists) and returns a new
// IDirectSound with one reference. DSERR_NODRIVER when no device opens.
HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* directSound, LPUNKNOWN outer);

// As DirectSoundCreate, giving the DirectSound 8 interface.
HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* directSound, LPUNKNOWN outer);
