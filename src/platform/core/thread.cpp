#include "platform/thread.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>

std::thread StartIdleWorker(std::function<void()> work) {
  return std::thread([work = std::move(work)] {
    // Best effort: without SCHED_IDLE the worker still runs, only at normal priority.
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
    work();
  });
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
