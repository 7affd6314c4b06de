// The coding context of one picture position in a GOP, and the job that asks for a picture to be coded into it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "encoder/base/bit_io.h"
#include "encoder/base/mpeg2.h"
#include "encoder/base/ring_slot.h"
#include "encoder/base/status.h"

namespace movra {

// From a macroblock to its reference block, in samples or in half samples.
struct MotionVector {
    int16_t x = 0;
    int16_t y = 0;
    bool operator==(const MotionVector&) const = default;
};

struct Direction {
    bool use_forward = false;
    bool use_backward = false;
    bool use_bidirectional() const { return use_forward && use_backward; }
    bool operator==(const Direction&) const = default;
};

// The flags of macroblock_type.
inline constexpr uint8_t mb_intra = 1, mb_pattern = 2, mb_backward = 4, mb_forward = 8, mb_quant = 16;

// The values are those of the pass database.
enum class MacroblockClass : uint8_t { intra = 1, coded, not_coded };

struct MacroblockRecord {
    // From motion estimation.
    MotionVector fwd_fullpel, bwd_fullpel;
    MotionVector fwd_halfpel, bwd_halfpel;
    Direction saved_direction;  // of a B macroblock as estimated; the coder may choose another

    // What the pass database carries to the second pass.
    MotionVector side_fwd_halfpel, side_bwd_halfpel;
    Direction direction;
    uint8_t macroblock_type = 0;
    MacroblockClass mb_class = MacroblockClass::intra;
    uint8_t aq_class = 0;
    bool dct_type = false;  // field DCT
    bool intra = false;
    bool skipped = false;
};

// The value 15 marks a direction that the picture doesn't use.
struct FCode {
    int horizontal = 15;
    int vertical = 15;
    bool operator==(const FCode&) const = default;
};

struct FCodes {
    FCode forward, backward;            // of the stream
    FCode side_forward, side_backward;  // of the pass database
    bool operator==(const FCodes&) const = default;
};

struct ThreadContext {
    explicit ThreadContext(const Geometry& geometry) : macroblocks(geometry.mb_count), recon_planes(geometry) {}

    int picture_bytes() const { return coded_bytes; }
    int picture_bits() const { return 8 * picture_bytes(); }

    std::vector<MacroblockRecord> macroblocks;  // in raster order
    Picture recon_planes;                       // the picture as a decoder will see it

    PictureType picture_type = PictureType::none;
    FCodes f_codes;
    bool interlaced = false;
    bool alternate_scan = false;

    // Formed only in a pass that writes them; another only counts them.
    std::vector<BitWriter> slices;  // one a macroblock row, so that rows can be coded side by side
    BitWriter coded_picture;
    int coded_bytes = 0;  // of the picture, formed or counted
    BitWriter side_info_record;
    int pass1_picture_bytes = 0;
};

struct PassFlags {
    int current_pass = 1;
    bool writing_pass_flag = false;       // the pictures go into the output stream
    bool side_info_flag = false;          // their decisions go into the pass database
    bool reconstruct_b_pictures = false;  // though nothing is predicted from them
    bool uniform_mb_quant_flag = false;   // one whole quantiser for all macroblocks
};

inline constexpr int no_size_limit = 10'000'000;

struct PictureJob {
    const RingSlot* source = nullptr;
    ThreadContext* context = nullptr;
    const ThreadContext* forward = nullptr;  // the references
    const ThreadContext* backward = nullptr;
    PictureType type = PictureType::none;
    int temporal_reference = 0;
    int source_frame = 0;
    int pulldown_flags = 0;
    bool first_attempt = true;       // later codings of the picture keep its vectors
    bool referenced = true;          // an anchor that nothing is predicted from needs no reconstruction
    int size_limit = no_size_limit;  // bytes
    int quantiser_x1000 = 0;         // the coder raises it when the picture is over its limit
    // In its header, where it differs from that of the picture before it; it holds for the pictures after it until the
    // next sequence header.
    std::optional<QuantMatrix> loaded_nonintra_matrix = {};
    StatusCode result = StatusCode::success;
};

}  // namespace movra
