// Stage files and replay files, refused as the player refuses them: a file of
// version 174 or later must end with the end marker, the body must read, and
// a stage must place a hero.
#include <memory>

#include "ja_text.h"
#include "kinds.h"
#include "records/replay_data.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/stage_file.h"

namespace {

class cLoadedStage : public cLoadedFile {
 public:
  cStageData stage;
  bool Save(const char* path) override { return stage.SaveToFile(path) != 0; }
};

class cLoadedReplay : public cLoadedFile {
 public:
  cStageData stage;
  cStageData header;
  cReplayData rec;
  cSaveData save;
  bool Save(const char* path) override { return SaveReplayFile(rec, path, stage, header, save) != 0; }
};

bool HasEndMarker(const char* path) {
  cDataFile file;
  if (!OpenDataFile(path, file) || file.nVersion <= 173) return true;  // the read reports the rest
  const auto& b = file.bytes;
  if (b.size() < 4) return false;
  const size_t n = b.size() - 4;
  const uint32_t tail = b[n] | b[n + 1] << 8 | b[n + 2] << 16 | static_cast<uint32_t>(b[n + 3]) << 24;
  return tail == static_cast<uint32_t>(kStageEndMarker);
}

std::unique_ptr<cLoadedFile> LoadStage(const char* path, const cLoadEnv* env, std::string& message) {
  if (!HasEndMarker(path)) {
    message = FormatPath(ja::StageFileDamaged, path);
    return nullptr;
  }
  auto f = std::make_unique<cLoadedStage>();
  cLoadEnv e = EnvOf(env);
  e.pStageInPlay = &f->stage;
  if (!f->stage.LoadFromFile(path, &e)) {
    message = FormatPath(ja::StageFileReadFailed, path);
    return nullptr;
  }
  if (f->stage.FindHero() < 0) {
    message = ja::StageNoHero;
    return nullptr;
  }
  return f;
}

std::unique_ptr<cLoadedFile> LoadReplay(const char* path, const cLoadEnv* env, std::string& message) {
  auto f = std::make_unique<cLoadedReplay>();
  if (!LoadReplayFile(f->rec, path, f->stage, &f->header, f->save, env)) {
    message = ReadFailedMessage(path);
    return nullptr;
  }
  return f;
}

cKindRegistrar gStage(cFileKind{"stage", "*.stg4_*", LoadStage});
cKindRegistrar gReplay(cFileKind{"replay", "*.rpl4_*", LoadReplay});

}  // namespace
