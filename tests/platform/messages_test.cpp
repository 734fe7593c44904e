/*
 * Tests the window message layer on the headless backend. RecordingProc logs every message except
 * WM_CREATE into the fixture's log through the file-level pointer seen, and answers WM_USER + 1
 * with twice its wParam. The tests drive delivery with headless::PumpUntilIdle, PumpUntil and the
 * virtual clock AdvanceClock. They cover posted against sent ordering, sends from another thread,
 * quit ordering, timers, destroyed windows, FindWindowW and default sizing.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/window.h"
#include "support/DeviceFixture.h"

namespace {

struct Seen {
  UINT message;
  WPARAM wParam;
};

// Global because the window procedure gets no context; SetUp points it at the current test's log
// and TearDown resets it so no window writes into a finished test's vector.
std::vector<Seen>* seen = nullptr;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_CREATE is skipped because it arrives during CreateWindowExW in SetUp, after seen is set,
  // and would otherwise already be in the log.
  if (seen != nullptr && message != WM_CREATE) seen->push_back({message, wParam});
  // Doubling gives a result the tests can check, such as 21 giving 42 and 5 giving 10.
  if (message == WM_USER + 1) return static_cast<LRESULT>(wParam * 2);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class MessagesTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    seen = &log_;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &RecordingProc;
    wc.lpszClassName = u"TESTWINDOW";
    ASSERT_NE(RegisterClassW(&wc), 0);
    hwnd_ = CreateWindowExW(0, u"TESTWINDOW", u"Test", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
  }
  void TearDown() override {
    seen = nullptr;
    DeviceTest::TearDown();
  }

  std::vector<UINT> Messages() const {
    std::vector<UINT> out;
    for (const Seen& s : log_) out.push_back(s.message);
    return out;
  }

  std::vector<Seen> log_;
  HWND hwnd_ = nullptr;
};

TEST_F(MessagesTest, PostedMessagesArriveInOrderAndSendIsImmediate) {
  for (WPARAM i = 0; i < 5; ++i) ASSERT_TRUE(PostMessageW(hwnd_, WM_USER, i, 0));
  EXPECT_EQ(SendMessageW(hwnd_, WM_USER + 1, 21, 0), 42);
  // Posts stay queued until a pump runs, so only the sent message is logged so far.
  ASSERT_EQ(log_.size(), 1u) << "SendMessageW must not wait for the queue";
  // PumpUntilIdle returns the count it dispatched, here the five posts, and they arrive in post
  // order so log_[1] to log_[5] carry wParam 0 to 4.
  EXPECT_EQ(headless::PumpUntilIdle(), 5);
  ASSERT_EQ(log_.size(), 6u);
  for (WPARAM i = 0; i < 5; ++i) EXPECT_EQ(log_[i + 1].wParam, i);
}

TEST_F(MessagesTest, SendFromAnotherThreadRunsOnTheUiThread) {
  LRESULT result = 0;
  std::thread other([&] { result = SendMessageW(hwnd_, WM_USER + 1, 5, 0); });
  // The other thread blocks in SendMessageW until this thread pumps; the procedure, and so the log
  // write, runs here, with a ten-second limit.
  ASSERT_TRUE(headless::PumpUntil([&] { return !log_.empty(); }, std::chrono::seconds(10)));
  other.join();
  EXPECT_EQ(result, 10);
}

TEST_F(MessagesTest, QuitComesAfterPostedMessages) {
  PostMessageW(hwnd_, WM_USER, 1, 0);
  PostQuitMessage(3);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER);
  // GetMessageW returns false for WM_QUIT but still fills msg, whose wParam carries the code given
  // to PostQuitMessage.
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessagesTest, TimersFollowTheVirtualClock) {
  ASSERT_EQ(SetTimer(hwnd_, 1, 1000, nullptr), 1u);
  // 999 ms is one short of the 1000 ms interval and the next millisecond fires the timer, so
  // timers follow only the virtual clock.
  headless::AdvanceClock(std::chrono::milliseconds(999));
  EXPECT_TRUE(log_.empty());
  headless::AdvanceClock(std::chrono::milliseconds(1));
  EXPECT_EQ(Messages(), std::vector<UINT>{WM_TIMER});

  // A long advance fires the timer as often as real time would.
  log_.clear();
  headless::AdvanceClock(std::chrono::seconds(61));
  // 61 seconds at a 1000 ms interval gives 61 WM_TIMER messages, with none merged.
  EXPECT_EQ(log_.size(), 61u);

  ASSERT_TRUE(KillTimer(hwnd_, 1));
  log_.clear();
  headless::AdvanceClock(std::chrono::seconds(5));
  EXPECT_TRUE(log_.empty());
  // The second kill fails because timer 1 no longer exists.
  EXPECT_FALSE(KillTimer(hwnd_, 1));
}

TEST_F(MessagesTest, DestroyedWindowsRejectPostsAndDropTheirTimers) {
  SetTimer(hwnd_, 2, 100, nullptr);
  PostMessageW(hwnd_, WM_USER, 7, 0);
  ASSERT_TRUE(DestroyWindow(hwnd_));
  // Neither the queued WM_USER nor the timer reaches the procedure; WM_DESTROY is the only message
  // logged.
  EXPECT_EQ(Messages(), std::vector<UINT>{WM_DESTROY});
  EXPECT_FALSE(IsWindow(hwnd_));
  EXPECT_FALSE(PostMessageW(hwnd_, WM_USER, 0, 0));
  log_.clear();
  headless::AdvanceClock(std::chrono::seconds(1));
  EXPECT_TRUE(log_.empty()) << "nothing reaches a destroyed window";
  // A send to a destroyed window returns 0 rather than the doubled 2.
  EXPECT_EQ(SendMessageW(hwnd_, WM_USER + 1, 1, 0), 0);
}

TEST_F(MessagesTest, CloseDestroysThroughTheDefaultProcedure) {
  // RecordingProc passes WM_CLOSE on to DefWindowProcW, which destroys the window and takes it out
  // of FindWindowW's reach.
  SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd_));
  EXPECT_EQ(FindWindowW(u"TESTWINDOW", nullptr), nullptr);
}

TEST_F(MessagesTest, FindWindowByClassAndTitle) {
  EXPECT_EQ(FindWindowW(u"TESTWINDOW", nullptr), hwnd_);
  EXPECT_EQ(FindWindowW(nullptr, u"Test"), hwnd_);
  EXPECT_EQ(FindWindowW(u"OTHER", nullptr), nullptr);
}

TEST_F(MessagesTest, DefaultSizeFillsTheVisibleDesktop) {
  RECT client;
  ASSERT_TRUE(GetClientRect(hwnd_, &client));
  EXPECT_EQ(client.right, 240);
  EXPECT_GT(client.bottom, 200);
  EXPECT_LT(client.bottom, 320);
}

}  // namespace
