// Draws every image the application bundles, as @2x PNGs, into the folder given on the
// command line. resources/images is this program's output: change a drawing in this
// folder (one file per group of screens), then run scripts/images to rebuild it and
// redraw the folder, and commit both together (a test checks that the committed images
// are what this program draws).

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "Drawing.h"
#include "kit/ui/Image.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    constexpr double scale = 2;
    std::string folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    int failures = 0;
    std::set<std::string> names;
    for (const auto& drawing : imagegen::allDrawings()) {
        if (!names.insert(drawing.name).second) {
            std::fprintf(stderr, "%s is drawn twice\n", drawing.name.c_str());
            ++failures;
            continue;
        }
        std::string path = folder + "/" + drawing.name + "@2x.png";
        if (!imagegen::GraphicsContext::render(drawing.size, scale, drawing.draw)->writePNG(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
