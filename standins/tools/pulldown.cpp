/*
 * Rewrites the headers of an MPEG-2 stream in place so that a decoder repeats fields, without
 * touching the coded pictures. UnitReader cuts the input at its start codes, rewrite changes the
 * units that matter and notes in Stream what later ones depend on, and apply_pulldown writes them
 * out in the same order. The units must therefore pass in stream order: the sequence header sets
 * the rows its extension needs, and a picture header gives the display number from which the field
 * flags of its coding extension follow.
 */
#include "standins/tools/pulldown.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "platform/text.h"
#include "standins/tools/tool.h"

namespace tools {
namespace {

// Rates are counted in frames per 1,001,000 seconds, which makes both 24000/1001 and three decimals whole numbers.
constexpr int64_t whole(int rate) { return rate * 1'001'000; }
constexpr int64_t ntsc(int rate) { return rate * 1'000'000; }

// By frame_rate_code, from 1.
constexpr int64_t mpeg_rates[] = {ntsc(24), whole(24), whole(25), ntsc(30), whole(30), whole(50), ntsc(60), whole(60)};

// An unreadable text becomes 0 and fails the range test, which is written so that NaN fails it
// too.
int64_t parse_rate(std::string_view text) {
    const double rate = platform::parse_number<double>(text).value_or(0);
    if (!(rate >= 10 && rate <= 100)) throw Failure('"' + std::string(text) + "\" is no frame rate");
    const int nominal = std::lround(rate);
    // For "23.976", nominal is 24 and 24 / 1.001 is 23.97602, so the result is 24,000,000. A whole
    // rate is never mistaken for its NTSC kin, since from 10 up the two are almost 0.01 or more
    // apart.
    if (std::abs(rate - nominal / 1.001) < 0.005) return ntsc(nominal);
    return std::llround(rate * whole(1));
}

// The length is given because the first zero byte would otherwise end the string.
constexpr std::string_view start_code_prefix{"\0\0\1", 3};
constexpr size_t start_code_size = 4;

enum StartCode { picture_start = 0, last_slice = 0xAF, sequence_header = 0xB3, extension = 0xB5, group_start = 0xB8 };
enum ExtensionId { sequence_extension = 1, picture_coding_extension = 8 };

// A field of a header, by its first bit behind the start code.
struct Field {
    size_t offset;
    size_t width = 1;
};

// Offsets in an extension count from its identifier, which fills the first four bits.
constexpr Field horizontal_size{0, 12}, vertical_size{12, 12}, frame_rate_code{28, 4};
constexpr Field extension_id{0, 4};
constexpr Field progressive_sequence{12}, chroma_format{13, 2}, frame_rate_extension{41, 7};
constexpr Field temporal_reference{0, 10}, picture_coding_type{10, 3};
constexpr Field picture_structure{22, 2}, top_field_first{24}, concealment_motion_vectors{26}, intra_vlc_format{28},
    repeat_first_field{30}, chroma_420_type{31}, progressive_frame{32};

constexpr int chroma_420 = 1, frame_picture = 3;

// A start code with all that follows it up to the next one.
struct Unit {
    std::string bytes;

    // Without the cast, codes from 0x80 up would be negative where char is signed.
    int code() const { return static_cast<uint8_t>(bytes[start_code_size - 1]); }
    bool is_slice() const { return code() > picture_start && code() <= last_slice; }

    int get(Field field) {
        int value = 0;
        for (size_t bit = field.offset; bit < field.offset + field.width; ++bit) {
            value = value << 1 | ((byte_of(bit) & mask_of(bit)) != 0);
        }
        return value;
    }

    // Writes from the last bit of the field to the first, taking the lowest bit of the value each
    // time. Bits of the value beyond the field's width are dropped.
    void set(Field field, int value) {
        for (size_t bit = field.offset + field.width; bit-- > field.offset; value >>= 1) {
            byte_of(bit) = static_cast<char>(value & 1 ? byte_of(bit) | mask_of(bit) : byte_of(bit) & ~mask_of(bit));
        }
    }

    // Bit 0 is the highest of its byte: bit 10 lies in byte 1 under the mask 0x20.
    static int mask_of(size_t bit) { return 0x80 >> bit % 8; }

    // Both get and set go through this check, so a field beyond the end of a unit ends the run
    // instead of reaching outside the string.
    char& byte_of(size_t bit) {
        if (start_code_size + bit / 8 >= bytes.size()) throw Failure("a header of the stream is cut short");
        return bytes[start_code_size + bit / 8];
    }
};

class UnitReader {
public:
    explicit UnitReader(std::istream& input) : input_(input) {
        refill();
        if (!buffer_.starts_with(std::string(start_code_prefix) + static_cast<char>(sequence_header))) {
            throw Failure("the input is not an MPEG-2 video stream");
        }
    }

    // Looks for the next start code behind the unit's own. A refill moves the unit to the front of
    // the buffer, so the search starts over from there. At the end of the input, end is npos and
    // the unit takes all that is left; a rest too short for a start code is not passed on.
    bool read(Unit& unit) {
        size_t end;
        while ((end = buffer_.find(start_code_prefix, start_ + start_code_size)) == buffer_.npos && refill()) continue;
        unit.bytes.assign(buffer_, start_, end - start_);
        start_ += unit.bytes.size();
        return unit.bytes.size() >= start_code_size;
    }

private:
    bool refill() {
        constexpr size_t chunk_size = 1 << 20;
        buffer_.erase(0, std::exchange(start_, 0));
        const size_t kept = buffer_.size();
        buffer_.resize(kept + chunk_size);
        // A short last read sets the fail and end flags but not bad, so only a real read error
        // throws.
        if (input_.read(&buffer_[kept], chunk_size).bad()) throw Failure("the input can't be read");
        buffer_.resize(kept + input_.gcount());
        return input_.gcount() > 0;
    }

    std::istream& input_;
    std::string buffer_;
    size_t start_ = 0;
};

// What the headers so far have said.
struct Stream {
    int columns = 0, rows = 0;  // of macroblocks
    int chroma_format = 0;      // 0 until a sequence extension is met
    // Set when a progressive sequence with an odd number of macroblock rows is turned into an
    // interlaced one.
    bool lacks_row = false;
    // The difference of the two is the place of a picture in its group, in coded order.
    int64_t pictures = 0, pictures_before_group = 0;
    int64_t display_number = 0;
    int picture_type = 0;
    bool intra_vlc_format = false;
    // Settled by the first picture that gets new flags, then kept for the whole stream so that the
    // fields go on alternating.
    std::optional<bool> starts_with_top_field;
};

bool repeats_fields(const Pulldown& pulldown) { return pulldown.fields > 2 * pulldown.frames; }

// The quotient is rounded up. From 23.976 to 29.97 there are 2.5 fields for a frame, so frames 0
// to 4 begin at fields 0, 3, 5, 8 and 10 and last 3, 2, 3 and 2 fields. As plan_pulldown keeps the
// ratio between 2 and 3, a frame gets either 2 or 3.
int64_t fields_before(const Pulldown& pulldown, int64_t frame) {
    return (frame * pulldown.fields + pulldown.frames - 1) / pulldown.frames;
}

// Only an interlaced sequence can repeat a field, and it has an even number of macroblock rows.
void rewrite_sequence_extension(const Pulldown& pulldown, Stream& stream, Unit& unit) {
    stream.chroma_format = unit.get(chroma_format);
    // The extension scales the rate of the sequence header; with zeros in it the frame rate code
    // holds alone.
    unit.set(frame_rate_extension, 0);
    if (!repeats_fields(pulldown)) return;
    // A height of 720 gives 45 rows, but an interlaced sequence of that height has 46. The flag
    // has to be read before it is cleared below.
    stream.lacks_row = unit.get(progressive_sequence) && stream.rows % 2 != 0;
    unit.set(progressive_sequence, 0);
}

void read_picture_header(Stream& stream, Unit& unit) {
    if (stream.chroma_format == 0) throw Failure("the input is MPEG-1, which has no field flags");
    // The temporal reference counts modulo 1024, and a picture is never shown far from where it is coded.
    constexpr int period = 1 << temporal_reference.width;
    // How far the picture is shown from its coded place: in the order I P B B with the references
    // 0, 3, 1, 2, the P picture has 3 - 1 = 2 and gets display number 3.
    const int64_t distance = unit.get(temporal_reference) - (stream.pictures - stream.pictures_before_group);
    // The masking brings the distance into -512 to 511, so a reference that has wrapped still
    // fits: place 1025 with reference 1 gives -1024, which becomes 0.
    stream.display_number = stream.pictures++ + ((distance + period / 2) & (period - 1)) - period / 2;
    stream.picture_type = unit.get(picture_coding_type);
    // The type is later an index into the table of filler_slice, which has entries for 1 to 3.
    if (stream.picture_type < 1 || stream.picture_type > 3) throw Failure("a picture of the stream is damaged");
}

void rewrite_field_flags(const Pulldown& pulldown, Stream& stream, Unit& unit) {
    if (unit.get(picture_structure) != frame_picture) throw Failure("the stream has field pictures");
    // With these vectors on, intra macroblocks carry motion vectors, which those of the filler row
    // lack.
    if (stream.lacks_row && unit.get(concealment_motion_vectors)) throw Failure("the stream has concealment vectors");
    stream.intra_vlc_format = unit.get(intra_vlc_format);
    if (!stream.starts_with_top_field) {
        stream.starts_with_top_field = unit.get(progressive_frame) || unit.get(top_field_first);
    }
    const int64_t first_field = fields_before(pulldown, stream.display_number);
    // Fields alternate without a break, so a frame that begins at an even field starts like the
    // first one. For first fields 0, 3, 5 and 8 in a stream that starts with the top field, the
    // flag is 1, 0, 0, 1 and the repeat flag below is 1, 0, 1, 0.
    unit.set(top_field_first, (first_field % 2 == 0) == *stream.starts_with_top_field);
    unit.set(repeat_first_field, fields_before(pulldown, stream.display_number + 1) - first_field == 3);
    unit.set(chroma_420_type, stream.chroma_format == chroma_420);
    // MPEG-2 allows a repeated field only in a progressive frame, and in 4:2:0 the chroma flag
    // above must equal this one.
    unit.set(progressive_frame, 1);
}

void rewrite(const Pulldown& pulldown, Stream& stream, Unit& unit) {
    if (unit.code() == sequence_header) {
        stream.columns = (unit.get(horizontal_size) + 15) / 16;
        stream.rows = (unit.get(vertical_size) + 15) / 16;
        unit.set(frame_rate_code, pulldown.frame_rate_code);
    } else if (unit.code() == group_start) {
        stream.pictures_before_group = stream.pictures;
    } else if (unit.code() == picture_start) {
        read_picture_header(stream, unit);
    } else if (unit.code() == extension && unit.get(extension_id) == sequence_extension) {
        rewrite_sequence_extension(pulldown, stream, unit);
    } else if (unit.code() == extension && unit.get(extension_id) == picture_coding_extension) {
        if (repeats_fields(pulldown)) rewrite_field_flags(pulldown, stream, unit);
    }
}

// The row that an interlaced sequence has more: flat intra macroblocks, below all that is shown.
std::string filler_slice(const Stream& stream) {
    constexpr const char* intra_macroblock_type[] = {"", "1", "00011", "00011"};
    const std::string end_of_block = stream.intra_vlc_format ? "0110" : "10";
    std::string macroblock = std::string("1") + intra_macroblock_type[stream.picture_type];  // address increment 1
    // Four luma blocks and then the chroma blocks: 2 in 4:2:0, 4 in 4:2:2 and 8 in 4:4:4.
    for (int block = 0; block < 4 + (1 << stream.chroma_format); ++block) {
        macroblock += (block < 4 ? "100" : "00") + end_of_block;  // DC size 0
    }
    std::string bits = "000010";  // quantiser scale code 1, no extra information
    for (int column = 0; column < stream.columns; ++column) bits += macroblock;

    // The last byte of a slice's start code is its row counted from 1, so this is the row below
    // the last coded one.
    Unit slice{std::string(start_code_prefix) + static_cast<char>(stream.rows + 1)};
    // The new bytes are zero, which pads the last one: 2406 bits take 301 bytes.
    slice.bytes.resize(start_code_size + (bits.size() + 7) / 8);
    for (size_t bit = 0; bit < bits.size(); ++bit) slice.set({bit}, bits[bit] == '1');
    return slice.bytes;
}

}  // namespace

Pulldown plan_pulldown(std::string_view source_rate, std::string_view destination_rate) {
    const int64_t source = parse_rate(source_rate), destination = parse_rate(destination_rate);
    const auto* rate = std::ranges::find(mpeg_rates, destination);
    if (rate == std::end(mpeg_rates)) throw Failure("MPEG-2 has no frame rate " + std::string(destination_rate));
    // Multiplying across keeps the comparison in whole numbers, so a ratio of exactly two thirds
    // is accepted.
    if (source > destination || 3 * source < 2 * destination) {
        throw Failure("the source rate must lie between two thirds of the destination rate and that rate itself");
    }
    // From 23.976 to 29.97 this gives code 4, with 60,000,000 fields for 24,000,000 frames.
    return {static_cast<int>(rate - mpeg_rates) + 1, 2 * destination, source};
}

void apply_pulldown(const Pulldown& pulldown, std::istream& input, std::ostream& output) {
    UnitReader reader(input);
    Stream stream;
    bool row_due = false;
    for (Unit unit; output && reader.read(unit);) {
        // That a picture's slices are over shows only when another kind of unit arrives. The
        // filler must go out before rewrite, which would replace the picture type it depends on
        // with that of the next picture.
        if (row_due && !unit.is_slice()) output << filler_slice(stream);
        rewrite(pulldown, stream, unit);
        output << unit.bytes;
        row_due = stream.lacks_row && unit.is_slice();
    }
    // The last picture may have no unit behind it to bring its row out.
    if (row_due) output << filler_slice(stream);
}

}  // namespace tools
