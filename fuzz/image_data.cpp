// Fuzz target: any bytes as a picture. PNG goes through cairo, JPEG through stb; anything ends in an
// image of a sane size or an error that says why.
#include <cstddef>
#include <cstdint>
#include <span>

#include "kit/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = korvanta::kit::Image::fromData(std::span<const unsigned char>(data, size));
    if (!image.ok()) {
        if (image.error().message.empty()) __builtin_trap();
        return 0;
    }
    const int width = image->pixelWidth(), height = image->pixelHeight();
    if (width < 1 || height < 1 || width > 16384 || height > 16384) __builtin_trap();
    if (!image->pixelAt(width - 1, height - 1) || image->pixelAt(width, 0)) __builtin_trap();
    return 0;
}
