#include "zoomsteps.h"

#include <algorithm>
#include <iterator>

namespace {
// Chromium's preset levels; a factor between two of them (Ctrl+wheel) steps to the
// nearest one in the direction asked.
constexpr double levels[] = {0.25, 1.0 / 3.0, 0.5,  2.0 / 3.0, 0.75, 0.8, 0.9, 1.0, 1.1,
                             1.25, 1.5,       1.75, 2.0,       2.5,  3.0, 4.0, 5.0};
// Factors come back from the engine as doubles of floats; this much is "the same level".
constexpr double tolerance = 0.001;
} // namespace

double ZoomSteps::larger(double factor)
{
    const auto next =
        std::find_if(std::begin(levels), std::end(levels), [&](double l) { return l > factor + tolerance; });
    return next == std::end(levels) ? factor : *next;
}

double ZoomSteps::smaller(double factor)
{
    const auto next = std::find_if(std::rbegin(levels), std::rend(levels),
                                   [&](double l) { return l < factor - tolerance; });
    return next == std::rend(levels) ? factor : *next;
}
