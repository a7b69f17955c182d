/*
 * Holds the fixed path tables and prepares the project's folders on disk. FolderHostPath turns the
 * tables' game paths into host paths for both functions below. CreateDefaultData has to run before
 * CreateProjectFolders: the folder list contains "data", so in the other order that folder would
 * already exist and the offer to copy the defaults would not appear.
 */
#include "records/project_paths.h"

#include <string>

#include "core/message_box.h"
#include "host/files.h"
#include "host/game_path.h"
#include "ja_text.h"

// Entries are found by position, so inserting one shifts the kPath constants after it. From 5 to
// 36 each data path is followed by its default twin, hence the step of 2 in DatabasePath: file 3
// is entry 15 + 6 = 21, SwordType.dat. Entries 38 to 40 follow the game-mode order that
// MakeRankingPath adds to kPathStoryFolder.
const char* const DataPathTable[48] = {
    "data\\",
    "default\\",
    "data\\stg4\\old_ver\\",
    "data\\work\\",
    "e_data\\EditConfig.dat",
    "data\\PrjOption.dat",
    "default\\PrjOption.dat",
    "data\\CommonPalette.cplt4",
    "default\\CommonPalette.cplt4",
    "data\\GValInfo.dat",
    "default\\GValInfo.dat",
    "data\\stg4\\Default.stg4_***",
    "default\\stg4\\Default.stg4_***",
    "data\\WorldMap.dat",
    "default\\WorldMap.dat",
    "data\\database\\AnimeSet.dat",
    "default\\database\\AnimeSet.dat",
    "data\\database\\Anime.dat",
    "default\\database\\Anime.dat",
    "data\\database\\Bmp_CharaExc.dat",
    "default\\database\\Bmp_CharaExc.dat",
    "data\\database\\SwordType.dat",
    "default\\database\\SwordType.dat",
    "data\\database\\Effect.dat",
    "default\\database\\Effect.dat",
    "data\\database\\CharaEffect.dat",
    "default\\database\\CharaEffect.dat",
    "data\\database\\ScrEffect.dat",
    "default\\database\\ScrEffect.dat",
    "data\\database\\Picture.dat",
    "default\\database\\Picture.dat",
    "data\\database\\Sound.dat",
    "default\\database\\Sound.dat",
    "data\\database\\Bgm.dat",
    "default\\database\\Bgm.dat",
    "data\\System.dat",
    "default\\System.dat",
    "data\\stg4\\c",
    "user_data\\story\\",
    "user_data\\challenge\\",
    "user_data\\free\\",
    "user_data\\story\\Story",
    "user_data\\challenge\\Challenge.dat",
    "user_data\\Option.dat",
    "user_data\\",
    "user_data\\KeyConfig.dat",
    "user_data\\Boot.dat",
    "user_data\\Window.dat",
};

const char* const FileExtTable[4] = {"cplt4", "stg4", "plt4", "rkg"};

// Parents stand before their subfolders, and the null must stay last because it ends the loop in
// CreateProjectFolders.
const char* const MkDirList[23] = {
    "user_data",        "user_data\\story", "user_data\\challenge", "user_data\\free",   "user_data\\rpl4",
    "data",             "data\\database",   "data\\stg4",           "data\\stg4\\old_ver", "data\\work",
    "data\\plt4",       "bmp",              "bmp\\back",            "bmp\\chara_sp",     "bmp\\effect",
    "bmp\\picture",     "bmp\\sword",       "bmp\\convert",         "bmp\\plt",          "bmp\\hbt",
    "wave",             "bgm",              nullptr,
};

namespace {

// Host path without the trailing separator the game path carries.
std::string FolderHostPath(const char* gamePath) {
  std::string p = host::ResolvePath(gamePath);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

void CreateProjectFolders() {
  for (int i = 0; MkDirList[i]; ++i) {
    // Resolved one by one, so that a folder made here is seen by the next.
    std::string p = FolderHostPath(MkDirList[i]);
    host::MakeFolder(p);
    host::InvalidatePathCache();
  }
}

int CreateDefaultData() {
  if (host::IsFolder(FolderHostPath(DataPathTable[kPathData]))) return 1;
  std::string source = FolderHostPath(DataPathTable[kPathDefault]);
  // Tested before the question, so the user is not asked about a copy that has no source.
  if (!host::IsFolder(source)) return 0;
  // Any answer but Yes returns 0, which LoadProjectData reports as a failure and which ends the
  // start.
  if (MesBox(ja::DefaultDataAsk, ja::DefaultDataCaption, MB_YESNO) != IDYES) return 0;
  return host::CopyTreeInto(source, FolderHostPath(DataPathTable[kPathData])) ? 1 : 0;
}
