// The world map and the user's files: options, story and challenge saves,
// rankings, the start dialog's choice, the window position and the key
// configuration.
#include <cstdio>
#include <memory>
#include <string>

#include "app/boot_data.h"
#include "app/key_state.h"
#include "app/window_data.h"
#include "host/game_path.h"
#include "ja_text.h"
#include "kinds.h"
#include "records/option_data.h"
#include "records/project_paths.h"
#include "records/ranking_data.h"
#include "records/save_data.h"
#include "records/world_map.h"

namespace {

// KeyConfig.dat: the 108-byte block without a version word, read as the
// player reads it (over a cleared block) and written back whole.
class cLoadedKeyConfig : public cLoadedFile {
 public:
  cKeyConfig config;
  bool Save(const char* path) override {
    std::string bytes;
    auto put = [&bytes](uint32_t v, int n) {
      for (int i = 0; i < n; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    for (const cKeyConfig::Binding& b : config.m_Bind) {
      put(static_cast<uint32_t>(b.nDevice), 4);
      put(b.wCode, 2);
      put(b.wUnused, 2);
    }
    put(static_cast<uint32_t>(config.m_nBindCount), 4);
    put(static_cast<uint32_t>(config.m_nJoyCount), 4);
    put(static_cast<uint32_t>(config.m_bUse), 4);
    const std::string target = host::ResolvePath(path);
    if (target.empty()) return false;
    const std::string temp = target + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    host::InvalidatePathCache(target);
    return ok;
  }
};

cFileKind KeyConfigKind() {
  return cFileKind{"key configuration", "user_data/KeyConfig.dat",
                   [](const char* path, const cLoadEnv*, std::string& message) {
                     auto f = std::make_unique<cLoadedKeyConfig>();
                     if (LoadKeyConfig(path, f->config)) return std::unique_ptr<cLoadedFile>(std::move(f));
                     message = ReadFailedMessage(path);
                     return std::unique_ptr<cLoadedFile>();
                   }};
}

cKindRegistrar gWorldMap(RecordKind<cWorldMapData>("world map", "data/WorldMap.dat", ja::DataLoadFailed));

// The project's world map, read as start-up reads it: a save's map cell is
// checked against it.
cProjectStepRegistrar gWorldMapStep(cProjectStep{200, "world map", [](cLoadEnv& env, std::string& message) {
                                                   const char* path = DataPathTable[kPathWorldMap];
                                                   if (WorldMapData.LoadFromFile(path, &env)) return true;
                                                   message = FormatPath(ja::DataLoadFailed, path);
                                                   return false;
                                                 }});
cKindRegistrar gOption(RecordKind<cOptionData>("option data", "user_data/Option.dat"));
cKindRegistrar gStory(RecordKind<cSaveData>("story save", "story/Story*.dat"));
cKindRegistrar gChallenge(RecordKind<cSaveData>("challenge save", "challenge/Challenge.dat"));
cKindRegistrar gRanking(RecordKind<cRankingData>("ranking", "*.rkg"));
cKindRegistrar gBoot(RecordKind<cBootData>("boot settings", "user_data/Boot.dat"));
cKindRegistrar gWindow(RecordKind<cWindowData>("window position", "user_data/Window.dat"));
cKindRegistrar gKeyConfig(KeyConfigKind());

}  // namespace
