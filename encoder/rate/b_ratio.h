// The B pictures' quantiser against their anchors', where the probe measured what a B picture's step buys.
//
// The tables put B pictures a fifth to a half coarser than their anchors, which suits footage whose B pictures take
// most of their error from the anchors they are predicted from: the reel at constant quantisers lies 0.29 dB above its
// one-step curve with B's quantiser at 1.2 times the anchors'. Where a B picture's error is mostly its own, as in
// interlaced footage whose fields move, its texture falls into the dead zone as its step grows and the bits it saves
// cost far more error: from step 9 to 10.8 such B pictures lose 1.37 dB, the reel's 0.37. At constant quantisers 7 to
// 10 (profile normal) the interlaced clip lies 0.1 to 0.2 dB above its one-step curve with B at 1.1 to 1.2, and on it
// with B at 1.35 and P at 0.9, as the tables have them at 2,000 kbit/s.
#pragma once

#include "encoder/rate/first_pass_sizes.h"

namespace movra {

// B's quantiser over the anchors' at which a bit taken from the B pictures costs as much error as one taken from the
// anchors, 1..2; 0 without a sample. As the tables' ratios, this is a ratio of quantisers, not of steps, and so are the
// powers here. Between its two codings the sampled B picture's bits and error are taken to follow powers of its
// quantiser, and its error to be its own in the share that grows with the square of the quantiser, the rest following
// its anchors. The anchors' error is taken to be the B picture's at their quantiser and to grow with its square, both
// theirs and the share of the B pictures' that follows them, as their bits fall with `anchor_exponent`. At the probe's
// usual step the B picture's quantiser lies above code 8, where the steps grow twice as fast as the quantiser: by the
// steps, with the same squares, the interlaced clip's B pictures came out at 1.23 to 1.42 against the tables' 1.21 to
// 1.34, where at constant quantisers it gains most at 1.1 to 1.2 (profile normal, quantisers 7 to 10); by the
// quantisers at 1.09 to 1.25, and the reel's, which gains as much from 1.2 to 1.35, at or above the tables' in 63 of
// its 83 GOPs at 2,000 kbit/s.
float equal_slopes_b_ratio(const BSample& sample, float anchor_exponent);

// The anchors' bits as the first pass coded them over those at the probe's fall as this power of the quantiser; 0
// without a sample.
float anchor_exponent(const BSample& sample, float first_pass_quantiser, float probe_base);

}  // namespace movra
