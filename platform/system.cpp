#include "platform/system.h"

#include <sched.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <system_error>

#include "platform/process.h"

namespace platform {
namespace {

void (*quit_handler)() = nullptr;

void on_quit_signal(int) {
    const int interrupted_error = errno;
    quit_handler();
    errno = interrupted_error;
}

}  // namespace

void set_process_priority(Priority priority) {
    constexpr int nice_values[] = {19, 10, 0, -5};
    setpriority(PRIO_PROCESS, 0, nice_values[static_cast<int>(priority)]);
}

int processor_count() {
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

double process_cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void handle_quit_signals(void (*quit)()) {
    quit_handler = quit;
    struct sigaction action = {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // without SA_RESTART
    for (int request : {SIGINT, SIGTERM}) sigaction(request, &action, nullptr);
}

bool shut_down_system() {
    try {
        return run_process({"systemctl", {"poweroff"}}) == 0;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace platform
