// The sound facade: samples played by name from the sample archive, the one positioned sound, and the music.
#pragma once

#include "platform/d3d8/d3d_vector_types.h"
#include "platform/win32/win_types.h"

struct IDirectSoundBuffer;

// The result of Play, Stop and Rewind for a sample without a buffer.
inline constexpr HRESULT kSoundNoBuffer = static_cast<HRESULT>(0x800401F0);  // CO_E_NOTINITIALIZED

// Reads the "Sound" settings, opens the sound device for the window of the
// window record, opens the sample archive and prepares the music. Once per
// process: later calls do nothing once the device has opened.
void SoundInit();
// Loads the named sample once (when the facade is initialised and the
// archive opened).
void SoundLoadSample(const char* name);
// Loads the named sample's variants; its id, or 0 when it did not load.
int SoundLoadArchiveSample(const char* name);
// Plays the sample's buffer (a playing buffer is not restarted).
HRESULT SoundPlay(const char* name, DWORD priority, DWORD flags);
bool SoundIsPlaying(const char* name);
HRESULT SoundStop(const char* name);
// Moves the sample's play position back to its start.
HRESULT SoundRewind(const char* name);
// Stops every channel: the music.
void SoundStopAll();
// Starts the music on a free channel at the music volume, unless it plays.
void SoundPlayMusic();
// Places the named 3-D sample ("train"), with a slowly turning velocity.
void SoundSet3DPosition(D3DVECTOR position, const char* name);
void SoundSet3DMotion(const D3DVECTOR& position, const D3DVECTOR& velocity, const char* name);
void SoundSet3DDistances(float minimum, float maximum, float unused1, float unused2, int deferred, const char* name);
// Refills the music ring (at most every 100 ms).
void SoundUpdate();
// Stops everything and releases the samples and the archive.
void SoundDone();
// Whether the sample archive failed to open.
BYTE SoundHasError();

// For tests only: the first buffer of a loaded sample (the one it plays on),
// or null.
IDirectSoundBuffer* SoundBufferForTest(const char* name);
// For tests only: releases everything the facade made, the music and the 3-D
// slots included, shuts the device down and forgets that SoundInit ran.
void SoundResetForTest();
