#pragma once

#include <cstdint>
#include <vector>

// The executable's own icon resource, read with the Windows API alone so that the
// Windows-only code compiles and links without Qt (see executableicon_win.cpp).
namespace ExecutableIcon {

// A square image: premultiplied alpha, one 0xAARRGGBB value a pixel, top row first,
// which is QImage::Format_ARGB32_Premultiplied's layout.
struct Image {
    int size = 0;
    std::vector<std::uint32_t> pixels;
};

// Windows only: the running executable's icon resource `name` at size x size pixels;
// an empty image if there is no such resource.
Image load(const wchar_t *name, int size);

} // namespace ExecutableIcon
