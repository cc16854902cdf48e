#pragma once

#include <functional>

// Runs work on a thread of its own and returns when it is done. Meanwhile
// this thread's event loop goes on, so the clock keeps ticking and ringing;
// user input waits until the work is over. An exception thrown by work is
// thrown again here.
void runOffThread(const std::function<void()>& work);
