// Tile bytes from the map service, decoded as the map's tile loader does: as PNG, else
// as JPEG. Whatever arrives, decoding gives an image of sane size (the size asked for,
// when one is) or none, and never crashes, leaks or reads out of bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/ui/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Leniently, and as the loader does: strictly, at the size it asks for.
    const kit::ImageDecodeRules lenient{}, tile{512, 512, true};
    for (auto decode : {&kit::Image::fromPNG, &kit::Image::fromJPEG})
        for (const kit::ImageDecodeRules* rules : {&lenient, &tile}) {
            auto image = decode(bytes, 2, *rules);
            if (!image) continue;
            if (rules == &tile && (image->pixelWidth() != 512 || image->pixelHeight() != 512)) std::abort();
            if (image->pixelWidth() <= 0 || image->pixelHeight() <= 0) std::abort();
            // Touch the whole bitmap: a decoder that claimed more than it filled shows here.
            const uint32_t* pixels = image->data();
            const size_t count = size_t(image->pixelWidth()) * size_t(image->pixelHeight());
            uint32_t sum = 0;
            for (size_t i = 0; i < count; i += 7) sum += pixels[i];
            asm volatile("" : : "r"(sum));  // the reads stay
        }
    return 0;
}
