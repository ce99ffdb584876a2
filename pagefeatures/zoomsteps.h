#pragma once

// The zoom levels browsers step through with Ctrl+plus and Ctrl+minus, as factors of
// the page's normal size.
namespace ZoomSteps {
constexpr double normal = 1.0;

// The next level above the factor, or the factor itself at the top.
double larger(double factor);
// The next level below the factor, or the factor itself at the bottom.
double smaller(double factor);
} // namespace ZoomSteps
