// The two conversions of a real to an integer. Both are defined for every value: they saturate, and NaN gives 0.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace movra {

// Toward zero.
template <std::signed_integral Int = int, std::floating_point Real>
Int truncated(Real value) {
    constexpr Real bound = -static_cast<Real>(std::numeric_limits<Int>::min());
    if (value >= bound) return std::numeric_limits<Int>::max();
    if (value <= -bound) return std::numeric_limits<Int>::min();
    return std::isnan(value) ? 0 : static_cast<Int>(value);
}

// The nearest integer, halves away from zero.
template <std::signed_integral Int = int, std::floating_point Real>
Int nint(Real value) {
    return truncated<Int>(std::round(value));
}

}  // namespace movra
