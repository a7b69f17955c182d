#pragma once
// Game paths are relative, backslash-separated and Shift-JIS. This resolver
// turns them into host paths (UTF-8, '/'-separated), matching each component
// case-insensitively against the folder's real entries, so that "Data\System.dat"
// finds "data/System.dat" and a save overwrites "option.dat" rather than making
// a twin "Option.dat".
#include <string>
#include <string_view>

namespace host {

// The host path of an existing or new file or folder. Relative game paths are
// taken from the current folder. An unresolvable path (a drive path like
// "C:\...", a name CP932 cannot convert) gives "".
std::string ResolvePath(std::string_view gamePath);

// True when the game path names an existing file or folder.
bool GamePathExists(std::string_view gamePath);

// Drops cached listings after the program itself changed a folder (create,
// rename, delete, copy). An empty argument drops all.
void InvalidatePathCache(std::string_view hostFolder = {});

}  // namespace host
