#pragma once
// The project database: ten lists of named records that stages, palettes,
// definitions and flows refer to by index, read once at start-up from
// data\database\ (the editor writes them; the player never does).
#include "records/anime_def.h"
#include "records/bmp_chara_exc_def.h"
#include "core/containers.h"
#include "records/effect_def.h"
#include "records/fx_def.h"
#include "records/load_env.h"
#include "records/media_def.h"
#include "records/record.h"
#include "records/sword_type_def.h"

class cDatabase : public cRecord {
 public:
  cDatabase();

  // The lists of a new project (lists 1 to 10); the reversed copies stay.
  void SetDefaults();
  // Reads the ten files in order. 1 when all were read; 0 at the first file
  // that is missing, too new or damaged, after ReportReadError with its path
  // (the files after it are not opened).
  int Load();
  // Entry 0 of both effect lists means no effect, whatever the files say.
  void FixFirstEntries();
  // Every list still empty after a load gets one entry, its reader's prototype,
  // so that entry 0 (the none entry that every out-of-range index falls back
  // to) always exists.
  void MendEmptyLists();
  // The reversed copies: the effect lists copied entry by entry. Preparing the
  // reversed parameters then turns each copy into its reversed definition.
  void MakeReversedCopies();
  // What later loads validate their database numbers against.
  void FillLoadEnv(cLoadEnv& env) const;

  cVector<cAnimeSetDef> m_vAnimeSet;
  cVector<cAnimeDef> m_vAnime;
  cVector<cBmpCharaExcDef> m_vBmpCharaExc;
  cVector<cSwordTypeDef> m_vSwordType;
  cVector<cEffectDef> m_vEffect;
  cVector<cCharaFxDef> m_vCharaEffect;
  cVector<cScrFxDef> m_vScrEffect;
  cVector<cPictureDef> m_vPicture;
  cVector<cSoundDef> m_vSound;
  cVector<cBgmDef> m_vBgm;
  cVector<cCharaFxDef> m_vCharaEffectRev;
  cVector<cScrFxDef> m_vScrEffectRev;
};

// The list readers: the stored count, the list cut or grown with copies of the
// reader's prototype, every record read over what the list held.
bool ReadAnimeSetDefs(cVector<cAnimeSetDef>& v, cReader& r);
bool ReadAnimeDefs(cVector<cAnimeDef>& v, cReader& r);
bool ReadBmpCharaExcDefs(cVector<cBmpCharaExcDef>& v, cReader& r);
bool ReadSwordTypeDefs(cVector<cSwordTypeDef>& v, cReader& r);
bool ReadEffectDefs(cVector<cEffectDef>& v, cReader& r);
bool ReadCharaFxDefs(cVector<cCharaFxDef>& v, cReader& r);
bool ReadScrFxDefs(cVector<cScrFxDef>& v, cReader& r);
bool ReadPictureDefs(cVector<cPictureDef>& v, cReader& r);
bool ReadSoundDefs(cVector<cSoundDef>& v, cReader& r);
bool ReadBgmDefs(cVector<cBgmDef>& v, cReader& r);

// Writes one database list as a whole file (version, count, records), the
// layout the readers take.
template <class T>
void SaveDefList(cWriter& w, cVector<T>& v) {
  SaveRecordList(w, v);
}

// SaveDefList to `path`, atomically (WriteDataFile). false on failure.
template <class T>
bool SaveDefFile(const char* path, cVector<T>& v) {
  cWriter w;
  SaveDefList(w, v);
  return WriteDataFile(path, w);
}

// The writing counterpart of cDatabase::Load for the tools and tests that make
// projects: the ten files of `db` in order. -1 when all were written, else the
// number (0-9) of the first that could not be (the later ones are not tried).
int SaveDatabaseFiles(cDatabase& db);

// The start-up step after Load: reads the database, reports "データベースの
// 読み込みに失敗…" on failure, then makes the reversed copies and prepares the
// effect parameters (effect_params.h). The animation and effect step lists
// (anime_steps.h) are turned into the two global animation sequences by the
// drawing layer's BuildAnimeSeqs and BuildEffectSeqs, which the start-up
// loader calls right after this. 1 on success, 0 when start-up must stop.
int LoadAndPrepareDatabase();

extern cDatabase Database;
