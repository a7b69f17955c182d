#pragma once
// The project part of start-up, in the system's order: the default-data copy
// when data\ is missing, the folders of every start, the ten database files
// with their preparation, and data\System.dat. Each failure is reported with
// the system's own text (log and error box) and ends the start:
//   "「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。"
//   "データベースの読み込みに失敗…" (after the failing file's own report)
//   "data\System.dat の読み込みに失敗…"
// On success `env` knows the database (what later loads check their numbers
// against) and the project's keep-test-flows switch, and Database and
// SystemData hold the project. Runs on the window thread before the game
// thread exists.
#include "records/load_env.h"

int LoadProjectData(cLoadEnv& env);
