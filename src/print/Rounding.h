#pragma once

#include <cmath>

namespace mavrelon::print {

// To the nearest whole number, halves to the even neighbour: 2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2. Independent of the floating-point rounding mode.
inline double RoundHalfEven(double value)
{
    const double rounded = std::round(value);
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return rounded;
}

} // namespace mavrelon::print
