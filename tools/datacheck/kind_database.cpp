// The ten database files and data\System.dat, and the project step that loads
// them before any other file, as the player does at start-up.
#include <memory>

#include "ja_text.h"
#include "kinds.h"
#include "records/database.h"
#include "records/project_load.h"
#include "records/project_paths.h"
#include "records/system_data.h"

namespace {

// One database list, read over the new project's entries as the player reads
// it over the database defaults.
template <class T>
class cLoadedDefList : public cLoadedFile {
 public:
  cVector<T> list;
  bool Save(const char* path) override { return SaveDefFile(path, list); }
};

template <class T>
cFileKind DefListKind(const char* name, int index, cVector<T> cDatabase::*member, bool (*reader)(cVector<T>&, cReader&)) {
  std::string pattern = std::string("database/") + (DatabasePath(index) + sizeof("data\\database\\") - 1);
  return cFileKind{name, pattern, [member, reader](const char* path, const cLoadEnv* env, std::string& message) {
                     auto f = std::make_unique<cLoadedDefList<T>>();
                     f->list = cDatabase().*member;
                     cDataFile file;
                     if (OpenDataFile(path, file)) {
                       cReader r = MakeReader(file, env);
                       if (reader(f->list, r) && r.Ok()) return std::unique_ptr<cLoadedFile>(std::move(f));
                       MarkLastOpenDamaged();
                     }
                     message = ReadFailedMessage(path);
                     return std::unique_ptr<cLoadedFile>();
                   }};
}

cKindRegistrar gAnimeSet(DefListKind("animation sets", 0, &cDatabase::m_vAnimeSet, ReadAnimeSetDefs));
cKindRegistrar gAnime(DefListKind("animations", 1, &cDatabase::m_vAnime, ReadAnimeDefs));
cKindRegistrar gBmpCharaExc(DefListKind("character images", 2, &cDatabase::m_vBmpCharaExc, ReadBmpCharaExcDefs));
cKindRegistrar gSwordType(DefListKind("sword types", 3, &cDatabase::m_vSwordType, ReadSwordTypeDefs));
cKindRegistrar gEffect(DefListKind("effects", 4, &cDatabase::m_vEffect, ReadEffectDefs));
cKindRegistrar gCharaEffect(DefListKind("character effects", 5, &cDatabase::m_vCharaEffect, ReadCharaFxDefs));
cKindRegistrar gScrEffect(DefListKind("screen effects", 6, &cDatabase::m_vScrEffect, ReadScrFxDefs));
cKindRegistrar gPicture(DefListKind("pictures", 7, &cDatabase::m_vPicture, ReadPictureDefs));
cKindRegistrar gSound(DefListKind("sounds", 8, &cDatabase::m_vSound, ReadSoundDefs));
cKindRegistrar gBgm(DefListKind("music", 9, &cDatabase::m_vBgm, ReadBgmDefs));

cKindRegistrar gSystem(RecordKind<cSystemData>("system data", "data/System.dat", ja::SystemLoadFailed));

// The database, data\System.dat and the save record's rules, through the
// player's own start-up function.
cProjectStepRegistrar gRecordsStep(cProjectStep{10, "database and system data", [](cLoadEnv& env, std::string& message) {
                                                  return LoadProjectRecords(env, message) != 0;
                                                }});

}  // namespace
