// A named pipe in place of an output file. It holds one page, so its writer stands still until the test reads on.
#pragma once

#include <filesystem>
#include <string>

namespace test {

class StreamPipe {
public:
    explicit StreamPipe(const std::filesystem::path& name);
    StreamPipe(const StreamPipe&) = delete;
    StreamPipe& operator=(const StreamPipe&) = delete;
    ~StreamPipe();

    // Waits for the first bytes. False when none come.
    bool wait_for_data() const;

    // All that is written until the writer closes its end.
    std::string drain() const;

private:
    int descriptor_;
};

}  // namespace test
