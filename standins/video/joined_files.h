// Files read one behind the other as one run of bytes. FFmpeg reads through this and never takes a name for an address.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "standins/video/ffmpeg.h"

namespace video {

using Files = std::vector<std::filesystem::path>;

class JoinedFiles {
public:
    explicit JoinedFiles(const Files& files);
    JoinedFiles(const JoinedFiles&) = delete;
    JoinedFiles& operator=(const JoinedFiles&) = delete;

    // A new reader that stands at the first byte. An earlier one must not be used any more.
    Owned<AVIOContext> open();

    // Gives the number of bytes read, which is less than asked for at the end of a file, or FFmpeg's code for a
    // failure.
    int read_at(int64_t position, uint8_t* bytes, int count);

private:
    struct Part {
        std::filebuf file;
        int64_t start = 0;
        int64_t end = 0;
    };

    static int read(void* self, uint8_t* bytes, int count);
    static int64_t seek(void* self, int64_t offset, int whence);

    std::vector<Part> parts_;
    int64_t position_ = 0;
};

}  // namespace video
