#pragma once
// The project part of start-up, in the system's order: the default-data copy
// when data\ is missing, the folders of every start, the ten database files
// with their preparation, and data\System.dat. Each failure is reported with
// the system's own text (log and error box) and ends the start:
//   "「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。"
//   "データベースの読み込みに失敗…" (after the failing file's own report)
//   "data\System.dat の読み込みに失敗…"
// On success `env` knows the database (what later loads check their numbers
// against) and the project's keep-test-flows switch, Database and SystemData
// hold the project, and SaveRules holds the save record's part of it. Runs on the window thread before the game
// thread exists.
#include <string>

#include "records/load_env.h"

class cPaletteData;

int LoadProjectData(cLoadEnv& env);

// The reading part alone, which the data checker shares: the database with
// its preparation, data\System.dat, and the save record's rules taken from
// it. A failure is reported as above and its text left in `message`.
int LoadProjectRecords(cLoadEnv& env, std::string& message);

// data\CommonPalette.cplt4 into `palette`, its kind-2 references resolved
// against the stage in play (at start-up the default stage); `env.common`
// then names it. A failure shows "%s のロードに失敗！" and returns 0.
int LoadCommonPalette(cPaletteData& palette, cLoadEnv& env);
