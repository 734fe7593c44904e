#include "platform/thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

namespace {

// The lowest priority of the normal scheduling class.
constexpr int kWorkerNice = 19;

thread_local bool lowered = false;

}  // namespace

std::thread StartWorkerThread(std::function<void()> work) { return std::thread(std::move(work)); }

void LowerWorkerPriority() {
  if (lowered) return;
  lowered = true;
  // Lowest normal priority rather than the idle class: an idle-class thread gets no processor
  // time at all while any normal process runs, so on a busy machine it might never finish. On
  // Linux the nice value belongs to the thread (its id given as the process). Best effort:
  // refused, the worker keeps normal priority.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNice);
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
