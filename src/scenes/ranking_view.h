#pragma once
// The drawing of the ranking tables and of the result box after a stage.
#include <string>

struct DDSURFACEDATA;
class cRankList;
class cRankingData;

// A list as a boxed table; `kind` picks the title and the value format,
// `cursor` a row to point at (-1 none).
void DrawRankList(const cRankList& list, DDSURFACEDATA* sd, int x, int y, int kind, int cursor);
// List `kind` of the ranking file.
void DrawRanking(const cRankingData& data, DDSURFACEDATA* sd, int x, int y, int kind, int cursor);

// "mm:ss.cc" of a time in hundredths of a second (minutes and seconds at
// least two digits, a sign in front when negative).
void TimeToStr(std::string& out, int nTime);

// The result box after a stage: one row per kind shown (the stage's own flag
// of the kind and, outside a test play, the game mode's), with its value;
// a ranking sign on the row of every kind whose place is not -1. A box that
// would pass the surface's right edge is moved left to end there.
void DrawRankingScreen(DDSURFACEDATA* sd, int x, int y, const int* places, const int* stageKinds, int bTestPlay,
                       const int* values);
