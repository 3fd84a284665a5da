// Where the desktop keeps the user's pictures, and which files in it are offered.

#include "kit/services/PicturesFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Paths.h"
#include "support/Environment.h"
#include "support/TestWorld.h"

using namespace kit;
using namespace kit::services;

namespace {

// picturesFolderFromUserDirs reads the file's text with the given home and returns the pictures
// path, or an empty string when none applies.
TEST(PicturesFolder, ReadsTheUserDirsFileAsTheDesktopWritesIt) {
    struct Case {
        const char* text;
        const char* folder;
    };
    // In these cases $HOME is replaced by the given home, and leading spaces and a trailing CR are
    // allowed. A commented line, a relative path or no entry gives empty.
    const Case cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/图片\"\n",
         "/home/rider/图片"},
        {"XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
        {"  XDG_PICTURES_DIR=\"$HOME/Pictures\"\r\n", "/home/rider/Pictures"},
        // The last line that sets it counts, as when a shell reads the file.
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/rider/b"},
        // The home folder itself is how the desktop says there is no pictures folder.
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", ""},
        {"#XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        {"XDG_PICTURES_DIR=\"relative/path\"\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(picturesFolderFromUserDirs(c.text, "/home/rider"), c.folder);
    }
}

using testing_support::Environment;

TEST(PicturesFolder, TheOverrideThenTheDesktopsNameThenPicturesInHome) {
    testing_support::TestWorld<> world;
    const std::string home = paths::join(paths::temporary(), "home");
    const std::string config = paths::join(home, ".config");
    paths::createDirectories(config);
    struct Case {
        const char* name;
        std::optional<std::string> chosen, named, userDirs;
        std::string folder;
    };
    // Order the cases show: BUS_PICTURES_DIR first, then XDG_PICTURES_DIR unless it names home
    // itself, then user-dirs.dirs, then Pictures in home.
    const Case cases[] = {
        {"nothing said", std::nullopt, std::nullopt, std::nullopt, home + "/Pictures"},
        {"user-dirs.dirs", std::nullopt, std::nullopt, "XDG_PICTURES_DIR=\"$HOME/照片\"\n", home + "/照片"},
        {"user-dirs.dirs without one", std::nullopt, std::nullopt, "XDG_MUSIC_DIR=\"$HOME/Music\"\n",
         home + "/Pictures"},
        {"the environment's name", std::nullopt, "/data/pictures", "XDG_PICTURES_DIR=\"$HOME/照片\"\n",
         "/data/pictures"},
        {"the environment naming home", std::nullopt, home, std::nullopt, home + "/Pictures"},
        {"the override", "/tmp/fixtures", "/data/pictures", "XDG_PICTURES_DIR=\"$HOME/照片\"\n", "/tmp/fixtures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment environment;
        environment.set("HOME", home);
        // Unset so the file is looked for under HOME's .config folder.
        environment.set("XDG_CONFIG_HOME", std::nullopt);
        environment.set("BUS_PICTURES_DIR", c.chosen);
        environment.set("XDG_PICTURES_DIR", c.named);
        // Removed each round so a case without userDirs finds no file from the case before.
        paths::removeItem(config + "/user-dirs.dirs");
        if (c.userDirs) {
            ASSERT_TRUE(paths::writeFileAtomically(config + "/user-dirs.dirs", *c.userDirs));
        }
        // Read afresh on each call, as the cases change the environment and the file between
        // calls.
        EXPECT_EQ(picturesFolder(), c.folder);
    }
}

TEST(PicturesFolder, OffersPictureFilesNewestFirstUpToTheLimit) {
    testing_support::TestWorld<> world;
    const std::string folder = paths::join(paths::temporary(), "pictures");
    paths::createDirectories(folder + "/album.jpg");  // a folder, whatever its name
    // Ages in seconds before one base time, so a larger age is an older file.
    const std::vector<std::pair<std::string, int>> files = {
        {"a.png", 50}, {"b.JPEG", 40}, {"c.jpe", 30}, {"d.jpg", 20}, {"e.gif", 10}, {"notes", 5}, {".png", 0}};
    for (const auto& [name, age] : files) {
        const std::string path = folder + "/" + name;
        ASSERT_TRUE(paths::writeFileAtomically(path, "bytes"));
        const struct timespec when[2] = {{1700000000 - age, 0}, {1700000000 - age, 0}};
        // Sets both access and modification times to that moment.
        utimensat(AT_FDCWD, path.c_str(), when, 0);
    }
    // Newest first by modification time: d, c, b, a. e.gif, notes and .png are not offered, and
    // the extension's case is ignored, as b.JPEG shows.
    EXPECT_EQ(picturesIn(folder, 10),
              (std::vector<std::string>{folder + "/d.jpg", folder + "/c.jpe", folder + "/b.JPEG", folder + "/a.png"}));
    // The limit keeps the newest two.
    EXPECT_EQ(picturesIn(folder, 2), (std::vector<std::string>{folder + "/d.jpg", folder + "/c.jpe"}));
    // A missing folder gives an empty list.
    EXPECT_TRUE(picturesIn(folder + "/missing", 10).empty());
}

}  // namespace
