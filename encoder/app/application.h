// A run as the user sees it: the encode, then the error's countdown or the wait, then the shutdown.
#pragma once

#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

#include "encoder/app/run.h"

namespace movra {

// What the dialog is to the thread that does the run.
class RunDisplay : public Display {
public:
    virtual void show_settings(const EncSettings&) = 0;

    // The files are closed; only countdowns follow.
    virtual void encode_ended() = 0;

    // The "shutdown" check box.
    virtual bool shutdown_flag() const = 0;
};

// What a run does to the world outside its files. Tests replace it.
struct Surroundings {
    std::function<void(std::chrono::milliseconds)> sleep = [](auto time) { std::this_thread::sleep_for(time); };
    std::function<bool()> shut_down = platform::shut_down_system;
    std::ostream* errors = &std::cerr;
};

// Both take the calling thread until all is over, and return the exit code. A quit ends every countdown.
int run_silently(const GivenSettings& given, const RunControl& control, const Surroundings& surroundings = {});
int run_displayed(const GivenSettings& given, const RunControl& control, RunDisplay& display,
                  const Surroundings& surroundings = {});

// The dialog's library is handed the program's run: one copy of the run, and of its signal handling, in a process.
using RunDisplayedFunction = decltype(run_displayed);

}  // namespace movra
