#pragma once
// Where the camera stand-in finds the pictures it offers on a desktop: the user's
// pictures folder as the desktop names it, and the PNG and JPEG files in it.

#include <cstddef>
#include <string>
#include <vector>

namespace kit::services {

// BUS_PICTURES_DIR when set (scripted runs), else the desktop's pictures folder
// ($XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of user-dirs.dirs in
// $XDG_CONFIG_HOME or ~/.config), else ~/Pictures.
std::string picturesFolder();

// The folder an XDG_PICTURES_DIR line of a user-dirs.dirs text names, "$HOME" put in:
// "" when there is none, or when it names the home folder itself (the desktop's way of
// saying there is no such folder).
std::string picturesFolderFromUserDirs(const std::string& text, const std::string& home);

// The PNG and JPEG files (by their names' endings) right in a folder, newest first,
// at most `limit` of them, as full paths.
std::vector<std::string> picturesIn(const std::string& folder, size_t limit);

// Whether the file starts as a PNG or a JPEG does.
bool looksLikePicture(const std::string& path);

}  // namespace kit::services
