// The posted-message queue of the user-interface thread, with the synchronous hand-over that
// SendMessageW needs from other threads and the quit request. Safe from any thread.
#pragma once

#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>

#include "platform/messages.h"

class DeviceBackend;

class MessageQueue {
 public:
  explicit MessageQueue(DeviceBackend& backend) : backend_(backend) {}

  void Post(const MSG& msg);
  // From a thread other than the user-interface thread: runs `call` on the user-interface thread
  // the next time it looks at its queue, and waits for the result.
  LRESULT SendAcross(std::function<LRESULT()> call);
  // From any thread: runs `call` on the user-interface thread the next time it looks at its queue,
  // without waiting for it. A call never run is destroyed with the queue.
  void PostAcross(std::function<void()> call);
  void PostQuit(int exitCode);

  // User-interface thread: runs calls waiting from other threads, then the posted ones.
  void RunSentCalls();
  // The first posted message that passes `accept`, removed when `remove` is set.
  std::optional<MSG> TakePosted(const std::function<bool(const MSG&)>& accept, bool remove);
  // The quit request, once the posted messages are gone; cleared when `remove` is set.
  std::optional<int> TakeQuit(bool remove);

 private:
  struct SentCall {
    std::function<LRESULT()> call;
    std::promise<LRESULT> result;
  };

  DeviceBackend& backend_;
  std::mutex mutex_;
  std::deque<MSG> posted_;
  std::deque<SentCall> sent_;
  std::deque<std::function<void()>> calls_;
  std::optional<int> quit_;
};
