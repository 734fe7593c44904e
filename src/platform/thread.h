// Threads of the device: workers run at the lowest normal priority; Sleep is in real time.
#pragma once

#include <functional>
#include <thread>

#include "platform/types.h"

// Starts `work` on a new thread at the lowest priority of the normal class (nice 19), which still
// gets a share of a busy processor.
std::thread StartIdleWorker(std::function<void()> work);

void Sleep(DWORD milliseconds);
