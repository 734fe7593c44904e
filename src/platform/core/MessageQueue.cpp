/*
 * Gathers posted messages, cross-thread calls and a quit request under one mutex, and wakes the
 * backend after each addition so the user-interface thread looks at the queue. Other threads add
 * through Post, SendAcross, PostAcross and PostQuit; the user-interface thread drains through
 * RunSentCalls, TakePosted and TakeQuit.
 */
#include "MessageQueue.h"

#include "platform/device.h"

void MessageQueue::Post(const MSG& msg) {
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(msg);
  }
  backend_.Wake();
}

LRESULT MessageQueue::SendAcross(std::function<LRESULT()> call) {
  std::future<LRESULT> result;
  {
    std::lock_guard lock(mutex_);
    sent_.push_back(SentCall{std::move(call), {}});
    result = sent_.back().result.get_future();
  }
  backend_.Wake();
  // Blocks the calling thread until RunSentCalls on the user-interface thread runs the call and
  // sets the promise.
  return result.get();
}

void MessageQueue::PostAcross(std::function<void()> call) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  backend_.Wake();
}

void MessageQueue::PostQuit(int exitCode) {
  {
    std::lock_guard lock(mutex_);
    // A later request overwrites the exit code of an earlier one not yet taken.
    quit_ = exitCode;
  }
  backend_.Wake();
}

void MessageQueue::RunSentCalls() {
  for (;;) {
    SentCall sent;
    {
      std::lock_guard lock(mutex_);
      if (sent_.empty()) break;
      sent = std::move(sent_.front());
      sent_.pop_front();
    }
    // The call runs with the lock released, so it may post or send again without blocking on
    // mutex_.
    sent.result.set_value(sent.call());
  }
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard lock(mutex_);
      if (calls_.empty()) return;
      call = std::move(calls_.front());
      calls_.pop_front();
    }
    call();
  }
}

std::optional<MSG> MessageQueue::TakePosted(const std::function<bool(const MSG&)>& accept, bool remove) {
  std::lock_guard lock(mutex_);
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    if (!accept(*it)) continue;
    MSG msg = *it;
    if (remove) posted_.erase(it);
    return msg;
  }
  return std::nullopt;
}

std::optional<int> MessageQueue::TakeQuit(bool remove) {
  std::lock_guard lock(mutex_);
  // A quit waits while any posted message remains, so those are taken first.
  if (!quit_ || !posted_.empty()) return std::nullopt;
  int code = *quit_;
  if (remove) quit_.reset();
  return code;
}
