/*
 * Reads what a program writes to a named pipe, waiting with poll so that a silent writer can't
 * hang the test forever.
 */
#include "tests/support/stream_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test {
namespace {

constexpr int page_size = 4096;
constexpr int patience_ms = 300'000;

}  // namespace

StreamPipe::StreamPipe(const std::filesystem::path& name) {
    mkfifo(name.c_str(), 0600);
    // O_NONBLOCK lets the open return before there is a writer.
    descriptor_ = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fcntl(descriptor_, F_SETPIPE_SZ, page_size) < 0) throw std::runtime_error("can't make a pipe");
}

StreamPipe::~StreamPipe() { close(descriptor_); }

bool StreamPipe::wait_for_data() const {
    pollfd request = {descriptor_, POLLIN, 0};
    // When the writer has closed and nothing is left, poll reports a hang-up without POLLIN, which
    // ends drain.
    return poll(&request, 1, patience_ms) > 0 && (request.revents & POLLIN);
}

std::string StreamPipe::drain() const {
    std::string bytes;
    for (char page[page_size]; wait_for_data();) bytes.append(page, read(descriptor_, page, sizeof page));
    return bytes;
}

}  // namespace test
