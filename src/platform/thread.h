// Threads of the device: workers that start at normal priority and step down to the lowest normal
// priority once nobody waits for them; Sleep is in real time.
#pragma once

#include <functional>
#include <thread>

#include "platform/types.h"

// Starts `work` on a new thread at normal priority. Workers lower themselves with
// LowerWorkerPriority once the user no longer waits for what they make.
std::thread StartWorkerThread(std::function<void()> work);

// Moves the calling worker thread to the lowest priority of the normal class (nice 19), which still
// gets a share of a busy processor. One way: without privilege a thread cannot raise its priority
// again. Later calls on the same thread do nothing.
void LowerWorkerPriority();

void Sleep(DWORD milliseconds);
