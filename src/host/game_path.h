#pragma once
// Game paths are relative, backslash-separated and Shift-JIS. This resolver
// turns them into host paths (UTF-8, '/'-separated), matching each component
// case-insensitively against the folder's real entries, so that "Data\System.dat"
// finds "data/System.dat" and a save overwrites "option.dat" rather than making
// a twin "Option.dat".
//
// Rules:
// - Components are split with a forward Shift-JIS scan, so the 0x5C trail byte
//   of 表 or ソ never splits a name; '/' separates too. Repeated and trailing
//   separators are ignored, "." is dropped and ".." goes up (relative paths may
//   climb above the current folder: "..\..\x").
// - A path starting with a separator is absolute (from the host's root); a
//   drive path ("C:\..." or "C:x") cannot be resolved.
// - Each component is converted CP932 -> UTF-8 and looked up in its folder's
//   listing: the exact name first, else the first name in byte order that is
//   equal after folding ASCII letters. A component without a match (a new file
//   or folder) keeps its converted UTF-8 name.
// - Host names are seen only when UTF-8 -> CP932 -> UTF-8 gives them back
//   unchanged (a name with a yen sign would otherwise turn into a backslash).
// - Listings are cached per folder and checked against the folder's
//   modification time before a miss is trusted. Thread-safe.
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The host path of an existing or new file or folder. Relative game paths give
// relative host paths (from the current folder; "." for the folder itself). An
// unresolvable path (a drive path, bytes CP932 cannot decode, "") gives "".
std::string ResolvePath(std::string_view gamePath);

// True when the game path names an existing file or folder.
bool GamePathExists(std::string_view gamePath);

// True when the game path names an existing folder.
bool GameFolderExists(std::string_view gamePath);

// Creates one folder (its parent must exist). False when it exists already or
// cannot be made, as the system's folder creation reports.
bool CreateGameFolder(std::string_view gamePath);

// The entries of a folder as CP932 names, in byte order, without "." and ".."
// and without host names that no game path can name. Empty when it is no folder.
std::vector<std::string> ListGameFolder(std::string_view gamePath);

// Drops cached listings after the program itself changed a folder (create,
// rename, delete, copy). Takes a host path, as ResolvePath gives it: the folder
// itself, its parent and every folder below it are dropped, so passing either
// the changed file or its folder works. An empty argument drops all.
void InvalidatePathCache(std::string_view hostPath = {});

}  // namespace host
