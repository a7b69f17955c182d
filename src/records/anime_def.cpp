/*
 * Builds, resets, reads and writes the records for motions and animation sets. Each RegisterFields
 * names the plain members for the shared base code, so its order and version limits belong to the
 * file layout. The frame and motion lists are not registered; Load and Save handle them
 * separately, after the base part.
 */
#include "records/anime_def.h"

#include "ja_text.h"
#include "records/list_io.h"

cAnimeFrame::cAnimeFrame() {
  Clear();
  m_nTime = 1;
}

void cAnimeFrame::RegisterFields(cFields& f, uint32_t) {
  f.Field(m_nValue);
  f.Field(m_nTime);
  f.Field(m_nFlag);
}

cAnimeDef::cAnimeDef() { Reset(); }

void cAnimeDef::RegisterFields(cFields& f, uint32_t nVersion) {
  f.String(m_strName);
  if (nVersion >= 55) {
    f.Field(m_nStored1);
    f.Field(m_bStored);
    f.Field(m_nStored2);
  }
}

void cAnimeDef::Reset() {
  // Clear comes first, or it would wipe the switch set below; the frames are unregistered and so
  // are replaced by hand.
  Clear();
  m_vFrame.assign(1, cAnimeFrame());
  m_bStored = 1;
}

bool cAnimeDef::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  return LoadListOver(r, m_vFrame, cAnimeFrame());
}

void cAnimeDef::Save(cWriter& w) {
  SaveBase(w);
  SaveRecordList(w, m_vFrame);
}

cAnimeSetDef::cAnimeSetDef() { SetDefaults(); }

void cAnimeSetDef::RegisterFields(cFields& f, uint32_t nVersion) {
  f.String(m_strName);
  f.Field(m_nInvincibleOfs);
  f.Field(m_nBlockCharaOfs);
  if (nVersion >= 119) f.Field(m_nFlightOfs);
}

void cAnimeSetDef::SetDefaults() {
  Clear();
  m_nInvincibleOfs = 4;
  m_nBlockCharaOfs = 8;
  m_nFlightOfs = 0;
  m_vMotion.resize(4);
  m_vMotion.At(0).m_strName = ja::MotionStand;
  m_vMotion.At(1).m_strName = ja::MotionWalk;
  m_vMotion.At(2).m_strName = ja::MotionFly;
  m_vMotion.At(3).m_strName = ja::MotionFlyMove;
}

bool cAnimeSetDef::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  if (!LoadRecordList(r, m_vMotion)) return false;
  // Sets of old files hold exactly the four basic motions.
  if (r.Older(119)) m_vMotion.resize(4);
  if (r.Older(128)) {
    // Motions 2 and 3 get their names here, while 0 and 1 keep the names they were loaded with.
    m_vMotion.resize(4);
    m_vMotion.At(2).m_strName = ja::MotionFly;
    m_vMotion.At(3).m_strName = ja::MotionFlyMove;
  }
  return true;
}

void cAnimeSetDef::Save(cWriter& w) {
  SaveBase(w);
  SaveRecordList(w, m_vMotion);
}
