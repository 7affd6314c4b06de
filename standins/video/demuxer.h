// The packets of the video stream of a container.
#pragma once

#include <string_view>

#include "standins/video/joined_files.h"

namespace video {

class Demuxer {
public:
    explicit Demuxer(const Files& files);

    // Both are replaced by a rewind.
    AVStream& stream() const { return *format_->streams[stream_number_]; }
    std::string_view container() const { return format_->iformat->name; }

    // Whether the container, as AVI and MP4 do, brought a table with every packet of the stream.
    bool has_packet_table() const { return has_packet_table_; }

    // What the headers and the first timestamps say.
    AVRational nominal_rate() const;

    // A context for the stream's decoder or parser, not yet opened.
    Owned<AVCodecContext> codec_context() const;

    // False at the end.
    bool read(AVPacket& packet);

    // Goes near the packet with that place and time, as a rule before it. The next packet may be a fragment.
    bool seek(int64_t position, int64_t timestamp);

    void rewind();

    // Reads past the container. False when not all the bytes are there.
    bool read_at(int64_t position, uint8_t* bytes, int count) {
        return files_.read_at(position, bytes, count) == count;
    }

private:
    JoinedFiles files_;
    std::string name_;  // its extension helps to tell the container
    Owned<AVIOContext> io_;
    Owned<AVFormatContext> format_;
    int stream_number_ = 0;
    bool has_packet_table_ = false;
};

// Whether a container is a plain run of packets, which may be cut into files at any byte.
bool is_byte_stream(std::string_view container);

}  // namespace video
