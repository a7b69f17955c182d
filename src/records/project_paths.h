#pragma once
// The fixed places of a project: the data path table, the file extensions, the
// folders created at every start, and the default-data copy.
//
// Every path is a game path (relative, backslash-separated, Shift-JIS) and
// reaches the disk through host::ResolvePath, so "Data\Database" is found
// whatever its case, and tests can run projects side by side in temporary
// folders by changing the current folder.

// 48 entries; 15, 17, ..., 33 are the ten database files in load order and 35
// is "data\System.dat".
extern const char* const DataPathTable[48];

enum {
  kPathData = 0,
  kPathDefault = 1,
  kPathCommonPalette = 7,
  kPathWorldMap = 13,
  kPathAnimeSet = 15,  // the database files follow every second entry
  kPathSystem = 35,
  kPathChallengeStagePrefix = 37,
  kPathStoryFolder = 38,
  kPathChallengeFolder = 39,
  kPathFreeFolder = 40,
  kPathStoryPrefix = 41,
  kPathChallengeSave = 42,
  kPathOption = 43,
  kPathUserData = 44,
  kPathKeyConfig = 45,
  kPathBoot = 46,
  kPathWindow = 47,
};

// Game path of database file i (0 AnimeSet ... 9 Bgm).
inline const char* DatabasePath(int i) { return DataPathTable[kPathAnimeSet + 2 * i]; }

// 0 "cplt4", 1 "stg4", 2 "plt4", 3 "rkg".
extern const char* const FileExtTable[4];

// The 22 folders created at every start, in order, ended by a null entry.
extern const char* const MkDirList[23];

// Creates every folder of MkDirList in order; an existing folder is no error
// and a failure is ignored (a later read or write there fails on its own).
void CreateProjectFolders();

// When "data\" is missing and "default\" exists, asks whether to create the
// project data from the defaults and copies "default\" to "data\". 1 when
// "data\" exists afterwards, 0 when not (the caller reports the failure).
// The copy goes to a temporary sibling that becomes "data\" only when it is
// complete, so a failed copy never leaves a partial data folder.
int CreateDefaultData();
