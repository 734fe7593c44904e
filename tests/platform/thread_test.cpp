/*
 * Checks that StartWorkerThread runs its callable on a second thread that can post to a window
 * owned by the test thread, and that LowerWorkerPriority changes only the thread that calls it.
 * ReceiveProc appends the wParam of each private message to the fixture's vector through the
 * file-level pointer. SetUp sets that pointer and TearDown clears it. The test thread pumps with
 * headless::PumpUntil while the worker posts 500 numbered messages, then joins the worker and
 * checks the arrival order and the worker's scheduling values.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "support/DeviceFixture.h"

namespace {

constexpr UINT kWorkerMessage = WM_USER + 7;
// The window procedure has no way to reach the fixture, so this pointer carries the fixture's
// vector to it. It is non-null only between SetUp and TearDown, and the null check in ReceiveProc
// drops messages that arrive outside that span.
std::vector<WPARAM>* received = nullptr;

LRESULT ReceiveProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWorkerMessage && received != nullptr) received->push_back(wParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ThreadTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    received = &received_;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ReceiveProc;
    wc.lpszClassName = u"THREADTEST";
    ASSERT_NE(RegisterClassW(&wc), 0);
    hwnd_ = CreateWindowExW(0, u"THREADTEST", u"", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
  }
  void TearDown() override {
    received = nullptr;
    DeviceTest::TearDown();
  }

  std::vector<WPARAM> received_;
  HWND hwnd_ = nullptr;
};

TEST_F(ThreadTest, WorkerPostsArriveInOrderWhileTheUiThreadPumps) {
  constexpr WPARAM kCount = 500;
  // The worker writes these values and the test thread reads them after the join. Each starts at a
  // value the checks never expect, such as -100, which is outside the nice range, so a callable
  // that never ran fails the checks.
  std::atomic<int> policy{-1};
  std::atomic<int> startNice{-100};
  std::atomic<int> niceness{0};
  const int ownNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  std::thread worker = StartWorkerThread([&] {
    startNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    // The second call must leave the thread where the first call put it, at nice 19.
    LowerWorkerPriority();
    LowerWorkerPriority();
    int current = -1;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &current, &param);
    policy = current;
    niceness = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    for (WPARAM i = 0; i < kCount; ++i) PostMessageW(hwnd_, kWorkerMessage, i, 0);
  });
  // The posts go to a window created on this thread, so they are only dispatched while this thread
  // pumps. The 20-second limit turns a lost message into a failure rather than a hang.
  const bool all = headless::PumpUntil([&] { return received_.size() == kCount; }, std::chrono::seconds(20));
  // The join comes before the assertions because an ASSERT returns early, and the worker must not
  // outlive the locals it captured by reference.
  worker.join();
  ASSERT_TRUE(all) << received_.size() << " of " << kCount;
  for (WPARAM i = 0; i < kCount; ++i) ASSERT_EQ(received_[i], i);
  // A worker starts at the priority of the thread that starts it, and steps down to the lowest
  // normal priority: the idle class would get no processor time on a busy machine.
  EXPECT_EQ(startNice.load(), ownNice);
  EXPECT_EQ(policy.load(), SCHED_OTHER);
  EXPECT_EQ(niceness.load(), 19);
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), ownNice) << "only the worker steps down";
}

}  // namespace
