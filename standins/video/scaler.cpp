#include "standins/video/scaler.h"

#include <utility>

namespace video {
namespace {

// The same samples on every processor.
constexpr int method = SWS_LANCZOS | SWS_ACCURATE_RND | SWS_BITEXACT;

// Where the first row of chroma lies below the first row of luma, in 1/256 of a row. In 4:2:0 that is half a row of
// the frame: a quarter of a row in the top field, three quarters in the bottom field.
int chroma_row_position(AVPixelFormat format, int field, int fields) {
    constexpr int centred = -513;  // the library's own choice
    if (fields == 1 || av_pix_fmt_desc_get(format)->log2_chroma_h != 1) return centred;
    return field == 0 ? 64 : 192;
}

Owned<SwsContext> make_context(const Scaler::Input& input, const Shape& output, int field, int fields) {
    Owned<SwsContext> context = own(sws_alloc_context());
    const std::pair<const char*, int> options[] = {
        {"sws_flags", method},
        {"srcw", input.width},
        {"srch", input.height / fields},
        {"src_format", input.format},
        {"src_range", input.full_range},
        {"src_h_chr_pos", 0},  // MPEG-2 has its chroma on the even luma columns
        {"src_v_chr_pos", chroma_row_position(input.format, field, fields)},
        {"dstw", output.width},
        {"dsth", output.height / fields},
        {"dst_format", output.pixel_format()},
        {"dst_h_chr_pos", 0},
        {"dst_v_chr_pos", chroma_row_position(output.pixel_format(), field, fields)},
    };
    for (const auto& [name, value] : options) av_opt_set_int(context.get(), name, value, 0);
    if (sws_init_context(context.get(), nullptr, nullptr) < 0) throw Error("the picture can't be brought to that form");
    return context;
}

}  // namespace

Scaler::Scaler(const Input& input, const Shape& output) : input_(input), pool_(output) {
    const int fields = input.interlaced ? 2 : 1;
    for (int field = 0; field < fields; ++field) contexts_.push_back(make_context(input, output, field, fields));
}

Scaler::Scaler(const Shape& input, const Shape& output, bool interlaced)
    : Scaler({input.width, input.height, input.pixel_format(), false, interlaced}, output) {}

Picture Scaler::scale(const AVFrame& frame) const { return scale(frame.data, frame.linesize); }

Picture Scaler::scale(const Picture& picture) const {
    const auto& [y, u, v] = picture.planes;
    const uint8_t* const data[max_planes] = {y.data, u.data, v.data};
    const int pitches[max_planes] = {y.pitch, u.pitch, v.pitch};
    return scale(data, pitches);
}

Picture Scaler::scale(const uint8_t* const data[max_planes], const int pitches[max_planes]) const {
    const Picture result = pool_.take();
    const int fields = contexts_.size();
    for (int field = 0; field < fields; ++field) {
        const uint8_t* from[max_planes];
        int from_pitches[max_planes];
        for (int p = 0; p < max_planes; ++p) {
            from[p] = data[p] ? data[p] + field * pitches[p] : nullptr;
            from_pitches[p] = fields * pitches[p];
        }
        const auto [y, u, v] = (input_.interlaced ? result.field(field) : result).planes;
        uint8_t* const to[max_planes] = {y.data, u.data, v.data};
        const int to_pitches[max_planes] = {y.pitch, u.pitch, v.pitch};
        if (sws_scale(contexts_[field].get(), from, from_pitches, 0, input_.height / fields, to, to_pitches) < 0) {
            throw Error("the picture can't be scaled");
        }
    }
    return result;
}

}  // namespace video
