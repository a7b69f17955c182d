#pragma once
// The animation database: motions (Anime.dat) and animation sets (AnimeSet.dat).
#include <cstdint>
#include <string>

#include "core/containers.h"
#include "records/record.h"

// One frame of a motion: the picture step, how long it shows (1/10 s) and
// whether the motion's locked part begins here.
class cAnimeFrame : public cRecord {
 public:
  cAnimeFrame();
  void RegisterFields(cFields& f, uint32_t nVersion) override;

  int32_t m_nValue = 0;
  int32_t m_nTime = 1;
  int32_t m_nFlag = 0;
};

// One motion. In the file the three stored values come first (the blocks),
// then the name, then the frames.
class cAnimeDef : public cRecord {
 public:
  cAnimeDef();
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;
  // Cleared, the switch on and exactly one default frame.
  void Reset();

  std::string m_strName;
  cVector<cAnimeFrame> m_vFrame;
  // Values the editor keeps with a motion; the player carries them verbatim.
  int16_t m_nStored1 = 0;
  int8_t m_bStored = 1;
  int16_t m_nStored2 = 0;
};

// One animation set: its picture offsets and its motions (0 standing,
// 1 walking, 2 flying, 3 moving while flying, then the project's own).
class cAnimeSetDef : public cRecord {
 public:
  cAnimeSetDef();
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;
  // The default set: offsets 4, 8, 0 and the four basic motions.
  void SetDefaults();

  std::string m_strName;
  int32_t m_nInvincibleOfs = 4;
  int32_t m_nBlockCharaOfs = 8;
  int32_t m_nFlightOfs = 0;
  cVector<cAnimeDef> m_vMotion;
};
