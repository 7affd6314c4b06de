/*
 * Writes records to a file that stays or to a locked scratch file that goes on close. Both kinds
 * share one descriptor, and temporary_ decides whether close() deletes the name. append() copes
 * with partial writes and full pipes, while read() needs a file from create_temporary(), since
 * create() opens for writing only.
 */
#include "platform/record_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/paths.h"

namespace platform {
namespace {

// Between our open and our lock the previous owner may have deleted the file, and a third process made a new one.
bool still_has_name(int descriptor, const std::filesystem::path& file) {
    struct stat opened, named;
    return fstat(descriptor, &opened) == 0 && lstat(file.c_str(), &named) == 0 && S_ISREG(opened.st_mode) &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

bool RecordFile::create(const std::filesystem::path& file, std::function<bool()> stopped) {
    // Comes before path_ changes, since closing a temporary file unlinks it by the old path.
    close();
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) unlink(file.c_str());
    path_ = file;
    stopped_ = std::move(stopped);
    PipeWait reader(file, stopped_);
    if (!reader.ready()) return false;
    descriptor_ = reader.take_descriptor();
    if (!is_open()) descriptor_ = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    return is_open();
}

bool RecordFile::create_temporary(const std::filesystem::path& file) {
    close();
    descriptor_ = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    path_ = file;
    // Emptied only under the lock: O_TRUNC at the open would wipe a file that another process
    // still holds. On a failure temporary_ stays false, so close() leaves the name alone.
    temporary_ = is_open() && flock(descriptor_, LOCK_EX | LOCK_NB) == 0 && still_has_name(descriptor_, file) &&
                 ftruncate(descriptor_, 0) == 0;
    if (!temporary_) close();
    return is_open();
}

bool RecordFile::close() {
    if (std::exchange(temporary_, false)) unlink(path_.c_str());  // while the lock still holds
    return !is_open() || ::close(std::exchange(descriptor_, -1)) == 0;
}

bool RecordFile::append(std::span<const uint8_t> bytes) {
    constexpr int nap_ms = 50;
    while (!bytes.empty()) {
        const ssize_t written = write(descriptor_, bytes.data(), bytes.size());
        if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (stopped_()) return false;
            // Sleeps until there is room, but at most 50 ms, so that `stopped_` is asked again
            // soon.
            pollfd room = {.fd = descriptor_, .events = POLLOUT, .revents = 0};
            poll(&room, 1, nap_ms);
            continue;
        }
        if (written <= 0) return false;
        bytes = bytes.subspan(written);
    }
    return true;
}

bool RecordFile::read(int64_t number, std::span<uint8_t> record) const {
    const auto size = std::ssize(record);
    // Record 3 of 100-byte records starts at byte 200. A short read, as past the end, gives false.
    return pread(descriptor_, record.data(), size, (number - 1) * size) == size;
}

}  // namespace platform
