/*
 * Decodes an MPEG-2 stream through libavcodec and measures the result. decode_mpeg2 lets a parser
 * cut the stream into coded pictures, notes the type, size and duration of each, and feeds it to
 * the decoder, whose frames picture_of copies into plain vectors. lowest_vbv_fullness then replays
 * the coded pictures against the stream's own rate and buffer size. The two difference functions
 * compare samples and need no stream.
 */
#include "tests/support/mpeg2_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace test {
namespace {

// The free functions of libavcodec take the address of a pointer and clear it, so the deleter
// hands them its own copy.
template <auto free, class Object>
auto owned(Object* object) {
    return std::unique_ptr<Object, void (*)(Object*)>(object, [](Object* gone) { free(&gone); });
}

void require(bool sound, const char* what) {
    if (!sound) throw std::runtime_error(what);
}

DecodedPicture picture_of(const AVFrame& frame) {
    require(frame.decode_error_flags == 0, "the decoder concealed errors");
    DecodedPicture picture = {
        av_get_picture_type_char(frame.pict_type), frame.interlaced_frame != 0, frame.top_field_first != 0, {}, {}};
    const AVPixFmtDescriptor& format = *av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    for (int plane = 0; plane < 3; ++plane) {
        // The row count follows the pixel format: 4:2:0 halves the chroma rows, 4:2:2 keeps them
        // all. The chroma width is halved in either case.
        for (int y = 0; y < frame.height >> (plane ? format.log2_chroma_h : 0); ++y) {
            // linesize may exceed the visible width, so each row is copied by itself.
            const uint8_t* const row = frame.data[plane] + y * frame.linesize[plane];
            picture.planes[plane].insert(picture.planes[plane].end(), row,
                                         row + (plane ? frame.width / 2 : frame.width));
        }
    }
    if (const AVFrameSideData* side = av_frame_get_side_data(&frame, AV_FRAME_DATA_PANSCAN)) {
        const auto& position = reinterpret_cast<const AVPanScan*>(side->data)->position[0];
        picture.pan_scan = {position[0], position[1]};
    }
    return picture;
}

}  // namespace

DecodedStream decode_mpeg2(std::string_view stream) {
    // The strict mode takes a sequence end code for damage.
    if (stream.ends_with(std::string_view("\0\0\1\xB7", 4))) stream.remove_suffix(4);
    // The bitstream readers may read past the end of their input, so libavcodec asks for this many
    // zero bytes after it.
    const std::string padded = std::string(stream) + std::string(AV_INPUT_BUFFER_PADDING_SIZE, '\0');

    const AVCodec* const codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
    const auto decoder = owned<avcodec_free_context>(avcodec_alloc_context3(codec));
    const auto frame = owned<av_frame_free>(av_frame_alloc());
    const auto packet = owned<av_packet_free>(av_packet_alloc());
    const std::unique_ptr<AVCodecParserContext, void (*)(AVCodecParserContext*)> parser(av_parser_init(codec->id),
                                                                                        av_parser_close);
    // AV_EF_EXPLODE turns detected errors into failures, which the checks below make exceptions.
    decoder->err_recognition = AV_EF_BITSTREAM | AV_EF_BUFFER | AV_EF_EXPLODE;
    require(avcodec_open2(decoder.get(), codec, nullptr) == 0, "no decoder");

    DecodedStream decoded{};
    const auto decode = [&](const AVPacket* data) {
        require(avcodec_send_packet(decoder.get(), data) == 0, "the decoder refused a picture");
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) decoded.pictures.push_back(picture_of(*frame));
    };
    // A last call without data brings out the last picture.
    for (int at = 0, left = 1; left > 0;) {
        // Once all bytes are used, left is 0. The parser is then called one more time, to release
        // the picture it still holds, and the loop ends.
        left = static_cast<int>(stream.size()) - at;
        at += av_parser_parse2(parser.get(), decoder.get(), &packet->data, &packet->size,
                               reinterpret_cast<const uint8_t*>(padded.data()) + at, left, AV_NOPTS_VALUE,
                               AV_NOPTS_VALUE, 0);
        // The parser took bytes but has no whole picture yet.
        if (packet->size == 0) continue;
        // repeat_pict is one less than the duration in fields: 1 for a plain frame of 2 fields, 2
        // for one that repeats a field.
        decoded.coded.push_back({av_get_picture_type_char(static_cast<AVPictureType>(parser->pict_type)), packet->size,
                                 parser->repeat_pict + 1});
        decode(packet.get());
    }
    // A null packet starts draining, which releases the frames held back for reordering.
    decode(nullptr);

    decoded.width = decoder->width;
    decoded.height = decoder->height;
    decoded.profile = decoder->profile;
    decoded.level = decoder->level;
    decoded.frame_rate = av_q2d(decoder->framerate);
    decoded.max_bitrate = decoder->rc_max_rate;
    // The decoder keeps vbv_buffer_size_value to itself: bits 83 to 92 of the stream.
    decoded.vbv_bits = ((stream[10] & 0x1F) << 5 | (stream[11] & 0xF8) >> 3) * 16384;
    return decoded;
}

// Starts with a full buffer, takes each picture out at once, then refills at the maximum rate for
// as long as the decoder waits. At 8,000,000 bit/s and 25 frames/s, a picture of 50,000 bytes
// takes 400,000 bits and two fields bring back 320,000. A result below zero means that a picture
// came too late.
double lowest_vbv_fullness(const DecodedStream& stream) {
    double fullness = stream.vbv_bits, lowest = fullness;
    int anchor_fields = 2;
    for (const CodedPicture& picture : stream.coded) {
        fullness -= 8 * picture.bytes;
        lowest = std::min(lowest, fullness);
        const int fields = picture.type == 'B' ? picture.fields : std::exchange(anchor_fields, picture.fields);
        fullness = std::min<double>(fullness + fields * stream.max_bitrate / (2 * stream.frame_rate), stream.vbv_bits);
    }
    return lowest;
}

// b must hold at least as many samples as a. An empty a gives 0.
int largest_difference(std::span<const uint8_t> a, const uint8_t* b) {
    int largest = 0;
    for (uint8_t sample : a) largest = std::max(largest, std::abs(sample - *b++));
    return largest;
}

// The sum is divided by the size of a, which must not be empty. {10, 12} against {13, 12} gives 9
// / 2 = 4.5.
double mean_squared_difference(std::span<const uint8_t> a, const uint8_t* b) {
    int64_t sum = 0;
    for (uint8_t sample : a) {
        const int difference = sample - *b++;
        sum += difference * difference;
    }
    return static_cast<double>(sum) / a.size();
}

}  // namespace test
