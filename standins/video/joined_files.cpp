/*
 * Presents several files as one run of bytes, to FFmpeg through the callbacks read and seek, and
 * to other callers through read_at. The callbacks share position_, while read_at takes its place
 * as an argument and leaves position_ alone. The AVIOContext keeps a plain pointer to this object,
 * which must outlive it and not move.
 */
#include "standins/video/joined_files.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace video {
namespace {

// Packets larger than this are read straight into their own memory.
constexpr int buffer_size = 16 << 10;

}  // namespace

JoinedFiles::JoinedFiles(const Files& files) : parts_(files.size()) {
    int64_t start = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        Part& part = parts_[i];
        std::error_code error;
        const int64_t size = fs::file_size(files[i], error);
        if (error) throw Error(error.message());
        part.file.pubsetbuf(nullptr, 0);
        if (!part.file.open(files[i], std::ios::in | std::ios::binary)) throw Error("the file can't be read");
        part.start = start;
        // A range excludes its end: files of 100 and 50 bytes get 0 to 100 and 100 to 150.
        part.end = start += size;
    }
}

Owned<AVIOContext> JoinedFiles::open() {
    position_ = 0;
    auto* buffer = static_cast<uint8_t*>(av_malloc(buffer_size));
    return own(buffer ? avio_alloc_context(buffer, buffer_size, 0, this, read, nullptr, seek) : nullptr);
}

int JoinedFiles::read_at(int64_t position, uint8_t* bytes, int count) try {
    // The first part that ends behind the position holds it, so 100 falls in the second of those
    // files, and empty files are passed over.
    const auto part = std::ranges::upper_bound(parts_, position, {}, &Part::end);
    if (position < 0 || part == parts_.end()) return AVERROR_EOF;
    part->file.pubseekpos(position - part->start);
    const int got = part->file.sgetn(reinterpret_cast<char*>(bytes), std::min<int64_t>(count, part->end - position));
    return got > 0 ? got : AVERROR_EOF;
} catch (const std::ios::failure&) {
    return AVERROR(EIO);
}

int JoinedFiles::read(void* self, uint8_t* bytes, int count) {
    JoinedFiles& files = *static_cast<JoinedFiles*>(self);
    const int got = files.read_at(files.position_, bytes, count);
    // Error codes are negative and must not move the position.
    files.position_ += std::max(got, 0);
    return got;
}

int64_t JoinedFiles::seek(void* self, int64_t offset, int whence) {
    JoinedFiles& files = *static_cast<JoinedFiles*>(self);
    if (whence == AVSEEK_SIZE) return files.parts_.back().end;
    if (whence != SEEK_SET || offset < 0) return AVERROR(EINVAL);
    return files.position_ = offset;
}

}  // namespace video
