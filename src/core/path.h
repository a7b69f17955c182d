#pragma once
// Helpers on game paths: CP932 text with the backslash as the folder separator
// (a forward slash is an ordinary character here; only the resolver also
// splits on it). The extension is the text after the last dot of the whole
// path, even when that dot lies in a folder name. Paths are std::string of any
// length: nothing is cut.
#include <string>

// True for a path that does not start at a root ("\...", "/...") or a drive ("C:").
int PathIsRelative(const std::string& path);
// An absolute path becomes relative to the current folder (".\x" below it,
// "..\..\x" beside it); a relative one stays. 0, path unchanged, for a drive
// path or when the current folder has no CP932 name.
int PathToRelative(std::string& path);
int PathToRelativeStr(std::string& path);
// A relative path becomes the full path of the current folder and it, "." and
// ".." folded ("\home\user\game\Report_Game.txt"). 1 also when it was absolute.
int PathToFull(std::string& path);

// The path as a person on this system reads it: every backslash that
// separates folders becomes '/' (found with a forward scan, so the 0x5C
// trail byte of 表 or ソ stays). For what is drawn or logged only; the
// stored form keeps its backslashes.
std::string PathForDisplay(const std::string& path);
// Keeps only the text after the last backslash that separates folders (found
// with a forward scan, so the 0x5C trail byte of 表 or ソ never counts).
void PathStripDir(std::string& path);
// dst = src with the extension replaced by `ext`, or the dot and extension
// removed when `ext` is null. 1 when src has a dot; else 0 and dst = src.
int PathChangeExt(std::string& dst, const std::string& src, const char* ext);
// Removes the last dot and what follows it. 1 when there was a dot.
int PathStripExt(std::string& path);
int PathStripExtStr(std::string& path);
// dst = the text after the last dot. 0, dst untouched, without a dot.
int PathGetExt(std::string& dst, const std::string& path);
// dst = "<path without extension> (n).<extension>". 0 without a dot.
int PathNumbered(std::string& dst, const std::string& path, int n);
// dst = "<path with extension ext>_ddd" of the highest existing three-digit
// version (999 down to 000; a file or a folder). 0, dst untouched, for none.
int FindVersionFile(std::string& dst, const std::string& path, const char* ext);
int FindVersionFileStr(std::string& out, const std::string& path, const char* ext);

// A file or a folder of that name exists.
int PathExists(const std::string& path);
// A folder of that name exists.
int PathIsFolder(const std::string& path);
// Creates one folder; 0 when it exists already or cannot be made.
int PathCreateFolder(const std::string& path);
