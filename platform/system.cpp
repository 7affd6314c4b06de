#include "platform/system.h"

#include <sched.h>
#include <sys/resource.h>

#include <ctime>
#include <system_error>

#include "platform/process.h"

namespace platform {

void set_process_priority(Priority priority) {
    constexpr int nice_values[] = {19, 10, 0, -5};
    setpriority(PRIO_PROCESS, 0, nice_values[static_cast<int>(priority)]);
}

int processor_count() {
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

double process_cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

bool shut_down_system() {
    try {
        return run_process({"systemctl", {"poweroff"}}) == 0;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace platform
