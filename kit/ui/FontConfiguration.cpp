#include "kit/ui/FontConfiguration.h"

#include <cstdlib>

namespace kit {

namespace {

// Folders and caches as the system lists them. A family asked for by name comes first;
// after it, sans-serif and the fonts the system prefers for it, which is where glyphs
// the family lacks come from. The rest are the rendering rules of the system's
// configuration that apply to the fonts installed beside the application.
constexpr const char kConfiguration[] = R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <dir>~/.fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <cachedir>~/.fontconfig</cachedir>

  <selectfont>
    <rejectfont><pattern><patelt name="scalable"><bool>false</bool></patelt></pattern></rejectfont>
  </selectfont>

  <match target="pattern">
    <edit name="family" mode="append_last"><string>sans-serif</string></edit>
  </match>
  <alias>
    <family>sans-serif</family>
    <prefer><family>DejaVu Sans</family></prefer>
  </alias>
  <!-- Monospace draws the hex box of a glyph no font has. -->
  <alias>
    <family>monospace</family>
    <prefer><family>DejaVu Sans Mono</family></prefer>
  </alias>

  <!-- Appended, so that what a caller asks for (cairo's font options) comes first. -->
  <match target="pattern">
    <edit name="antialias" mode="append"><bool>true</bool></edit>
    <edit name="hintstyle" mode="append"><const>hintslight</const></edit>
    <edit name="lcdfilter" mode="append"><const>lcddefault</const></edit>
  </match>
  <!-- Its outlines read better unhinted. -->
  <match target="font">
    <test name="family"><string>WenQuanYi Micro Hei</string></test>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
  </match>
  <!-- DejaVu's hints misplace outlines below 8 pixels. -->
  <match target="font">
    <test name="family" compare="contains"><string>DejaVu</string></test>
    <test name="family" compare="not_eq"><string>DejaVu Math TeX Gyre</string></test>
    <test name="pixelsize" compare="less"><double>7.5</double></test>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
  </match>
  <!-- Bold asked of a family without a bold face is drawn emboldened. -->
  <match target="font">
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
</fontconfig>
)";

}  // namespace

FcConfig* makeApplicationFontConfiguration() {
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH"})
        if (const char* value = std::getenv(name); value && *value) return nullptr;
    FcConfig* config = FcConfigCreate();
    if (!config) return nullptr;
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kConfiguration), FcTrue) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

bool useApplicationFontConfiguration() {
    FcConfig* config = makeApplicationFontConfiguration();
    if (!config) return false;
    // Made current, it is held by fontconfig as well.
    const bool made = FcConfigSetCurrent(config);
    FcConfigDestroy(config);
    return made;
}

}  // namespace kit
