// The frames of a video by their numbers, the same in any order of access.
//
// Timestamps are missing or wrong too often to number frames by. The reader counts instead: the packets from one key
// packet up to the next, a GOP, hold a run of frames that the index gives, and the decoder delivers them in display
// order, each marked with its packet. So the count starts anew with every GOP, and damage shifts nothing beyond it.
#pragma once

#include <vector>

#include "standins/video/packet_reader.h"

namespace video {

struct Properties {
    int width = 0;  // both rounded down to even
    int height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    AVRational rate{};
    int frame_count = 0;
    bool intra_only = false;  // a step back costs no more than a step forward
};

class Reader {
public:
    // Several files are the pieces of one byte stream.
    explicit Reader(const Files& files);

    const Properties& properties() const { return properties_; }

    // `n` is below the frame count. An `Error` when the file lacks that frame.
    Frame frame(int n);

private:
    struct Gop {
        int first_packet;
        int first_frame;
    };

    // The frames from `begin` up to `end` show one picture, or are lost.
    struct Run {
        Frame picture;
        int begin = 0;
        int end = 0;
    };

    void open_decoder();
    void inspect_opening(int first_key);
    void list_gops(int first_key);

    // The GOP that holds a packet or a frame, as `first` chooses.
    int gop_with(int Gop::*first, int number) const;

    void restart(int packet);
    Frame decode();
    void jump(int from_gop, int to_gop);
    void advance();

    Demuxer demuxer_;
    PacketIndex index_;
    PacketReader packets_;
    Owned<AVCodecContext> decoder_;
    Properties properties_;
    std::vector<Gop> gops_;  // and one more, which marks the end

    int gop_ = 0;                // of the current run
    int unseen_packet_ = 0;      // no picture has come from this packet or a later one
    int first_sound_frame_ = 0;  // frames before it were decoded only as references, or not at all
    Run gap_;                    // between the current run and the one before
    Run current_;
};

}  // namespace video
