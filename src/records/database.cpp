/*
 * Fills, checks and saves the ten lists of the project database. Load takes the files in a fixed
 * order, and each list passes through LoadDefFile, which parses into a working copy and swaps it
 * in only on success. Empty lists are then mended and the first effect entries neutralised.
 * LoadAndPrepareDatabase runs this on the global Database and goes on to the reversed copies and
 * the effect parameters, which depend on the finished lists.
 */
#include "records/database.h"

#include "core/log.h"
#include "ja_text.h"
#include "records/effect_params.h"
#include "records/list_io.h"
#include "records/project_paths.h"
#include "records/stage_file.h"

cDatabase Database;

cDatabase::cDatabase() { SetDefaults(); }

// Most lists start with two entries, so index 1 is usable beside the none entry 0; the animation
// sets and sword types start with entry 0 alone.
void cDatabase::SetDefaults() {
  Clear();
  m_vAnimeSet.assign(1, cAnimeSetDef());
  m_vAnime.assign(2, cAnimeDef());
  m_vAnime.At(0).m_strName = ja::MotionNone;
  m_vAnime.At(1).m_strName = ja::MotionActionA;
  m_vBmpCharaExc.assign(2, cBmpCharaExcDef());
  m_vSwordType.assign(1, cSwordTypeDef());
  m_vEffect.assign(2, cEffectDef());
  m_vCharaEffect.assign(2, cCharaFxDef());
  m_vScrEffect.assign(2, cScrFxDef());
  m_vPicture.assign(2, cPictureDef());
  m_vSound.assign(2, cSoundDef());
  m_vBgm.assign(2, cBgmDef());
}

namespace {

// The prototype of the character-image reader is a cleared record (cell size
// 0), unlike the class default (2).
cBmpCharaExcDef ClearedBmpCharaExc() {
  cBmpCharaExcDef d;
  d.Clear();
  return d;
}

// `proto` fills the places by which the stored count exceeds the current list; records already
// there are read over instead.
template <class T>
bool ReadOver(cVector<T>& v, cReader& r, const T& proto) {
  if (!LoadListOver(r, v, proto)) return false;
  // Strings already lose their CRs while read; every top-level record is swept
  // once more as the system does, which also covers strings a version lacks.
  if (r.StripCR()) {
    for (auto& e : v) e.StripCR();
  }
  return true;
}

// Opens one database file and reads its list. The list changes only when the
// whole file reads cleanly.
template <class T>
bool LoadDefFile(const char* path, cVector<T>& v, bool (*reader)(cVector<T>&, cReader&)) {
  cDataFile file;
  // OpenDataFile has already recorded why it failed, so nothing is marked here.
  if (!OpenDataFile(path, file)) {
    ReportReadError(path);
    return false;
  }
  // The copy starts from the current list, not an empty one, because the readers read over
  // existing records. It also keeps `v` whole if the parse stops halfway.
  cVector<T> work = v;
  cReader r = MakeReader(file);
  if (!reader(work, r) || !r.Ok()) {
    // The open itself succeeded and reset the last result, so damage found while parsing has to be
    // marked by hand, before the error is reported.
    MarkLastOpenDamaged();
    ReportReadError(path);
    return false;
  }
  v.swap(work);
  return true;
}

template <class T>
void MendEmpty(cVector<T>& v, const T& proto) {
  if (v.empty()) v.push_back(proto);
}

}  // namespace

bool ReadAnimeSetDefs(cVector<cAnimeSetDef>& v, cReader& r) { return ReadOver(v, r, cAnimeSetDef()); }
bool ReadAnimeDefs(cVector<cAnimeDef>& v, cReader& r) { return ReadOver(v, r, cAnimeDef()); }
bool ReadBmpCharaExcDefs(cVector<cBmpCharaExcDef>& v, cReader& r) { return ReadOver(v, r, ClearedBmpCharaExc()); }
bool ReadSwordTypeDefs(cVector<cSwordTypeDef>& v, cReader& r) { return ReadOver(v, r, cSwordTypeDef()); }
bool ReadEffectDefs(cVector<cEffectDef>& v, cReader& r) { return ReadOver(v, r, cEffectDef()); }
bool ReadCharaFxDefs(cVector<cCharaFxDef>& v, cReader& r) { return ReadOver(v, r, cCharaFxDef()); }
bool ReadScrFxDefs(cVector<cScrFxDef>& v, cReader& r) { return ReadOver(v, r, cScrFxDef()); }
bool ReadPictureDefs(cVector<cPictureDef>& v, cReader& r) { return ReadOver(v, r, cPictureDef()); }
bool ReadSoundDefs(cVector<cSoundDef>& v, cReader& r) { return ReadOver(v, r, cSoundDef()); }
// The prototype keeps the class's full volume: a Bgm.dat older than 814 has no
// volume, and a cleared prototype would make all its later music silent.
bool ReadBgmDefs(cVector<cBgmDef>& v, cReader& r) { return ReadOver(v, r, cBgmDef()); }

// A failure leaves a mixed state: if file 3 fails, lists 0 to 2 hold the new data, lists 3 to 9
// keep what they had, and neither mending nor the first-entry fix runs.
int cDatabase::Load() {
  if (!LoadDefFile(DatabasePath(0), m_vAnimeSet, ReadAnimeSetDefs)) return 0;
  if (!LoadDefFile(DatabasePath(1), m_vAnime, ReadAnimeDefs)) return 0;
  if (!LoadDefFile(DatabasePath(2), m_vBmpCharaExc, ReadBmpCharaExcDefs)) return 0;
  if (!LoadDefFile(DatabasePath(3), m_vSwordType, ReadSwordTypeDefs)) return 0;
  if (!LoadDefFile(DatabasePath(4), m_vEffect, ReadEffectDefs)) return 0;
  if (!LoadDefFile(DatabasePath(5), m_vCharaEffect, ReadCharaFxDefs)) return 0;
  if (!LoadDefFile(DatabasePath(6), m_vScrEffect, ReadScrFxDefs)) return 0;
  if (!LoadDefFile(DatabasePath(7), m_vPicture, ReadPictureDefs)) return 0;
  if (!LoadDefFile(DatabasePath(8), m_vSound, ReadSoundDefs)) return 0;
  if (!LoadDefFile(DatabasePath(9), m_vBgm, ReadBgmDefs)) return 0;
  // Mending comes first, so that FixFirstEntries has an entry 0 to write to.
  MendEmptyLists();
  FixFirstEntries();
  return 1;
}

// Success is -1 because 0 already means that the first file failed. Files written before a failure
// stay written: a result of 4 means files 0 to 3 were replaced.
int SaveDatabaseFiles(cDatabase& db) {
  if (!SaveDefFile(DatabasePath(0), db.m_vAnimeSet)) return 0;
  if (!SaveDefFile(DatabasePath(1), db.m_vAnime)) return 1;
  if (!SaveDefFile(DatabasePath(2), db.m_vBmpCharaExc)) return 2;
  if (!SaveDefFile(DatabasePath(3), db.m_vSwordType)) return 3;
  if (!SaveDefFile(DatabasePath(4), db.m_vEffect)) return 4;
  if (!SaveDefFile(DatabasePath(5), db.m_vCharaEffect)) return 5;
  if (!SaveDefFile(DatabasePath(6), db.m_vScrEffect)) return 6;
  if (!SaveDefFile(DatabasePath(7), db.m_vPicture)) return 7;
  if (!SaveDefFile(DatabasePath(8), db.m_vSound)) return 8;
  if (!SaveDefFile(DatabasePath(9), db.m_vBgm)) return 9;
  return -1;
}

void cDatabase::MendEmptyLists() {
  MendEmpty(m_vAnimeSet, cAnimeSetDef());
  MendEmpty(m_vAnime, cAnimeDef());
  // The cleared record, as in ReadBmpCharaExcDefs, so a mended entry matches one the reader would
  // have added.
  MendEmpty(m_vBmpCharaExc, ClearedBmpCharaExc());
  MendEmpty(m_vSwordType, cSwordTypeDef());
  MendEmpty(m_vEffect, cEffectDef());
  MendEmpty(m_vCharaEffect, cCharaFxDef());
  MendEmpty(m_vScrEffect, cScrFxDef());
  MendEmpty(m_vPicture, cPictureDef());
  MendEmpty(m_vSound, cSoundDef());
  MendEmpty(m_vBgm, cBgmDef());
}

// Needs both lists non-empty. Kind 0 matches no case when the effect parameters are built, so
// entry 0 gets no duration or step.
void cDatabase::FixFirstEntries() {
  m_vCharaEffect.At(0).m_nKind = 0;
  m_vScrEffect.At(0).m_nKind = 0;
}

// Must run after FixFirstEntries, so the copies inherit kind 0 in entry 0, and before each sync of
// the slots. The sync reverses these copies in place, so syncing again without fresh copies would
// apply Reverse to definitions already reversed.
void cDatabase::MakeReversedCopies() {
  m_vCharaEffectRev = m_vCharaEffect;
  m_vScrEffectRev = m_vScrEffect;
}

// The counts are exclusive upper bounds: with nEffect at 5, cEdShot::Validate accepts 0 to 4. They
// are a snapshot, so fill the environment again after a list changes size.
void cDatabase::FillLoadEnv(cLoadEnv& env) const {
  env.bHasDatabase = true;
  env.nAnime = static_cast<int32_t>(m_vAnime.size());
  env.nAnimeSet = static_cast<int32_t>(m_vAnimeSet.size());
  env.nEffect = static_cast<int32_t>(m_vEffect.size());
  env.nCharaEffect = static_cast<int32_t>(m_vCharaEffect.size());
  env.nScrEffect = static_cast<int32_t>(m_vScrEffect.size());
  env.nPicture = static_cast<int32_t>(m_vPicture.size());
  env.nSound = static_cast<int32_t>(m_vSound.size());
  env.nBgm = static_cast<int32_t>(m_vBgm.size());
  env.nBmpCharaExc = static_cast<int32_t>(m_vBmpCharaExc.size());
  // Cleared first, so that refilling the same environment does not append a second set; index i
  // must stay the number of sword type i.
  env.vSwordFrameTimes.clear();
  for (const auto& s : m_vSwordType) {
    std::vector<int32_t> times;
    for (const auto& f : s.m_vFrame) times.push_back(f.m_nTime);
    env.vSwordFrameTimes.push_back(std::move(times));
  }
}

int LoadAndPrepareDatabase() {
  if (!Database.Load()) {
    ReportLogBox("%s", ja::DatabaseLoadFailed);
    return 0;
  }
  Database.MakeReversedCopies();
  // The parameters keep pointers to the definitions in these lists, so the sync comes after the
  // lists and their copies are complete.
  SyncCharaEffectSlots(Database, CharaEffectParams, CharaEffectParamsRev);
  SyncScrEffectSlots(Database, ScrEffectParams, ScrEffectParamsRev);
  return 1;
}
