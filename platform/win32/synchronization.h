// Event and mutex objects that threads wait on, WaitForSingleObject and Sleep.
#pragma once

#include "platform/win32/files.h"
#include "platform/win32/win_types.h"

#define INFINITE 0xFFFFFFFFu

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// An unnamed event, signalled or not as initialState says. A manual-reset
// event stays signalled until ResetEvent; an auto-reset one releases one
// waiter and clears itself. Named and shared events are not supported (a
// name or security attributes give NULL). Closed with CloseHandle.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// An unnamed mutex, owned by the calling thread when initialOwner is TRUE.
// The owner may take it again; each take needs its ReleaseMutex. A mutex
// whose owner thread ended without releasing it is handed to the next
// waiter with WAIT_ABANDONED. Named mutexes are not supported (NULL).
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
// FALSE when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);

// Waits until the event or mutex is signalled or `milliseconds` pass
// (INFINITE never times out; 0 only tests). WAIT_OBJECT_0, WAIT_ABANDONED,
// WAIT_TIMEOUT, or WAIT_FAILED for a handle that is neither.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);

// Suspends the calling thread for at least `milliseconds`.
void Sleep(DWORD milliseconds);

namespace platform {

// Closes an event or mutex; false when the handle is neither (CloseHandle
// then tries the other kinds of handle). A thread still waiting on the
// object keeps it alive until its wait ends.
bool CloseSyncObject(HANDLE object);

}  // namespace platform
