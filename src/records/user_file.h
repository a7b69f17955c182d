#pragma once
// The player's own files: options, rankings, story and challenge saves, the
// start dialog's choice, the window position and the key configuration. They
// hold what the player did and cannot be made again, so a file that this
// version cannot read (written by a newer version, or damaged) is said once in
// the report log and is never written over: before a fresh file takes its
// place, the old one is renamed beside it to "NAME.set-aside" (or
// "NAME.set-aside-2", "-3", ... when that name is taken).
#include <string>

#include "records/record.h"

// Reads a user file into `rec` (cRecord::LoadFromFile). A file that is there
// but cannot be read is reported; a missing one is not.
int LoadUserFile(cRecord& rec, const char* path, const cLoadEnv* env = nullptr);

// The system's words for a file that could not be read, with the too-new line
// when it was refused for its version.
std::string UnreadUserFileText(const char* path, bool bTooNew);
// Says so in the report log, once per path and run, and remembers the file as
// unread for the next write.
void ReportUnreadUserFile(const char* path, bool bTooNew);

// Before a user file is written: when the file there was reported unread in
// this run, or `probe` (a fresh record of the file's class) cannot read it,
// the file is renamed aside and the new name reported. False when it had to
// go aside and could not; nothing may be written then. True when there is no
// file, or one this version reads, or it went aside. (A file that only the
// project's facts refuse is caught by the report of the load that used them.)
bool SetAsideUnreadUserFile(const char* path, cRecord& probe);

// The words for a user file that could not be written, naming it and saying
// that what was there before is kept (English with English=1).
std::string UnsavedUserFileText(const char* path);
// Says so in the report log and in an error box: the player must not take a
// save that failed for one that was made.
void ReportUnsavedUserFile(const char* path);

// Writes `rec` to the user file `path` (cRecord::SaveToFile), setting an
// unreadable file aside first; 0 when nothing was written, after telling so.
// A failed write leaves the old file as it was.
template <class T>
int SaveUserFile(T& rec, const char* path) {
  T probe;
  if (SetAsideUnreadUserFile(path, probe) && rec.SaveToFile(path)) return 1;
  ReportUnsavedUserFile(path);
  return 0;
}

// The host path a user file at `hostPath` is set aside to when `n` names are
// taken already (n = 1 gives "NAME.set-aside", n = 2 "NAME.set-aside-2", ...).
std::string SetAsideName(const std::string& hostPath, int n);
