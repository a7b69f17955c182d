#pragma once
// What a load checks its data against. A reader carries a pointer to one of
// these (cReader::Env()); nothing in records/ reads a mutable global instead,
// so tests hand in small fakes and a stage can be read on the loader thread
// while the game thread plays another.
//
// Whoever starts a load fills it: the start-up loader from the database, the
// system data, the common palette and the stage in play; the stage reader
// points `stage` at the stage it is reading into (kind-2 references resolve
// against that copy); the common palette points `common` at itself while it
// reads. Anything left unknown is not checked: a null list pointer means
// "this palette is not known here" (references into it are left as they are
// and inherit nothing), and `bHasDatabase` false leaves database numbers as
// stored. A loader of the player always fills everything; tools that look at
// a lone file may not.
#include <atomic>
#include <cstdint>
#include <vector>

class cBlockDef;
class cCharaDef;
class cItemDef;
class cStageData;

// One palette's three definition lists (the common palette's, or a stage's).
struct cPaletteLists {
  const std::vector<cBlockDef>* pBlocks = nullptr;
  const std::vector<cCharaDef>* pCharas = nullptr;
  const std::vector<cItemDef>* pItems = nullptr;
};

struct cLoadEnv {
  // Lengths of the database lists (entry 0 included) that stored numbers index.
  bool bHasDatabase = false;
  int32_t nAnime = 0;        // Anime.dat
  int32_t nAnimeSet = 0;     // AnimeSet.dat
  int32_t nEffect = 0;       // Effect.dat
  int32_t nCharaEffect = 0;  // CharaEffect.dat
  int32_t nScrEffect = 0;    // ScrEffect.dat
  int32_t nPicture = 0;      // Picture.dat
  int32_t nSound = 0;        // Sound.dat
  int32_t nBgm = 0;          // Bgm.dat
  int32_t nBmpCharaExc = 0;  // the dedicated character bitmaps
  // The frame durations of every SwordType.dat entry, in list order; its size
  // is the number of sword types. A sword command's duration is their sum.
  std::vector<std::vector<int32_t>> vSwordFrameTimes;

  cPaletteLists common;  // palette reference kind 1
  cPaletteLists stage;   // palette reference kind 2

  // Test-only flows are kept when the program was started by the editor or
  // the project's keep-test-flows switch is on; otherwise loads drop them.
  bool bEditorBoot = false;
  bool bKeepTestFlows = false;

  bool KeepTestFlows() const { return bEditorBoot || bKeepTestFlows; }

  // The stage whose hit values a stage check derives again: the stage in play
  // (null), or the copy a stage reader fills before it becomes the stage in play.
  cStageData* pStageInPlay = nullptr;
  // Raised by whoever waits for a reader thread; long reads poll it between
  // list elements and fail once it is up.
  const std::atomic<bool>* pCancel = nullptr;
  bool Cancelled() const { return pCancel && pCancel->load(std::memory_order_acquire); }
};

// The environment of a reader, or an empty one (nothing known) for none.
inline const cLoadEnv& EnvOf(const cLoadEnv* env) {
  static const cLoadEnv kNone{};
  return env ? *env : kNone;
}
