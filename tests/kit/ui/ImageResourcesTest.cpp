// The bundled images are drawn by tools/imagegen. These tests keep the three in step:
// the names the application uses, the files in the bundle and what the program draws.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/Image.h"

using namespace kit;

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The "name.png" literals in the application's sources and layout files; a name that
// asks for the double-scale file itself ("name@2x.png") counts as "name.png".
std::set<std::string> namesInSources() {
    static const std::regex literal(R"re("([A-Za-z0-9_\-]+)(@2x)?\.png")re");
    std::set<std::string> names;
    for (const char* folder :
         {"launch", "app", "core", "util", "bus", "transfer", "more", "carservice", "report", "resources/layouts"}) {
        fs::path root = fs::path(BUS_SOURCE_DIR) / folder;
        if (!fs::is_directory(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h" && ext != ".json") continue;
            std::string text = readAll(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
                names.insert((*it)[1].str() + ".png");
        }
    }
    return names;
}

std::set<std::string> pngsIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& name : paths::contentsOfDirectory(folder))
        if (name.ends_with(".png")) names.insert(name);
    return names;
}

std::string runGenerator(const std::string& name) {
    std::string folder = paths::join(paths::sandboxRoot(), name);
    paths::removeItem(folder);
    std::string command = std::string("'") + BUS_IMAGEGEN + "' '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return folder;
}

std::string bundleImages() { return paths::join(Bundle::main().resourcePath(), "images"); }

}  // namespace

TEST(ImageResources, EveryImageTheApplicationNamesIsBundled) {
    // A new name needs a drawing in tools/imagegen; a name no longer used should take
    // its image with it.
    auto bundle = pngsIn(bundleImages());
    std::set<std::string> expected;
    for (const auto& file : bundle) expected.insert(file.substr(0, file.size() - 7) + ".png");  // "@2x.png"
    EXPECT_EQ(namesInSources(), expected);

    for (const auto& name : expected) {
        auto image = Image::named(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->scale(), 2) << name;
    }
}

TEST(ImageResources, SelectedTabIconIsTheSameShapeInWhite) {
    for (const char* tab : {"tab_bus", "tab_station", "tab_transfer", "tab_more"}) {
        SCOPED_TRACE(tab);
        auto normal = Image::named(std::string(tab) + ".png");
        auto selected = Image::named(std::string(tab) + "_selected.png");
        ASSERT_TRUE(normal && selected);
        ASSERT_EQ(normal->size(), selected->size());
        int drawn = 0;
        for (int y = 0; y < normal->pixelHeight(); ++y) {
            for (int x = 0; x < normal->pixelWidth(); ++x) {
                Color n = normal->pixel(x, y), s = selected->pixel(x, y);
                ASSERT_EQ(n.a, s.a) << x << "," << y;
                // Edge pixels lose colour precision to premultiplication; solid ones must not.
                if (n.a < 1) continue;
                ++drawn;
                ASSERT_EQ(n.toString(), "rgb(184,212,230)") << x << "," << y;
                ASSERT_EQ(s.toString(), "rgb(255,255,255)") << x << "," << y;
            }
        }
        EXPECT_GT(drawn, 100);  // a visible icon, not a blank or a speck
    }
}

TEST(ImageResources, GeneratorRedrawsTheBundleExactly) {
    std::string first = runGenerator("first");
    std::string second = runGenerator("second");
    auto drawn = pngsIn(first);
    EXPECT_EQ(drawn, pngsIn(bundleImages()));

    for (const auto& name : drawn) {
        SCOPED_TRACE(name);
        std::string bytes = readAll(paths::join(first, name));
        EXPECT_EQ(bytes, readAll(paths::join(second, name))) << "the output differs between runs";
        // Pixels rather than bytes: another zlib may compress the same pixels differently.
        auto fresh = Image::fromPNG(bytes);
        auto committed = Image::fromFile(paths::join(bundleImages(), name));
        ASSERT_TRUE(fresh && committed);
        ASSERT_EQ(fresh->pixelWidth(), committed->pixelWidth());
        ASSERT_EQ(fresh->pixelHeight(), committed->pixelHeight());
        EXPECT_TRUE(std::equal(fresh->data(), fresh->data() + fresh->pixelWidth() * fresh->pixelHeight(),
                               committed->data()))
            << "resources/images is out of date: run scripts/images";
    }
}
