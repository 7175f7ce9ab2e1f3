// Events and mutexes: auto and manual reset, timeouts, ownership, recursion, abandonment, closing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win32/synchronization.h"

TEST(SyncObjects, AutoResetEventReleasesOneWaitThenClears) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);  // cleared by the first wait
  // A waiting thread is woken by a later SetEvent.
  std::atomic<DWORD> result{WAIT_FAILED};
  std::thread waiter([&] { result = WaitForSingleObject(event, INFINITE); });
  SetEvent(event);
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(event));
}

TEST(SyncObjects, ManualResetEventStaysSignalledUntilReset) {
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_TIMEOUT);
  CloseHandle(event);
  EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "named"), nullptr);
}

TEST(SyncObjects, MutexBelongsToOneThreadAtATime) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  // The owner may take it again; each take needs a release.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  DWORD other = WAIT_FAILED;
  BOOL otherRelease = TRUE;
  std::thread([&] {
    other = WaitForSingleObject(mutex, 10);
    otherRelease = ReleaseMutex(mutex);
  }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  EXPECT_FALSE(otherRelease);  // not the owner
  EXPECT_TRUE(ReleaseMutex(mutex));
  std::thread([&] { other = WaitForSingleObject(mutex, 10); }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);  // still taken once
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  std::thread([&] {
    other = WaitForSingleObject(mutex, 10);
    otherRelease = ReleaseMutex(mutex);
  }).join();
  EXPECT_EQ(other, WAIT_OBJECT_0);
  EXPECT_TRUE(otherRelease);
  CloseHandle(mutex);
}

TEST(SyncObjects, MutexOfAThreadThatEndedIsAbandoned) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); }).join();
  EXPECT_EQ(WaitForSingleObject(mutex, 100), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}
