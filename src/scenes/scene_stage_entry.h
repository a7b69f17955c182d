#pragma once
// The stage a world of the map or a challenge row starts: read into the
// pristine stage record with the newest version of its file, and the name the
// progress record keeps of it.
#include <string>

#include "scenes/scene_title.h"

// Reads `path` into the pristine stage record through the loader installed
// with SetStageFileLoader: 1 on success, 0 on failure or without a loader
// (logged, naming `path`).
int ReadStageFile(const std::string& path, int bFindVersion);

// Reads the stage `path` (ReadStageFile, looked up in the stage folder when it names no
// folder; the newest "_ddd" version of its "stg4" name is taken). 1 on
// success; on failure the sound `failSound` (0 none), the box
// "ステージファイル %s が読み込めません！" naming `path`, and 0.
int LoadEntryStage(const std::string& path, int failSound = 0);

// The file name (no folder) of the stage read last.
std::string LoadedStageName();

// A world's stage file looked up in the stage folder when it names none.
std::string StageFolderPath(const std::string& file);

// The lives a new game of `mode` (0 story, 1 challenge, 2 stage file) starts
// with: unlimited when the mode says so, else the mode's initial lives with
// one of them in play.
void StartLives(int mode);
