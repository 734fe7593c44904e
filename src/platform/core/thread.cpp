#include "platform/thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

namespace {

// The lowest priority of the normal scheduling class.
constexpr int kWorkerNice = 19;

}  // namespace

std::thread StartIdleWorker(std::function<void()> work) {
  return std::thread([work = std::move(work)] {
    // Lowest normal priority rather than the idle class: an idle-class thread gets no processor
    // time at all while any normal process runs, so on a busy machine the screen the view waits
    // for would never be mapped. On Linux the nice value belongs to the thread (its id given as
    // the process). Best effort: refused, the worker runs at normal priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNice);
    work();
  });
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
