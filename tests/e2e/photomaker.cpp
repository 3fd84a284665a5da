// Writes a camera photo stand-in for the end-to-end runs: a PNG of the given size
// whose every pixel has its own colour, so its JPEG stays large.
//   photomaker FILE.png WIDTH HEIGHT SEED

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kit/ui/Image.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: photomaker FILE.png WIDTH HEIGHT SEED\n");
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    if (width <= 0 || height <= 0) return 2;
    kit::Image image(width, height);
    uint32_t state = uint32_t(std::strtoul(argv[4], nullptr, 10)) * 2654435761u + 1;
    uint32_t* pixels = image.data();
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        state = state * 1664525u + 1013904223u;
        // Smooth along rows with some noise, as a photo is: neither flat nor pure noise.
        const uint32_t x = uint32_t(i % size_t(width)), y = uint32_t(i / size_t(width));
        const uint32_t r = (x * 255 / uint32_t(width) + (state >> 28)) & 0xFF;
        const uint32_t g = (y * 255 / uint32_t(height) + (state >> 24 & 0x3F)) & 0xFF;
        const uint32_t b = (state >> 8) & 0xFF;
        pixels[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
    return image.writePNG(argv[1]) ? 0 : 1;
}
