// The ten database files.
#include "records/database.h"
#include "records/project_paths.h"
#include "sample.h"

namespace sample {

namespace {

// Each pair is a frame's value and its time. The default frames are cleared first, so the motion
// holds just the listed ones.
cAnimeDef Motion(const char* name, std::initializer_list<std::pair<int, int>> frames, int lockFrom = -1) {
  cAnimeDef m;
  m.Reset();
  m.m_strName = name;
  m.m_vFrame.clear();
  int i = 0;
  for (auto [value, time] : frames) {
    cAnimeFrame f;
    f.m_nValue = value;
    f.m_nTime = time;
    // Flags the single frame whose index equals lockFrom, not those after it: Attack passes 1 and
    // marks its second frame. The default -1 matches no frame.
    f.m_nFlag = i++ == lockFrom ? 1 : 0;
    m.m_vFrame.push_back(f);
  }
  return m;
}

cAnimeSetDef AnimeSet(const char* name, bool walker) {
  cAnimeSetDef s;
  s.SetDefaults();
  s.m_strName = name;
  // Only the frames are taken over, so the four motions keep the names and other settings that
  // SetDefaults gave them. The empty name passed to Motion is dropped.
  s.m_vMotion.At(0).m_vFrame = Motion("", {{0, 8}, {2, 2}}).m_vFrame;  // standing: a breath now and then
  s.m_vMotion.At(1).m_vFrame = Motion("", {{0, 1}, {1, 1}, {2, 1}, {3, 1}}).m_vFrame;
  s.m_vMotion.At(2).m_vFrame = Motion("", {{1, 2}, {3, 2}}).m_vFrame;
  s.m_vMotion.At(3).m_vFrame = Motion("", {{1, 1}, {3, 1}}).m_vFrame;
  if (walker) {
    s.m_vMotion.push_back(Motion("Attack", {{2, 1}, {3, 2}, {0, 1}}, 1));
    s.m_vMotion.push_back(Motion("Cheer", {{1, 2}, {3, 2}, {1, 2}, {3, 2}}));
  }
  return s;
}

}  // namespace

// Fills the global Database from its defaults and saves it. Entries are found by position, and the
// cast refers to them by number, so the order of the additions below matters.
void WriteDatabase() {
  cDatabase& db = Database;
  db.SetDefaults();

  db.m_vAnimeSet.assign({AnimeSet("Hero", true), AnimeSet("Walker", true), AnimeSet("Flyer", false)});

  db.m_vAnime.push_back(Motion("Spin", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 1}}));
  db.m_vAnime.push_back(Motion("Hop", {{1, 2}, {3, 2}}, 0));
  db.m_vAnime.At(1).m_vFrame = Motion("", {{2, 2}, {3, 3}}).m_vFrame;

  cBmpCharaExcDef& giant = db.m_vBmpCharaExc.At(1);
  giant.m_strName = "Giant";
  giant.m_strFile = "bmp\\chara_sp\\Giant.bmp";
  giant.m_bCellSize = 1;
  giant.m_nCellSize = 2;

  cSwordTypeDef slash;
  slash.SetDefaults();
  slash.m_strName = "Slash";
  slash.m_strFile = "bmp\\sword\\SwingL.bmp";
  slash.m_strFile2 = "bmp\\sword\\SwingR.bmp";
  slash.m_vFrame.clear();
  // Three pictures side by side, at source x 0, 32 and 64, one time unit each. The cast gives its
  // sword commands a time of 3 to match.
  for (int f = 0; f < 3; ++f) {
    cSwordFrame fr;
    fr.m_nPos = 0;
    fr.m_nSrcX = f * 32;
    fr.m_nWidth = 32;
    fr.m_nHeight = 32;
    fr.m_nTime = 1;
    slash.m_vFrame.push_back(fr);
  }
  db.m_vSwordType.push_back(slash);

  cEffectDef& burst = db.m_vEffect.At(1);
  burst.SetDefaults();
  burst.m_strName = "Burst";
  burst.m_strFile = "bmp\\effect\\Burst.bmp";
  burst.m_vFrame.clear();
  for (int f = 0; f < 8; ++f) {
    cEffectFrame fr;
    fr.m_nValue = f;
    fr.m_nTime = 1;
    burst.m_vFrame.push_back(fr);
  }
  // A copy, not a second reference: the push_back below may move the list's storage, after which
  // burst must not be used.
  cEffectDef sparkle = burst;
  sparkle.m_strName = "Sparkle";
  sparkle.m_bScaleWithChara = 1;
  // Keeps the first four of the eight frames copied from Burst.
  sparkle.m_vFrame.resize(4);
  db.m_vEffect.push_back(sparkle);

  // One character effect and one screen effect of every kind, with the
  // parameters the editor proposes.
  const char* charaNames[17] = {"None",   "Burst",   "Split H", "Split V", "Wave H", "Wave V", "Blink",  "Spin",  "Spin 2",
                                "Turn",   "Circle",  "Zoom",    "Lens",    "Tint",   "Fade",   "Mosaic", "Blur"};
  db.m_vCharaEffect.resize(17);
  for (int k = 0; k < 17; ++k) {
    cCharaFxDef& e = db.m_vCharaEffect.At(k);
    e.m_strName = charaNames[k];
    // Number and kind are the same, so the cast can ask for effect k and get kind k; its statue
    // runs through 1 to 16 this way.
    e.m_nKind = k;
    // The table is flat, five parameters to a kind: parameter 2 of kind 3 is entry 17.
    for (int p = 0; p < 5; ++p) e.m_anParam[p] = CharaFxParamTable[k * 5 + p].nDefault;
  }
  const char* scrNames[14] = {"None",   "Slide",  "Shake H", "Shake V", "Split H", "Split V", "Wave H",
                              "Wave V", "Blink",  "Spin",    "Circle",  "Zoom",    "Lens",    "Mosaic"};
  db.m_vScrEffect.resize(14);
  for (int k = 0; k < 14; ++k) {
    cScrFxDef& e = db.m_vScrEffect.At(k);
    e.m_strName = scrNames[k];
    e.m_nKind = k;
    for (int p = 0; p < 5; ++p) e.m_anParam[p] = ScrFxParamTable[k * 5 + p].nDefault;
  }

  db.m_vPicture.At(1).m_strName = "Sign";
  db.m_vPicture.At(1).m_strFile = "bmp\\picture\\Sign.bmp";
  cPictureDef boss;
  boss.m_strName = "Boss";
  boss.m_strFile = "bmp\\picture\\Boss.bmp";
  // The cast shows pictures by number, with the ending as 3 and the extra life's badge as 4, so
  // new pictures belong after these.
  db.m_vPicture.push_back(boss);
  cPictureDef ending;
  ending.m_strName = "Ending";
  ending.m_strFile = "bmp\\picture\\Ending.bmp";
  db.m_vPicture.push_back(ending);
  cPictureDef oneUp;
  oneUp.m_strName = "1UP";
  oneUp.m_strFile = "bmp\\picture\\OneUp.bmp";
  db.m_vPicture.push_back(oneUp);

  // Keeps entry 0 alone, so the name at index i of kDataSounds becomes sound i + 1.
  db.m_vSound.resize(1);
  for (int i = 0; i < kDataSoundCount; ++i) {
    cSoundDef s;
    s.m_strName = kDataSounds[i];
    s.m_strFile = std::string("wave\\") + kDataSounds[i] + ".wav";
    db.m_vSound.push_back(s);
  }

  db.m_vBgm.resize(1);
  const char* music[6][2] = {{"Title", "bgm\\Title.ogg"},     {"World", "bgm\\WorldMap.mid"}, {"Challenge", "bgm\\Challenge.mid"},
                             {"Option", "bgm\\Option.mid"}, {"Stage", "bgm\\Stage.mid"},     {"Boss", "bgm\\Boss.mid"}};
  // Numbered from 1 in the order of the list: Stage is 5 and Boss 6, the numbers the star and the
  // golem play.
  for (auto& m : music) {
    cBgmDef b;
    b.m_strName = m[0];
    b.m_strFile = m[1];
    b.m_nVolume = 90;
    db.m_vBgm.push_back(b);
  }

  int failed = SaveDatabaseFiles(db);
  // A result of zero or more is the number of the file that could not be saved, 0 being a valid
  // one; a negative result means success.
  if (failed >= 0) Fail(DatabasePath(failed));
}

}  // namespace sample
