#include "encoder/coding/picture_coder.h"

#include <algorithm>
#include <functional>
#include <new>

#include "encoder/base/numbers.h"
#include "encoder/coding/headers.h"
#include "encoder/coding/intra_vlc_choice.h"
#include "encoder/coding/macroblock_coder.h"
#include "encoder/coding/mb_quant.h"
#include "encoder/coding/side_info.h"
#include "encoder/motion/estimation.h"

namespace movra {
namespace {

// Large enough to be worth handing to another thread.
constexpr int macroblocks_per_band = 128;

// Macroblock rows first..end-1.
struct RowRange {
    int first;
    int end;
};

PictureSyntax picture_syntax(const CodingSetup& setup, const PictureJob& job, float quantiser) {
    const EncSettings& settings = setup.settings;
    PictureSyntax syntax = {.type = job.type,
                            .f_codes = job.context->f_codes,
                            .interlaced = job.context->interlaced,
                            .alternate_scan = job.context->alternate_scan,
                            .intra_vlc_format = settings.intra_vlc_format.value_or(false),
                            .dc_precision = settings.dc_precision,
                            .block_count = block_count(settings.geometry),
                            .mb_width = settings.geometry.mb_width};
    if (!settings.intra_vlc_format) {
        syntax.intra_vlc_format = prefers_intra_table_one(
            settings, job.source->planes, quantisers_of(setup, job).intra[nint(quantiser)], syntax.scan());
    }
    return syntax;
}

// The height of a sequence that may be interlaced counts in pairs of rows; no one sees the row that completes a pair.
int coded_rows(const EncSettings& settings) {
    const int rows = settings.geometry.mb_height;
    return settings.progressive_sequence() ? rows : rows + rows % 2;
}

void code_filler_row(const PictureCoding& picture, int row) {
    const CodedMacroblock macroblock = bare_macroblock(picture.syntax, max_quantiser_code);
    const bool counts_only = !picture.slice_bits.empty();
    SliceWriter writer(picture.job.context->slices[row], picture.syntax, row, macroblock.quantiser_code, counts_only);
    for (int column = 0; column < picture.syntax.mb_width; ++column) writer.put_macroblock(macroblock);
    if (counts_only) picture.slice_bits[row] = writer.counted_bits();
}

void code_band(const PictureCoding& picture, RowRange rows) {
    for (int row = rows.first; row < rows.end; ++row) code_macroblock_row(picture, row);
}

// Shares the picture's macroblock rows out to the pool in bands, and returns when all are done.
void for_each_band(const CodingSetup& setup, const PictureJob& job, const std::function<void(RowRange)>& band,
                   Waking waking = Waking::idle_threads) {
    const int rows = setup.settings.geometry.mb_height;
    const int band_rows = (macroblocks_per_band - 1) / setup.settings.geometry.mb_width + 1;
    Batch(
        setup.workers, job.type == PictureType::b ? Urgency::b_rows : Urgency::anchor_rows, (rows - 1) / band_rows + 1,
        [&](int index) {
            band({index * band_rows, std::min((index + 1) * band_rows, rows)});
        },
        waking)
        .wait();
}

// The first of two passes needs a B picture's size only for the second pass's plan, and its decisions: the bits of
// every other row stand for those of the rows between. Profile fast's decisions there don't depend on its levels;
// profiles normal and best decide the rows between without their blocks, which moved normal's two passes' PSNR by
// 0.01 dB on the reel, grain and interlaced footage, and best's by 0.01 dB at most on the reel and none on grain, for
// 3 % of best's instructions on the reel and 8 % on grain.
int counted_rows_apart(const CodingSetup& setup, const PictureJob& job) {
    const bool sampled = setup.pass.side_info_flag && !setup.pass.writing_pass_flag &&
                         !setup.pass.reconstruct_b_pictures && job.type == PictureType::b &&
                         setup.settings.pass_count() == 2;
    return sampled ? 2 : 1;
}

// Of the rows counted, in bytes, for all the picture's rows, and of the filler row below them where there is one.
int slice_bytes(std::span<const int> slice_bits, int rows, int rows_apart) {
    const auto bytes = [&](int row) { return int64_t{(slice_bits[row] + 7) / 8}; };
    int64_t counted = 0, counted_bytes = 0, filler_bytes = 0;
    for (int row = 0; row < rows; row += rows_apart, ++counted) counted_bytes += bytes(row);
    for (int row = rows; row < std::ssize(slice_bits); ++row) filler_bytes += bytes(row);
    return static_cast<int>(filler_bytes + (counted_bytes * rows + counted / 2) / counted);
}

// Returns the picture's bytes.
int code_once(const CodingSetup& setup, const PictureJob& job, float quantiser, int detail) {
    const EncSettings& settings = setup.settings;
    ThreadContext& context = *job.context;
    const std::vector<uint8_t> codes = assign_mb_quant(settings, setup.pass, job, quantiser);
    // A pass that writes no stream needs only the pictures' sizes.
    std::vector<int> slice_bits(setup.pass.writing_pass_flag ? 0 : coded_rows(settings));
    const Quantisers& quantisers = quantisers_of(setup, job);
    const PictureCoding picture = {settings,
                                   setup.pass,
                                   quantisers,
                                   job,
                                   picture_syntax(setup, job, quantiser),
                                   codes,
                                   detail,
                                   slice_bits,
                                   counted_rows_apart(setup, job)};

    const int rows = settings.geometry.mb_height;
    context.slices.resize(coded_rows(settings));
    for_each_band(setup, job, [&](RowRange band) { code_band(picture, band); });
    if (coded_rows(settings) > rows) code_filler_row(picture, rows);

    context.coded_picture.clear();
    put_picture_headers(context.coded_picture, settings, job, picture.syntax);
    if (setup.pass.writing_pass_flag) {
        for (BitWriter& slice : context.slices) {
            slice.align_bits();
            context.coded_picture.append(slice.bytes());
        }
        context.coded_bytes = static_cast<int>(context.coded_picture.byte_count());
    } else {
        context.coded_picture.align_bits();  // each slice starts on a byte
        context.coded_bytes = static_cast<int>(context.coded_picture.byte_count());
        context.coded_bytes += slice_bytes(slice_bits, rows, picture.counted_rows_apart);
    }
    return context.picture_bytes();
}

// Bisects for the most detail that fits. A bare picture is the last resort, whether it fits or not.
void shed_coefficients(const CodingSetup& setup, const PictureJob& job) {
    int fitting = bare_detail, too_much = full_detail, coded = full_detail;
    while (too_much - fitting > 1) {
        coded = (fitting + too_much) / 2;
        (code_once(setup, job, max_quantiser, coded) <= job.size_limit ? fitting : too_much) = coded;
    }
    if (coded != fitting) code_once(setup, job, max_quantiser, fitting);
}

void code_within_limit(const CodingSetup& setup, PictureJob& job) {
    // Size falls a little slower than the step grows. The margin makes every further try a real step.
    constexpr float margin = 1.04f;
    float quantiser = job.quantiser_x1000 / 1000.0f;
    for (int bytes; (bytes = code_once(setup, job, quantiser, full_detail)) > job.size_limit;) {
        if (quantiser >= max_quantiser) {
            shed_coefficients(setup, job);
            break;
        }
        quantiser = scaled_quantiser(quantiser, margin * bytes / std::max(job.size_limit, 1));
    }
    job.quantiser_x1000 = nint(1000 * quantiser);
}

// A picture whose vectors the second pass refines restores its rows in bands. Profile best's refinement of both sides
// took 3 to 5 ms of each B picture on its one thread, and the GOP's last B pictures held up the next GOP. A P picture's
// took 0.3-0.4 ms on the loop's thread, which the next anchor waits for; but threads of the pool woken for it were put
// off by the system (2.1-2.4 ms on a loaded machine), so its bands wake none: threads that come free from the B
// pictures take some, and the loop's thread the rest.
Waking restore_waking(const PictureJob& job) {
    return job.type == PictureType::b ? Waking::idle_threads : Waking::none;
}

// `estimate_motion` runs on the picture's first coding only.
void code_estimated(const CodingSetup& setup, PictureJob& job, auto estimate_motion) try {
    ThreadContext& context = *job.context;
    job.result = StatusCode::success;
    context.picture_type = job.type;
    if (setup.pass.current_pass == 1) {  // the pass database has brought these into the second
        const PictureRecord& source = job.source->picture_record;
        context.interlaced = source.interlaced_picture;
        context.alternate_scan = source.alternate_scan_picture;
        if (setup.settings.aq_flag()) classify_activity(source, context.macroblocks);
    }
    if (job.first_attempt && restores_rows_apart(setup.settings, setup.pass, job)) {
        for_each_band(
            setup, job,
            [&](RowRange band) { restore_motion_rows(setup.settings, setup.pass, job, band.first, band.end); },
            restore_waking(job));
        set_f_codes(job);
    } else if (job.first_attempt) {
        estimate_motion(setup.settings, setup.pass, job);
    }
    code_within_limit(setup, job);
    if (setup.pass.side_info_flag) put_side_info_record(setup.settings, job);
} catch (const std::bad_alloc&) {
    job.result = StatusCode::bit_buffer_failed;
}

void no_motion(const EncSettings&, const PassFlags&, const PictureJob& job) { job.context->f_codes = {}; }

}  // namespace

const Quantisers& quantisers_of(const CodingSetup& setup, const PictureJob& job) {
    if (job.type == PictureType::p && setup.p_quantisers) return *setup.p_quantisers;
    return job.type == PictureType::b && setup.b_quantisers ? *setup.b_quantisers : setup.quantisers;
}

void code_i_picture(const CodingSetup& setup, PictureJob& job) { code_estimated(setup, job, no_motion); }
void code_p_picture(const CodingSetup& setup, PictureJob& job) { code_estimated(setup, job, estimate_p_motion); }
void code_b_picture(const CodingSetup& setup, PictureJob& job) { code_estimated(setup, job, estimate_b_motion); }

void code_picture(const CodingSetup& setup, PictureJob& job) {
    constexpr std::array coders = {code_i_picture, code_p_picture, code_b_picture};
    coders[static_cast<int>(job.type) - 1](setup, job);
}

}  // namespace movra
