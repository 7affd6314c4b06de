/*
 * Compiles the three full-pel searches once for each of five instruction sets, with that set's 16
 * x 16 SAD built in, and hands out the table of function pointers for a level.
 */
#include "encoder/motion/search.h"

namespace movra {
namespace {

template <class Vec>
constexpr SearchKernels member = {compiled_for<Vec, search_fullpel<sad_16x16<Vec>>>,
                                  compiled_for<Vec, search_fullpel_small<sad_16x16<Vec>, fullpel::Neighbours::all>>,
                                  compiled_for<Vec, search_fullpel_small<sad_16x16<Vec>, fullpel::Neighbours::fewer>>};

constexpr std::array<SearchKernels, 5> members = {member<Mmx>, member<Sse2>, member<Sse3>, member<Ssse3>, member<Avx2>};

}  // namespace

const SearchKernels& search_kernels(SimdLevel level) { return for_level(members, level); }

}  // namespace movra
