#pragma once

#include <optional>

// A window's outer bounds (frame included) in screen pixels, as the settings file
// holds them. A bound is empty when the file has no usable integer for it.
struct StoredBounds {
    std::optional<int> top, left, width, height;
};
