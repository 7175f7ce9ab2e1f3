// Events and mutexes over a condition variable each, kept in a table of live handles.
#include "platform/win32/synchronization.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

struct SyncObject {
  enum class Kind { kEvent, kMutex };
  explicit SyncObject(Kind kind) : kind(kind) {}

  const Kind kind;
  std::mutex mutex;
  std::condition_variable changed;
  // Events.
  bool manualReset = false;
  bool signalled = false;
  // Mutexes.
  std::thread::id owner;
  unsigned takes = 0;
  bool ownerAlive = true;  // cleared when the owner thread ends holding it
};

std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_map<HANDLE, std::shared_ptr<SyncObject>>& Table() {
  static auto* table = new std::unordered_map<HANDLE, std::shared_ptr<SyncObject>>();
  return *table;
}

HANDLE Add(std::shared_ptr<SyncObject> object) {
  const HANDLE handle = object.get();
  std::lock_guard<std::mutex> lock(TableMutex());
  Table().emplace(handle, std::move(object));
  return handle;
}

std::shared_ptr<SyncObject> Find(HANDLE handle, SyncObject::Kind kind) {
  std::lock_guard<std::mutex> lock(TableMutex());
  auto it = Table().find(handle);
  if (it == Table().end() || it->second->kind != kind) return nullptr;
  return it->second;
}

std::shared_ptr<SyncObject> FindAny(HANDLE handle) {
  std::lock_guard<std::mutex> lock(TableMutex());
  auto it = Table().find(handle);
  return it == Table().end() ? nullptr : it->second;
}

// The mutexes a thread owns, so that its end can mark them abandoned.
struct OwnedMutexes {
  std::unordered_map<SyncObject*, std::weak_ptr<SyncObject>> held;
  ~OwnedMutexes() {
    for (auto& entry : held) {
      if (auto object = entry.second.lock()) {
        std::lock_guard<std::mutex> lock(object->mutex);
        if (object->takes > 0 && object->owner == std::this_thread::get_id()) {
          object->takes = 0;
          object->owner = std::thread::id();
          object->ownerAlive = false;
          object->changed.notify_one();
        }
      }
    }
  }
};

OwnedMutexes& ThisThreadMutexes() {
  thread_local OwnedMutexes owned;
  return owned;
}

// Takes the mutex for this thread; the caller holds object.mutex and has
// seen it free or already owned here. Returns the wait result.
DWORD TakeMutexLocked(const std::shared_ptr<SyncObject>& object) {
  const bool abandoned = !object->ownerAlive;
  object->ownerAlive = true;
  if (object->takes == 0) {
    object->owner = std::this_thread::get_id();
    ThisThreadMutexes().held[object.get()] = object;
  }
  ++object->takes;
  return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCSTR name) {
  if (security || name) return nullptr;
  auto object = std::make_shared<SyncObject>(SyncObject::Kind::kEvent);
  object->manualReset = manualReset != FALSE;
  object->signalled = initialState != FALSE;
  return Add(std::move(object));
}

BOOL SetEvent(HANDLE event) {
  auto object = Find(event, SyncObject::Kind::kEvent);
  if (!object) return FALSE;
  std::lock_guard<std::mutex> lock(object->mutex);
  object->signalled = true;
  if (object->manualReset)
    object->changed.notify_all();
  else
    object->changed.notify_one();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  auto object = Find(event, SyncObject::Kind::kEvent);
  if (!object) return FALSE;
  std::lock_guard<std::mutex> lock(object->mutex);
  object->signalled = false;
  return TRUE;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name) {
  if (security || name) return nullptr;
  auto object = std::make_shared<SyncObject>(SyncObject::Kind::kMutex);
  if (initialOwner) {
    std::lock_guard<std::mutex> lock(object->mutex);
    TakeMutexLocked(object);
  }
  return Add(std::move(object));
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto object = Find(mutex, SyncObject::Kind::kMutex);
  if (!object) return FALSE;
  std::lock_guard<std::mutex> lock(object->mutex);
  if (object->takes == 0 || object->owner != std::this_thread::get_id()) return FALSE;
  if (--object->takes == 0) {
    object->owner = std::thread::id();
    ThisThreadMutexes().held.erase(object.get());
    object->changed.notify_one();
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto object = FindAny(handle);
  if (!object) return WAIT_FAILED;
  std::unique_lock<std::mutex> lock(object->mutex);
  auto ready = [&] {
    if (object->kind == SyncObject::Kind::kEvent) return object->signalled;
    return object->takes == 0 || object->owner == std::this_thread::get_id();
  };
  if (milliseconds == INFINITE) {
    object->changed.wait(lock, ready);
  } else if (!object->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) {
    return WAIT_TIMEOUT;
  }
  if (object->kind == SyncObject::Kind::kMutex) return TakeMutexLocked(object);
  if (!object->manualReset) object->signalled = false;
  return WAIT_OBJECT_0;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

namespace platform {

bool CloseSyncObject(HANDLE handle) {
  std::lock_guard<std::mutex> lock(TableMutex());
  return Table().erase(handle) > 0;
}

}  // namespace platform
