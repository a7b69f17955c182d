#pragma once
// One stage (data\stg4\*.stg4_NNN): the header of scroll, timing and hit
// settings, the ranking-kind flags, five removal areas, the stage palette, the
// blocks, characters and items placed on the map, the background layers and
// the names. A replay file embeds a stage in the same layout.
//
// Body layout after the version word: the header record part, the rank-kind
// flags (int32 count + values), the five areas (record parts), the palette's
// block, character and item lists, the placed blocks, characters and items
// (each element preceded by an int32 0), the layers, the names, and from
// version 173 on the end marker 123456789.
#include <atomic>
#include <cstdint>
#include <string>

#include "records/block_def.h"
#include "records/chara_def.h"
#include "core/containers.h"
#include "records/item_def.h"
#include "records/record.h"

constexpr int32_t kStageEndMarker = 123456789;
constexpr int kStageNames = 1000;
constexpr int kStageRankKinds = 5;
// The most movement sub-steps a hit level derives: far above the levels the
// editor offers (1-20), low enough that a damaged level cannot stall a frame.
constexpr int kMaxSubSteps = 100;
// The most cells a stage's map may have (width x height): twice a 1000 x
// 1000 stage, far beyond what a game is made of. The map in play adds a
// border of 10 cells on every side and pads its rows to a power of two, 4
// bytes a cell until a block is put in it: with the side bound below the
// largest map takes under 6 M cells (2029 x 1000 takes 4 M), where a damaged
// size would take gigabytes and a long black screen first.
constexpr int64_t kMaxMapCells = int64_t{1} << 21;
// The longest side of a map in cells: a placement names its cell in 16
// bits, so nothing can be placed beyond it. With the cell bound it keeps a
// long narrow map's border small and every world pixel far inside
// kMaxWorldPixel.
constexpr int32_t kMaxMapSide = INT16_MAX;
// The largest world pixel coordinate a stage may name (its size in pixels,
// scroll limits and removal margins turned into pixels): positions, cell
// indexes and the far limits are computed in int, with room left for the
// sizes and speeds added to them.
constexpr int32_t kMaxWorldPixel = int32_t{1} << 28;
// The largest side of a hit or placement box: scaled by up to 10 and
// multiplied into an area, it stays far inside int.
constexpr int32_t kMaxBoxSide = 4096;
// The largest invincibility time in frames: multiplied by the sub-step count
// (at most kMaxSubSteps), it still fits an int.
constexpr int32_t kMaxInvincibleFrames = INT32_MAX / kMaxSubSteps;
// The largest gravity in pixels per frame per frame: far beyond anything
// playable (0.4 by default), small enough that speeds and positions derived
// from it stay finite and inside the world.
constexpr double kMaxGravity = 1000.0;
// The most hit checks per frame: the editor offers 0 (every sub-step) and
// 1-5; a count at or above the sub-step count checks on every sub-step too,
// and a negative one is taken as 0. Only a count that would make building
// the schedule a long loop is refused.
constexpr int kMaxHitChecks = kMaxSubSteps;
constexpr int kHitBoxShowModes = 3;   // hidden, shown, frame only
constexpr int kHitBoxColors = 8;

// Whether a map of w x h cells can be played: a negative side is damage, a
// map beyond kMaxMapSide or kMaxMapCells is too large.
enum class eMapSize { kOk, kNegative, kTooLarge };
eMapSize CheckMapSize(int32_t w, int32_t h);

// The most flow commands a stage start may unroll (counting each loop it
// takes as one more). A real character holds tens of flows of tens to
// hundreds of commands, with loops of a few hundred repetitions at the most;
// a character at its bound holds 8 flows unrolled to the limit of one flow.
// The stage's bound counts every placed definition once more for each
// character made from it (each copies its flows) and every palette entry.
// Every command unrolled is written a few times over (about 160 bytes each
// time) before the first frame: at the stage's bound that is a few hundred MB
// and a few seconds on a slow machine, where 200 flows of a 65,000-repetition
// loop on one character took 2 GB.
constexpr int64_t kMaxCharaUnrolledCmds = int64_t{1} << 19;
constexpr int64_t kMaxStageUnrolledCmds = int64_t{1} << 20;

// Why the last read refused a stage that is not damaged as such.
enum class eStageRefusal { kNone, kMapTooLarge, kFlowsTooLong };

// One removal area: which sides remove objects and the margins in cells
// beyond the 640 x 480 view.
class cStageIntSet : public cRecord {
 public:
  cStageIntSet() { Clear(); }
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  void Set(int a, int b, int c, int d, int e, int f, int g, int h);

  int32_t m_bLeft = 0;
  int32_t m_bRight = 0;   // from version 125
  int32_t m_bTop = 0;     // from version 125
  int32_t m_bBottom = 0;  // from version 125
  int32_t m_nLeft = 0;
  int32_t m_nRight = 0;
  int32_t m_nTop = 0;
  int32_t m_nBottom = 0;
};

// One background layer.
class cBgLayer : public cRecord {
 public:
  cBgLayer();
  void RegisterFields(cFields& f, uint32_t nVersion) override;

  int32_t m_bShow = 1;  // from version 62
  int32_t m_bFill = 0;
  int32_t m_nFillColor = 16;
  int32_t m_nLayerSide = 0;  // 0 behind the play field, 1 in front
  double m_dRateX = 0.1;     // from version 61
  double m_dRateY = 0.1;
  int32_t m_bAutoX = 0;  // from version 61
  int32_t m_bAutoY = 0;
  std::string m_strImage;
  double m_dPosX = 0;  // from version 62
  double m_dPosY = 0;
};

class cNameRec : public cRecord {
 public:
  void RegisterFields(cFields& f, uint32_t) override { f.String(m_strName); }
  std::string m_strName;
};

class cStageData : public cRecord {
 public:
  cStageData();
  void RegisterFields(cFields& f, uint32_t nVersion) override;
  // Reads the body. Lists are read against the reader's environment, with
  // this stage as the kind-2 palette; the environment's cancel flag is polled
  // between list elements (a cancelled read fails).
  bool Load(cReader& r) override;
  void Save(cWriter& w) override;  // Validate (against the writer's environment), then the body at 816
  // A stage body whose header, rank kinds, areas, layers, names and palettes
  // come from `header` and whose placements come from this stage: a replay
  // holds the palettes as loaded, not as an attempt may have rewritten them.
  void WriteForReplay(cWriter& w, cStageData& header);

  void SetDefaults();
  // Every header value and removal margin that play computes with lies in
  // the range play can use: a map CheckMapSize accepts, box sides, view
  // extras, margins and invincibility times that keep their pixel and
  // sub-step arithmetic inside int, a finite gravity, at most kMaxHitChecks
  // hit checks, the
  // hit-box display modes and colours of their lists, and a hero whose player
  // number names an input record. Values that Validate corrects (the upper
  // scroll limits, the music number) and switches (any value is on or off)
  // are not refused.
  bool HeaderInRange() const;
  // Clamps the scroll limits, re-derives the hit values of the stage in play
  // (env->pStageInPlay, else StageData), checks the music number and every
  // palette entry and placed object against `env`, fills short palettes to 2.
  void Validate(const cLoadEnv* env = nullptr);
  // Index of the first placed character that is drawn and player-controlled,
  // or -1.
  int FindHero() const;
  void SetHitLevel(int level);
  // The parts a stage start restores (header values and text, layers, names,
  // areas, rank kinds, palettes) copied from `src`; placements untouched.
  void CopyRestorable(const cStageData& src);

  // Header, in file order (the text sits in the string block after them).
  std::string m_strText;
  int32_t m_nWidth = 0;
  int32_t m_nReserved1 = 0;
  int32_t m_nReserved2 = 0;
  int32_t m_nHeight = 0;
  int32_t m_bLimitLeft = 0;
  int32_t m_bLimitRight = 0;
  int32_t m_bLimitTop = 0;
  int32_t m_bLimitBottom = 0;
  int32_t m_nLimitLeft = 0;
  int32_t m_nLimitRight = 0;
  int32_t m_nLimitTop = 0;
  int32_t m_nLimitBottom = 0;
  int32_t m_nFps = 0;
  int32_t m_bTimeLimit = 0;
  int32_t m_nTimeLimit = 0;
  int32_t m_nTimeWarn = 0;
  int32_t m_bAutoScrollX = 0;
  int32_t m_bAutoScrollY = 0;
  int32_t m_nScrollSpeedX = 0;
  int32_t m_nScrollSpeedY = 0;
  double m_dGravity = 0;
  int32_t m_nHitLevel = 0;
  int32_t m_nHitChecks = 0;
  int32_t m_nBgm = 0;
  int32_t m_bBgmLoop = 0;  // from 166
  int32_t m_bKeepBgm = 0;  // from 199
  int32_t m_bLayered = 0;
  int32_t m_bCarryIn = 0;
  int32_t m_bCarryOut = 0;
  int32_t m_bShowHud = 0;  // from 183
  int32_t m_bNoPause = 0;  // from 184
  int32_t m_bIntroBanner = 0;
  int32_t m_bIntroBanner2 = 0;  // from 225
  int32_t m_bClearBanner = 0;
  int32_t m_bOverBanner = 0;
  // Placement boxes (from 200): A when not flying, B when flying.
  int32_t m_nHeroBoxAW = 0, m_nHeroBoxAH = 0, m_nHeroBoxBW = 0, m_nHeroBoxBH = 0;
  int32_t m_nHeroW = 0, m_nHeroH = 0;
  int32_t m_nHeroW2 = 0, m_nHeroH2 = 0;  // from 155
  int32_t m_nHeroBox1W = 0, m_nHeroBox1H = 0;
  int32_t m_nHeroBox2W = 0, m_nHeroBox2H = 0;
  int32_t m_nHeroAlignA = 0, m_nHeroAlignB = 0;    // from 200
  int32_t m_bHeroSizeSw = 0, m_bHeroSizeSw2 = 0;   // from 155
  // Display mode and colour of the hero's hit boxes 1-4 (index box - 1); the
  // file orders them box 1, 3, 4, 2, and only box 1's are gated (200).
  int32_t m_vHitBoxShow[4] = {};
  int32_t m_vHitBoxColor[4] = {};
  int32_t m_nCharaBoxAW = 0, m_nCharaBoxAH = 0, m_nCharaBoxBW = 0, m_nCharaBoxBH = 0;  // from 200
  int32_t m_nCharaW = 0, m_nCharaH = 0;
  int32_t m_nCharaW2 = 0, m_nCharaH2 = 0;  // from 155
  int32_t m_nCharaW3 = 0, m_nCharaH3 = 0;
  int32_t m_nCharaAlignA = 0, m_nCharaAlignB = 0;    // from 200
  int32_t m_bCharaSizeSw = 0, m_bCharaSizeSw2 = 0;   // from 155
  int32_t m_nItemW = 0, m_nItemH = 0;
  int32_t m_nShotW = 0, m_nShotH = 0;
  int32_t m_nReservedW = 0, m_nReservedH = 0;
  int32_t m_nShotW2 = 0, m_nShotH2 = 0;
  int32_t m_nReserved3 = 0, m_nReserved4 = 0, m_nReserved5 = 0;
  int32_t m_nViewExtraX = 0;
  int32_t m_nViewExtraY = 0;
  // Derived by SetHitLevel (stored, derived again on every load).
  int32_t m_nSubSteps = 0;
  double m_dSubSteps = 0;
  double m_dSubSteps2 = 0;
  double m_dSpeedLimit = 0;
  double m_dGravityStep = 0;
  double m_dSpeedLimitStep = 0;
  int32_t m_nFallWait = 0;
  int32_t m_bHitOnScreenOnly = 0;
  int32_t m_nHeroPerAttackerInv = 0;
  int32_t m_nHeroInv = 0;
  int32_t m_nCharaPerAttackerInv = 0;
  int32_t m_nCharaInv = 0;
  int32_t m_nFallStep = 0;  // derived, not stored

  cVector<cBlockDef> m_vPlacedBlocks;
  cVector<cCharaDef> m_vPlacedCharas;
  cVector<cItemDef> m_vPlacedItems;
  cVector<cBlockDef> m_vPalBlocks;
  cVector<cCharaDef> m_vPalCharas;
  cVector<cItemDef> m_vPalItems;
  cVector<cBgLayer> m_vBgLayers;
  cVector<cNameRec> m_vNames;
  cVector<int32_t> m_vRankKinds;
  cStageIntSet m_vArea[5];  // 1 characters, 2 block characters, 3 items, 4 own shots, 5 other shots

  // The loader's working members (not stored).
  std::string m_strLoadPath;
  int32_t m_bFindVersion = 0;
  int32_t m_bLoaded = 0;
  int32_t m_nReadMarker = 0;  // the end marker the last read found (0 before 173)
  eStageRefusal m_eRefusal = eStageRefusal::kNone;  // why the last read failed, when it says
  // The character whose flows went over their bound (-1: the stage's total).
  int m_nRefusedChara = -1;
  // Whether the flows of every placed and palette character unroll within
  // kMaxCharaUnrolledCmds each and kMaxStageUnrolledCmds together.
  bool FlowsWithinBounds(const std::atomic<bool>* cancel = nullptr);

 private:
  void WriteBody(cWriter& w, cStageData& header);
};

extern cStageData StageData;      // the stage in play
extern cStageData StageData_Org;  // the loaded copy every stage start restores from (no placements)
