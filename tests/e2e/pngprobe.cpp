// Prints the colours of pixels of a PNG for the end-to-end scripts, which cannot read
// images themselves:
//   pngprobe FILE X,Y|X,Y,W,H ...
// One line "x y r g b" (0..255, unpremultiplied) per pixel, rectangles row by row.
#include <cmath>
#include <cstdio>
#include <string>

#include "kit/ui/Image.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE X,Y|X,Y,W,H ...\n", argv[0]);
        return 2;
    }
    auto image = kit::Image::fromFile(argv[1]);
    if (!image) {
        std::fprintf(stderr, "%s: not a readable PNG\n", argv[1]);
        return 1;
    }
    auto byte = [](double v) { return int(std::lround(v * 255)); };
    for (int i = 2; i < argc; ++i) {
        int x = 0, y = 0, w = 1, h = 1;
        int fields = std::sscanf(argv[i], "%d,%d,%d,%d", &x, &y, &w, &h);
        if (fields != 2 && fields != 4) {
            std::fprintf(stderr, "not a pixel or rectangle: %s\n", argv[i]);
            return 2;
        }
        for (int py = y; py < y + h; ++py)
            for (int px = x; px < x + w; ++px) {
                kit::Color c = image->pixel(px, py);
                std::printf("%d %d %d %d %d\n", px, py, byte(c.r), byte(c.g), byte(c.b));
            }
    }
    return 0;
}
