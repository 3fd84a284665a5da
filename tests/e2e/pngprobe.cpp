// Reads pictures for the end-to-end scripts, which cannot read images themselves:
//   pngprobe FILE X,Y|X,Y,W,H ...
//     One line "x y r g b" (0..255, unpremultiplied) per pixel, rectangles row by row.
//   pngprobe xwd SCREEN.xwd X,Y,W,H OUT.png
//     The rectangle of an X screen dump (what Xvfb keeps of its screen with -fbdir)
//     as a PNG: what a window showed, taken from the X server.
//   pngprobe compare A.png B.png PERCENT
//     Whether two pictures of one screen at any scales show the same: both are
//     averaged down to one pixel for two points (160 across), and at most PERCENT of
//     those may differ by more than a fifth of a colour channel. Prints the share that
//     does.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Image.h"

namespace {

int byte(double v) { return int(std::lround(v * 255)); }

int probe(int argc, char** argv) {
    auto image = kit::Image::fromFile(argv[1]);
    if (!image) {
        std::fprintf(stderr, "%s: not a readable PNG\n", argv[1]);
        return 1;
    }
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

uint32_t bigEndian(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | p[2] << 8 | p[3]; }

// The channel a mask selects, as 0..255.
int channel(uint32_t pixel, uint32_t mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t top = mask >> shift;
    return int(((pixel & mask) >> shift) * 255 / top);
}

int xwd(const char* path, const char* rect, const char* out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 100) {
        std::fprintf(stderr, "%s: not an X screen dump\n", path);
        return 1;
    }
    auto field = [&](int i) { return bigEndian(file.data() + 4 * i); };
    const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12);
    const uint32_t red = field(14), green = field(15), blue = field(16), colours = field(19);
    const size_t start = headerSize + size_t(colours) * 12;
    if (bitsPerPixel != 32 || field(1) != 7 || file.size() < start + size_t(bytesPerLine) * height) {
        std::fprintf(stderr, "%s: not a 32-bit X screen dump\n", path);
        return 1;
    }
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(rect, "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || x < 0 || y < 0 || w <= 0 || h <= 0 ||
        uint32_t(x + w) > width || uint32_t(y + h) > height) {
        std::fprintf(stderr, "not a rectangle of the %ux%u screen: %s\n", width, height, rect);
        return 2;
    }
    kit::Image picture(w, h);
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column) {
            const unsigned char* p = file.data() + start + size_t(y + row) * bytesPerLine + size_t(x + column) * 4;
            const uint32_t pixel = byteOrder == 0 ? uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0] : bigEndian(p);
            picture.data()[size_t(row) * w + column] = 0xff000000u | uint32_t(channel(pixel, red)) << 16 |
                                                       uint32_t(channel(pixel, green)) << 8 | channel(pixel, blue);
        }
    if (!picture.writePNG(out)) {
        std::fprintf(stderr, "%s: cannot be written\n", out);
        return 1;
    }
    return 0;
}

// The picture averaged down to `across` pixels wide, the height in proportion: r, g, b
// (0..255) of each.
std::vector<double> averaged(const kit::Image& image, int across, int down) {
    std::vector<double> sums(size_t(across) * down * 3, 0);
    std::vector<int> counts(size_t(across) * down, 0);
    const int width = image.pixelWidth(), height = image.pixelHeight();
    for (int y = 0; y < height; ++y) {
        const int cy = std::min(down - 1, int((y + 0.5) * down / height));
        for (int x = 0; x < width; ++x) {
            const int cx = std::min(across - 1, int((x + 0.5) * across / width));
            const kit::Color c = image.pixel(x, y);
            const size_t cell = size_t(cy) * across + cx;
            sums[cell * 3] += c.r * 255;
            sums[cell * 3 + 1] += c.g * 255;
            sums[cell * 3 + 2] += c.b * 255;
            ++counts[cell];
        }
    }
    for (size_t cell = 0; cell < counts.size(); ++cell)
        for (int k = 0; k < 3; ++k) sums[cell * 3 + k] /= std::max(1, counts[cell]);
    return sums;
}

int compare(const char* a, const char* b, const char* percent) {
    auto first = kit::Image::fromFile(a), second = kit::Image::fromFile(b);
    if (!first || !second) {
        std::fprintf(stderr, "%s: not a readable PNG\n", first ? b : a);
        return 2;
    }
    // Two points a pixel: text drawn at different scales differs in single points along
    // the edges of its strokes, a screen moved or changed differs in blocks.
    const int across = 160;
    const int down = int(std::lround(double(across) * first->pixelHeight() / first->pixelWidth()));
    const int downSecond = int(std::lround(double(across) * second->pixelHeight() / second->pixelWidth()));
    if (std::abs(down - downSecond) > 1) {
        std::printf("the pictures' shapes differ: %dx%d and %dx%d\n", first->pixelWidth(), first->pixelHeight(),
                    second->pixelWidth(), second->pixelHeight());
        return 1;
    }
    const auto one = averaged(*first, across, down), two = averaged(*second, across, down);
    int differing = 0;
    for (size_t cell = 0; cell < one.size() / 3; ++cell) {
        double most = 0;
        for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(one[cell * 3 + k] - two[cell * 3 + k]));
        if (most > 51) ++differing;
    }
    const double share = 100.0 * differing / (one.size() / 3);
    std::printf("%.2f%% of the points differ\n", share);
    return share <= std::atof(percent) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "xwd" && argc == 5) return xwd(argv[2], argv[3], argv[4]);
    if (command == "compare" && argc == 5) return compare(argv[2], argv[3], argv[4]);
    if (argc < 3 || command == "xwd" || command == "compare") {
        std::fprintf(stderr,
                     "usage: %s FILE X,Y|X,Y,W,H ...\n"
                     "       %s xwd SCREEN.xwd X,Y,W,H OUT.png\n"
                     "       %s compare A.png B.png PERCENT\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    return probe(argc, argv);
}
