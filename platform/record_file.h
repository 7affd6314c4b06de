// Binary files that are written and read in fixed-size records.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

namespace platform {

class RecordFile {
public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() { close(); }

    // A file to keep. A regular file of that name is deleted first; a device or a pipe is written to as it is. A pipe
    // is waited for, until it has a reader and whenever it is full, for as long as `stopped` gives false.
    bool create(const std::filesystem::path& file, std::function<bool()> stopped = [] { return false; });

    // An empty file that is locked while it is open and deleted when it is closed.
    // It fails when another process holds the name, and takes over what a process that is gone left behind.
    bool create_temporary(const std::filesystem::path& file);

    // False when the system reports only now that data was lost.
    bool close();

    bool is_open() const { return descriptor_ >= 0; }
    const std::filesystem::path& path() const { return path_; }

    // Writes behind what was written before.
    bool append(std::span<const uint8_t> bytes);

    // Reads record `number`, counted from 1, of a file whose records are all as large as `record`.
    bool read(int64_t number, std::span<uint8_t> record) const;

private:
    std::filesystem::path path_;
    std::function<bool()> stopped_ = [] { return false; };
    int descriptor_ = -1;
    bool temporary_ = false;
};

}  // namespace platform
