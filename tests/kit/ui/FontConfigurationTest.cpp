#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/FontConfiguration.h"

using namespace kit;

namespace {

using Config = std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)>;

// What text in `family` is drawn with: every font in the order glyphs are looked for,
// each with the properties cairo and Pango read from it once matched.
std::vector<std::string> rendering(FcConfig* config, const char* family, int weight, double pixels,
                                   const char* language) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* sorted = FcFontSort(config, pattern, FcTrue, nullptr, &result);
    std::vector<std::string> fonts;
    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        FcPattern* prepared = FcFontRenderPrepare(config, pattern, sorted->fonts[i]);
        FcChar8* text = FcPatternFormat(prepared, reinterpret_cast<const FcChar8*>(
                                                      "%{file}#%{index} %{family[0]} %{style[0]} w%{weight} "
                                                      "aa%{antialias} h%{hinting} hs%{hintstyle} ah%{autohint} "
                                                      "rgba%{rgba} lcd%{lcdfilter} b%{embolden} eb%{embeddedbitmap} "
                                                      "m%{matrix}"));
        fonts.emplace_back(reinterpret_cast<const char*>(text));
        FcStrFree(text);
        FcPatternDestroy(prepared);
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    return fonts;
}

}  // namespace

// The application's configuration stands in for the system's to spare a launch its
// parsing: what the screens ask for must come out the same, fallbacks included, or
// text would measure and draw differently from before.
TEST(FontConfiguration, DrawsTheScreensFamilyAsTheSystemsConfigurationDoes) {
    Config system(FcInitLoadConfigAndFonts(), &FcConfigDestroy);
    Config own(makeApplicationFontConfiguration(), &FcConfigDestroy);
    ASSERT_TRUE(system);
    ASSERT_TRUE(own);
    for (const char* language : {"zh-cn", "en", "c"})
        for (int weight : {FC_WEIGHT_REGULAR, FC_WEIGHT_BOLD})
            // Below 7.5 pixels DejaVu is drawn unhinted; 17 is the system font's size.
            for (double pixels : {6.0, 7.0, 8.0, 10.0, 12.0, 14.0, 17.0, 20.0, 24.0, 36.0}) {
                SCOPED_TRACE(std::string(language) + " weight " + std::to_string(weight) + " at " +
                             std::to_string(pixels) + " px");
                const auto expected = rendering(system.get(), "WenQuanYi Micro Hei", weight, pixels, language);
                ASSERT_FALSE(expected.empty());
                EXPECT_EQ(rendering(own.get(), "WenQuanYi Micro Hei", weight, pixels, language), expected);
            }
}

// Whoever runs the application may point fontconfig elsewhere; it then loads that.
TEST(FontConfiguration, GivesWayToAConfigurationNamedInTheEnvironment) {
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH"}) {
        SCOPED_TRACE(name);
        setenv(name, "/etc/fonts", 1);
        Config named(makeApplicationFontConfiguration(), &FcConfigDestroy);
        unsetenv(name);
        EXPECT_FALSE(named);
        Config own(makeApplicationFontConfiguration(), &FcConfigDestroy);
        EXPECT_TRUE(own);
    }
}
