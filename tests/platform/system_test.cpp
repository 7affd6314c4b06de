// How a quit signal reaches the thread that does the work.
#include "platform/system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::atomic<bool> quit = false;

// The quit comes while the working thread is still on its way to the call that would wait: the read must fail as
// interrupted all the same, not wait for the byte that is written much later.
TEST(QuitSignals, BreakOffACallThatTheWorkingThreadEntersAfterTheQuit) {
    platform::handle_quit_signals([] { quit = true; });
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ssize_t result = 0;
    int error = 0;
    std::thread working([&] {
        const platform::QuitSignalsReachThisThread signals;
        while (!quit) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(100ms);
        char byte;
        result = read(ends[0], &byte, 1);
        error = errno;
    });
    std::this_thread::sleep_for(50ms);
    kill(getpid(), SIGINT);
    std::this_thread::sleep_for(3s);
    ASSERT_EQ(write(ends[1], "x", 1), 1);  // ends a read that nothing broke off
    working.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, EINTR);
}

}  // namespace
