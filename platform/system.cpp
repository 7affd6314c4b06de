#include "platform/system.h"

#include <sched.h>
#include <semaphore.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <system_error>
#include <thread>

#include "platform/process.h"

namespace platform {
namespace {

void (*quit_handler)() = nullptr;
std::atomic<pthread_t> working_thread;
std::atomic<int> working_posts = 0;  // how many QuitSignalsReachThisThread live
std::atomic<int> quit_signal = 0;    // the first that came
sem_t quit_came;

// The working thread gets the signal as well, to break off its call.
void on_quit_signal(int signal) {
    const int interrupted_error = errno;
    quit_handler();
    int none = 0;
    if (quit_signal.compare_exchange_strong(none, signal)) sem_post(&quit_came);
    if (const pthread_t working = working_thread; !pthread_equal(working, pthread_self()))
        pthread_kill(working, signal);
    errno = interrupted_error;
}

// A quit that comes while the working thread is on its way into a blocking call, in a library's set-up say, breaks
// nothing off, and the call would wait for ever. So the working thread is signalled again now and then for as long as
// it holds its post: a call that it enters after the quit fails soon after.
void knock_while_working() {
    while (sem_wait(&quit_came) != 0) {
    }
    while (true) {
        if (working_posts > 0) pthread_kill(working_thread, quit_signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The knocking thread takes no quit signal itself: it starts with them blocked.
void start_knocking() {
    sem_init(&quit_came, 0, 0);
    sigset_t quits, before;
    sigemptyset(&quits);
    for (int request : {SIGINT, SIGTERM}) sigaddset(&quits, request);
    pthread_sigmask(SIG_BLOCK, &quits, &before);
    std::thread(knock_while_working).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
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
    static const bool knocking = (start_knocking(), true);
    (void)knocking;
    quit_handler = quit;
    working_thread = pthread_self();
    struct sigaction action = {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // without SA_RESTART
    for (int request : {SIGINT, SIGTERM}) sigaction(request, &action, nullptr);
}

QuitSignalsReachThisThread::QuitSignalsReachThisThread() : before_(working_thread.exchange(pthread_self())) {
    ++working_posts;
}

QuitSignalsReachThisThread::~QuitSignalsReachThisThread() {
    --working_posts;
    working_thread = before_;
}

bool shut_down_system() {
    try {
        return run_process({"systemctl", {"poweroff"}}) == 0;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace platform
