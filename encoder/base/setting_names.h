// The words for the settings that are a choice: as the user writes them, and as the log and the dialog show them.
#pragma once

#include <algorithm>
#include <string_view>

#include "encoder/base/settings.h"

namespace movra {

template <class Value>
struct Named {
    std::string_view name;
    Value value;
};

inline constexpr Named<EncoderProfile> profile_names[] = {{"fast", EncoderProfile::fast},
                                                          {"normal", EncoderProfile::normal},
                                                          {"good", EncoderProfile::good},
                                                          {"best", EncoderProfile::best}};

inline constexpr Named<AspectRatio> aspect_ratio_names[] = {{"1:1", AspectRatio::square_samples},
                                                            {"4:3", AspectRatio::standard_4_3},
                                                            {"16:9", AspectRatio::wide_16_9},
                                                            {"2.21:1", AspectRatio::wide_221_100}};

inline constexpr Named<ChromaFormat> chroma_format_names[] = {
    {"420", ChromaFormat::yuv420}, {"422", ChromaFormat::yuv422}, {"444", ChromaFormat::yuv444}};

inline constexpr Named<platform::Priority> priority_names[] = {{"idle", platform::Priority::idle},
                                                               {"low", platform::Priority::low},
                                                               {"normal", platform::Priority::normal},
                                                               {"high", platform::Priority::high}};

// The levels that can be asked for. "auto" is the highest, AVX2, which only the bidirectional SADs have kernels for:
// the processor's own level caps every choice.
inline constexpr Named<SimdLevel> simd_level_names[] = {{"mmx", SimdLevel::mmx},
                                                        {"sse2", SimdLevel::sse2},
                                                        {"sse3", SimdLevel::sse3},
                                                        {"ssse3", SimdLevel::ssse3},
                                                        {"auto", SimdLevel::avx2}};

// The first name of the value, or nothing.
template <class Value, size_t count>
constexpr std::string_view name_of(Value value, const Named<Value> (&names)[count]) {
    const auto found = std::ranges::find(names, value, &Named<Value>::value);
    return found == std::end(names) ? std::string_view() : found->name;
}

}  // namespace movra
