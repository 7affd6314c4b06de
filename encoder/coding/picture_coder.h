// The I, P and B picture coders.
#pragma once

#include <optional>

#include "encoder/base/thread_context.h"
#include "encoder/base/workers.h"
#include "encoder/coding/quantiser.h"

namespace movra {

// What the pictures of a GOP share. None of it changes while one of them is being coded.
struct CodingSetup {
    const EncSettings& settings;
    PassFlags pass;
    Workers& workers;
    Quantisers quantisers;
    std::optional<Quantisers> p_quantisers = {};  // where P pictures choose their levels otherwise
    std::optional<Quantisers> b_quantisers = {};  // where B pictures choose their levels otherwise
};

// Those that the job's picture takes.
const Quantisers& quantisers_of(const CodingSetup& setup, const PictureJob& job);

// Each codes the job's picture into the job's context, and an anchor's reconstruction with it.
// A picture over its size limit is coded again with a coarser quantiser, and at 31 sheds coefficients until it fits.
// The job gets the quantiser that was used in the end, and the result.
void code_i_picture(const CodingSetup& setup, PictureJob& job);
void code_p_picture(const CodingSetup& setup, PictureJob& job);
void code_b_picture(const CodingSetup& setup, PictureJob& job);

// The one of the three that the job's type asks for.
void code_picture(const CodingSetup& setup, PictureJob& job);

}  // namespace movra
