// The world map and the user's files: options, story and challenge saves,
// rankings.
#include "ja_text.h"
#include "kinds.h"
#include "records/option_data.h"
#include "records/ranking_data.h"
#include "records/save_data.h"
#include "records/world_map.h"

static cKindRegistrar gWorldMap(RecordKind<cWorldMapData>("world map", "data/WorldMap.dat", ja::DataLoadFailed));
static cKindRegistrar gOption(RecordKind<cOptionData>("option data", "user_data/Option.dat"));
static cKindRegistrar gStory(RecordKind<cSaveData>("story save", "story/Story*.dat"));
static cKindRegistrar gChallenge(RecordKind<cSaveData>("challenge save", "challenge/Challenge.dat"));
static cKindRegistrar gRanking(RecordKind<cRankingData>("ranking", "*.rkg"));
