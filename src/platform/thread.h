// Threads of the device: workers run at idle priority; Sleep is in real time.
#pragma once

#include <functional>
#include <thread>

#include "platform/types.h"

// Starts `work` on a new thread at the lowest scheduling priority (SCHED_IDLE).
std::thread StartIdleWorker(std::function<void()> work);

void Sleep(DWORD milliseconds);
