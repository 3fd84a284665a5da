#pragma once

#include <fontconfig/fontconfig.h>

namespace kit {

// The application's own font configuration: the system's font folders and caches, and
// only the rendering rules that touch the fonts it shows. It gives the same fonts, in
// the same order, rendered the same way as the system's configuration of the desktops
// it runs on, without parsing the dozens of files that configuration spreads over
// (most of a cold start's font loading). nullptr when FONTCONFIG_FILE or
// FONTCONFIG_PATH asks for another configuration, or when this one cannot be loaded.
// The caller owns it (FcConfigDestroy).
FcConfig* makeApplicationFontConfiguration();

// Makes it current for fontconfig, and so for Pango and cairo, before either loads the
// system's; false, changing nothing, when there is none: the system's then loads as it
// would have.
bool useApplicationFontConfiguration();

}  // namespace kit
