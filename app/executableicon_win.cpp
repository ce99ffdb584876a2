#include "executableicon.h"

#include <windows.h>

#include <algorithm>

namespace ExecutableIcon {

namespace {

// Draws the icon on a transparent 32-bit bitmap, which premultiplies its colours. Every
// image of our icon has an alpha channel (the resource checks see to 32 bits a pixel),
// so the mask of an icon without one needs no handling here.
Image render(HICON icon, int size)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size; // negative: rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    Image image;
    HDC dc = CreateCompatibleDC(nullptr);
    void *bits = nullptr;
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (bitmap) {
        const HGDIOBJ previous = SelectObject(dc, bitmap);
        auto *const first = static_cast<std::uint32_t *>(bits);
        auto *const last = first + std::size_t(size) * std::size_t(size);
        std::fill(first, last, 0u);
        if (DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL)) {
            GdiFlush();
            image.size = size;
            image.pixels.assign(first, last);
        }
        SelectObject(dc, previous);
        DeleteObject(bitmap);
    }
    if (dc)
        DeleteDC(dc);
    return image;
}

} // namespace

Image load(const wchar_t *name, int size)
{
    // Not LR_SHARED: a shared load hands back the first size it cached, whatever size
    // is asked for.
    const auto icon =
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_ICON, size, size, 0));
    if (!icon)
        return {};
    Image image = render(icon, size);
    DestroyIcon(icon);
    return image;
}

} // namespace ExecutableIcon
