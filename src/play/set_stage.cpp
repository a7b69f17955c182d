// The stage build: every list emptied, the settings restored, the random
// seed, the music, both camera axes, the map of blocks, the hero, the placed
// characters and items, the hit schedule, the counters, the flows before the
// stage. Also the spawning of characters, items and blocks during play.
#include <algorithm>
#include <cmath>
#include <new>

#include "app/app_init.h"
#include "app/key_state.h"
#include "app/main_window.h"
#include "app/menu_cursor.h"
#include "app/scene_mgr.h"
#include "core/dtoi.h"
#include "core/exit_status.h"
#include "core/frame_timing.h"
#include "core/log.h"
#include "core/path.h"
#include "core/message_box.h"
#include "core/test_play_flag.h"
#include "core/text.h"
#include "core/window_messages.h"
#include "draw/dd_context.h"
#include "draw/dd_ddraw.h"
#include "draw/dd_present.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "flow/flow_loops.h"
#include "host/clock.h"
#include "host/message_queue.h"
#include "host/random.h"
#include "ja_text.h"
#include "play/scene_stage.h"
#include "play/shot.h"
#include "play/stage_lists.h"
#include "records/palette_data.h"
#include "records/replay_data.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "records/system_data.h"


namespace {

bool Replaying() { return SceneMgr.m_nPlayMode == 4; }

bool AnySwitch(const cStageIntSet& a) { return a.m_bLeft || a.m_bRight || a.m_bTop || a.m_bBottom; }

// A stage axis: cells with the border, far limit, origin, stage end.
void SetUpAxis(cScrollAxis& a, int nAxis, int nView, int nCells, int nExtra) {
  // The cell count takes in the border at both ends, so a stage of 20 cells gives 20 + 2 *
  // kMapBorder. m_nOrigin is then the pixel where the first stage cell begins and m_nEnd the pixel
  // where the far border begins, (20 + kMapBorder) * 32. The camera position, limits, pitch and
  // shift are not touched here; BuildStage fills them in afterwards.
  a.m_nAxis = nAxis;
  a.m_nView = nView;
  a.m_nBorder = kMapBorder;
  a.m_nCells = nCells + 2 * kMapBorder;
  a.m_nFar = nExtra + 640;
  a.m_nOrigin = kMapBorder * 32;
  a.m_nEnd = std::max((a.m_nCells - kMapBorder) * 32, 0);
}

}  // namespace

// Returns one flag per sub-step, 1 where hits are checked, spreading nChecks evenly by stepping a
// fractional position. Six sub-steps and four checks give a step of 1.5, so the positions 0, 1.5,
// 3 and 4.5 mark entries 0, 1, 3 and 4. With more checks than sub-steps several positions fall on
// the same entry and the whole schedule becomes 1. A count of zero or less also means a check in
// every sub-step.
std::vector<int> cSceneStage::BuildHitSchedule(int nSubSteps, int nChecks) {
  const int n = std::max(nSubSteps, 0);
  if (nChecks <= 0) return std::vector<int>(static_cast<size_t>(n), 1);
  std::vector<int> v(static_cast<size_t>(n), 0);
  // The loop below writes before it tests, so an empty schedule has to leave here.
  if (n == 0) return v;
  const double step = static_cast<double>(n) / nChecks;
  double pos = 0;
  int count = 0;
  do {
    v[static_cast<size_t>(static_cast<int>(pos))] = 1;
    pos += step;
    ++count;
  } while (static_cast<int>(pos) < n);
  if (count < nChecks) v[static_cast<size_t>(n - 1)] = 1;
  return v;
}

void cSceneStage::MapPitch(int nWidth, int& nPitch, int& nShift) { nPitch = MapPitchFor(nWidth, nShift); }

void cSceneStage::ClearStageObjects() {
  // Shots first: each unlinks from owners that are still alive.
  m_lShot.clear();
  // The team lists hold plain pointers, and a shot's destructor does not take its entry out of
  // them. Between the clear above and this loop they must not be walked.
  for (auto& l : m_vTeamShot) l.clear();
  for (auto& l : m_vTeamChara) l.clear();
  Charas.clear();
  Items.clear();
  Players.clear();
}

// Unlinks the character and takes its pointer out of the team list before the erase destroys the
// object both refer to. Returns the iterator after the erased one, so a loop that removes must
// continue from it and not advance again.
cList<cStageChara>::iterator cSceneStage::RemoveChara(cList<cStageChara>::iterator it) {
  it->UnlinkAll();
  const int team = it->m_nTeam;
  if (team >= 0 && team < static_cast<int>(m_vTeamChara.size())) m_vTeamChara[static_cast<size_t>(team)].remove(&*it);
  return Charas.erase(it);
}

void cSceneStage::SetStage(int bLoadStage, int bFresh) {
  // The stage build draws from the game's context even when it runs inside
  // the play field's draw (the stage starts again after a death).
  host::ScopedRandContext game(m_RandGame);
  // An allocation that fails anywhere in the build ends up here, as does the bad_alloc that
  // BuildStage throws itself when the map cannot be set up. The stage may be half built by then,
  // and m_bFailed marks it as such.
  try {
    BuildStage(bLoadStage, bFresh);
  } catch (const std::bad_alloc&) {
    // Every list stays destroyable; the box and the close end the run, as
    // the error it is.
    m_bFailed = 1;
    ReportLogOutOfMemory("SetStage");
    ErrBoxf("%s", ja::SetStageOutOfMemory);
    CloseOnError();
  }
}

// Builds the stage in a fixed order: data and seed first, then axes and map, hero, camera,
// characters, items and team lists, and at the end the flows that run on all of these. bLoadStage
// brings back the stage data kept in StageData_Org; without it the build uses StageData as play
// left it. bFresh affects nothing but the choice of music. A refused map size returns early with
// m_bFailed set, before any object has been made.
void cSceneStage::BuildStage(int bLoadStage, int bFresh) {
  // 1-2
  TraceLogf("In SetStage bLoadStage = %d", bLoadStage);
  m_nFrame = 0;
  // Eight lists match the team range 0 to 7 to which the team numbers are clamped in step 17.
  m_vTeamShot.resize(8);
  m_vTeamChara.resize(8);
  ClearStageObjects();
  m_bLifeTaken = 0;

  // 3
  if (bLoadStage) {
    // The close is posted, not carried out on the spot, so the build still runs on to its end
    // after a failed restore.
    if (Replaying() && !RestoreReplay()) PostMainWindow(WM_CLOSE, 0, 0);
    StageData.CopyRestorable(StageData_Org);
    RefreshItemPaletteCopy();
  }

  // 4
  if (Replaying()) {
    // A replay takes the recorded seed. A recording draws a new one from the clock and stores it
    // with the replay. In the remaining case m_nSeed keeps its value and the stage is seeded with
    // that again.
    ReplayData.Rewind();
    m_nSeed = static_cast<uint32_t>(ReplayData.m_nSeed);
  } else if (SystemData.m_bReplay) {
    // The previous recording and its save data are moved aside before the new recording overwrites
    // them, so these copies must stay ahead of the assignment and the Clear.
    SaveData_RplPrev = SaveData_Rpl;
    SaveData_Rpl = SaveData;
    ReplayData_Prev = ReplayData;
    ReplayData.Clear();
    m_nSeed = host::NowMs();
    ReplayData.m_nSeed = static_cast<int32_t>(m_nSeed);
  }
  // Game and drawing start from the same seed but keep separate states, so random numbers used in
  // drawing do not shift those of the game. Whatever draws game numbers during the build has to
  // come after this line, and adding or reordering such a draw changes what a recorded replay
  // gets.
  host::SeedRand(m_nSeed);
  m_RandDraw.seed = m_nSeed;

  // 5
  const int heroIndex = StageData.FindHero();
  if (StageData.m_bCarryIn && heroIndex >= 0)
    SaveData.RestoreCarriedStatus(0, StageData.m_vPlacedCharas.At(heroIndex), StageData);

  // 6-7
  const bool samePlaying = SaveData.m_nBgm == StageData.m_nBgm;
  // A fresh start requests the music unless the stage asks to keep it and the same non-zero number
  // is already playing. A restart requests it only when the number differs. With both numbers 0, a
  // fresh start therefore still makes the request and a restart does not.
  if (bFresh ? (!StageData.m_bKeepBgm || !(samePlaying && StageData.m_nBgm != 0)) : !samePlaying)
    RequestBgm(StageData.m_nBgm, StageData.m_bBgmLoop);
  SceneMgr.m_nMusicMemo = 0;
  m_nCharaSerial = m_nItemSerial = m_nShotSerial = 0;

  // 8
  StageData.SetHitLevel(StageData.m_nHitLevel);

  // 9-11: the axes and the map. The map sets the cell counts, pitch and shift.
  const int w = StageData.m_nWidth, h = StageData.m_nHeight;
  if (CheckMapSize(w, h) != eMapSize::kOk) {
    // A map the stage reader refuses: the file is at fault, not the memory.
    m_bFailed = 1;
    StageErrorBox(StrF(ja::StageFileDamaged, PathForDisplay(StageData.m_strLoadPath).c_str()));
    CloseOnError();
    return;
  }
  SetUpAxis(m_ScrollX, 0, 640, w, StageData.m_nViewExtraX);
  SetUpAxis(m_ScrollY, 1, 480, h, StageData.m_nViewExtraY);
  // A failed set-up is turned into the exception that SetStage handles, so both kinds of memory
  // shortage end the run in the same way.
  if (!ResetMapBlocks(w, h)) throw std::bad_alloc();
  m_ScrollY.m_nShift = 0;
  m_ScrollY.m_nPitch = m_ScrollY.m_nCells;
  // The limits have to be in place before step 13, where Clamp holds the camera to them.
  m_ScrollX.SetAutoScroll(StageData.m_bAutoScrollX, StageData.m_nScrollSpeedX);
  m_ScrollX.SetLimits(StageData.m_nLimitLeft, StageData.m_nLimitRight, StageData.m_bLimitLeft, StageData.m_bLimitRight);
  m_ScrollY.SetAutoScroll(StageData.m_bAutoScrollY, StageData.m_nScrollSpeedY);
  m_ScrollY.SetLimits(StageData.m_nLimitTop, StageData.m_nLimitBottom, StageData.m_bLimitTop, StageData.m_bLimitBottom);
  for (const cBlockDef& b : StageData.m_vPlacedBlocks) {
    if (host::CurrentThreadQuitRequested()) break;  // the program closes: no frame follows
    // Placed blocks count their cells without the border, hence the shift. A record outside the
    // map gives a negative index and is skipped; of two records for one cell the later one wins.
    const int idx = MapCellIndex(b.m_nX + kMapBorder, b.m_nY + kMapBorder);
    if (idx < 0) continue;
    cMapBlock& cell = MapBlocks.At(idx);
    // The assignment goes through the base type, so it replaces the block's definition and leaves
    // the cell's own play state alone. That is why the latch is reset separately.
    static_cast<cBlockDef&>(cell) = b;
    cell.m_bCondLatched = 0;
  }

  // The flows of the definitions characters are made from are unrolled
  // once here; each character then copies a finished flow.
  ExpandDefinitionLoops(StageData.m_vPlacedCharas);
  ExpandDefinitionLoops(StageData.m_vPalCharas);
  ExpandDefinitionLoops(CommonPalette.m_vChara);

  // 12: the hero.
  m_nPlayers = 1;
  // One hero is created even when the stage has no hero record, so the steps that take
  // Players.front() always find one.
  Players.emplace_back();
  TraceLogf("A");
  if (heroIndex >= 0) {
    cHero& hero = Players.front();
    cCharaDef& place = StageData.m_vPlacedCharas.At(heroIndex);
    // The start direction is written before InitFromData gets the record, but the start cell only
    // after it, so the hero is set up at its placed cell and then moved by SetTileX and SetTileY.
    // Both writes go into the record in StageData itself and remain there after the build.
    if (SaveData.m_bNextStart) place.m_nDir = static_cast<int8_t>(SaveData.m_nNextStartDir);
    // The position passed is the middle of the cell: column 3 gives (3 + 10) * 32 + 16 = 432.
    hero.InitFromData(m_nCharaSerial++, place, ((place.m_nX + 10) * 32) + 16, ((place.m_nY + 10) * 32) + 16);
    if (SaveData.m_bNextStart) {
      place.m_nX = static_cast<int16_t>(SaveData.m_nNextStartX);
      place.m_nY = static_cast<int16_t>(SaveData.m_nNextStartY);
    }
    hero.SetTileX(place.m_nX);
    hero.SetTileY(place.m_nY);
    // The same whole-pixel offset goes to the near and the far edge, which keeps the size
    // unchanged. The rectangles are derived from the edges and so are refreshed afterwards.
    const int dx = DtoI(place.GetOffsetX(0, hero.m_nDir)), dy = DtoI(place.GetOffsetY(0, hero.m_nDir));
    hero.m_dX += dx;
    hero.m_dRight += dx;
    hero.m_dY += dy;
    hero.m_dBottom += dy;
    hero.UpdateRectsX();
    hero.UpdateRectsY();
    if (StageData.m_bCarryIn) SaveData.RestoreCarriedValues(0, hero.m_nHP, hero.m_nSP);
    hero.m_Anim.SetSeq(hero.m_bFlying ? 2 : 0, 1);
  }
  TraceLogf("B");

  // 13: the camera.
  if (!Players.empty()) {
    cHero& hero = Players.front();
    // This puts the middle of the hero in the middle of the 640 x 480 view. A hero 32 wide at x =
    // 1000 gives 1000 - 320 + 16 = 696, and its middle at 1016 then lies at screen column 320.
    // Near a camera limit Clamp moves the view off this position. The hero's screen rectangle
    // depends on the camera and is taken after it.
    m_ScrollX.m_dPos = hero.m_dX - 320 + hero.m_nWidth / 2;
    m_ScrollY.m_dPos = hero.m_dY - 240 + hero.m_nHeight / 2;
    m_ScrollX.Clamp();
    m_ScrollY.Clamp();
    hero.ScreenRect();
    if (hero.m_Def.m_nViewRange > 0) CreateViewSurfaces(65, 66);
  }

  // 14
  m_vStageVar.assign(1001, 0);
  // The flow environment gets the addresses of this scene's own members, not copies. Later
  // changes, such as the time limit set in step 21, are therefore visible to the flows, and the
  // pointers must be in place before RunStartFlows.
  FlowEnv().lpStageVar = &m_vStageVar;
  FlowEnv().lpTimeLeft = &m_nTimeLimit;
  FlowEnv().lpNoTimeLimit = &m_bNoTimeLimit;
  FlowEnv().bEditorBoot = bEditorBoot.load(std::memory_order_acquire);

  // 15: the characters, with the items they carry.
  TraceLogf("10");
  const int nItems = static_cast<int>(StageData.m_vPlacedItems.size());
  // Marks the items handed to a character, so that step 16 does not also lay them on the map. Two
  // characters naming the same item each get one. The item of a character skipped for its graphic
  // or control value stays unmarked and is placed by itself.
  std::vector<uint8_t> used(static_cast<size_t>(nItems), 0);
  for (int i = 0; i < static_cast<int>(StageData.m_vPlacedCharas.size()); ++i) {
    if (host::CurrentThreadQuitRequested()) break;  // the program closes: no frame follows
    if (i == heroIndex) continue;
    const cCharaDef& def = StageData.m_vPlacedCharas.At(i);
    if (def.m_nGraphicNo == 0 || def.m_nControl == 0) continue;
    if (def.m_nDropItem < 0 || def.m_nDropItem >= nItems) {
      SpawnCharaAtCell(Charas, def.m_nX, def.m_nY, m_nCharaSerial, def, nullptr);
      continue;
    }
    cItemObj carried;
    carried.InitFromData(m_nItemSerial++, StageData.m_vPlacedItems.At(def.m_nDropItem), 1);
    SpawnCharaAtCell(Charas, def.m_nX, def.m_nY, m_nCharaSerial, def, &carried);
    used[static_cast<size_t>(def.m_nDropItem)] = 1;
  }

  // 16: the items left.
  for (int i = 0; i < nItems; ++i) {
    if (used[static_cast<size_t>(i)]) continue;
    const cItemDef& def = StageData.m_vPlacedItems.At(i);
    SpawnItemAtCell(Items, def.m_nX, def.m_nY, m_nItemSerial, def);
  }
  TraceLogf("11");
  TraceLogf("12");
  TraceLogf("C");
  TraceLogf("D");

  // 17: team lists, the hero first.
  auto teamOf = [this](int t) -> std::list<cChara*>& { return m_vTeamChara[static_cast<size_t>(std::clamp(t, 0, 7))]; };
  for (cHero& hero : Players) teamOf(hero.m_nTeam).push_back(&hero);
  for (cStageChara& c : Charas) teamOf(c.m_nTeam).push_back(&c);

  // 18
  m_bDeleteCharas = AnySwitch(StageData.m_vArea[0]);
  m_bDeleteSolidCharas = AnySwitch(StageData.m_vArea[1]);
  m_bDeleteItems = AnySwitch(StageData.m_vArea[2]);

  // 19
  ClearMesWindows();
  m_Effects.clear();
  m_ScrFx.Clear();
  m_ScreenColor.Reset();
  ClearPictures();
  ReleaseMesSurfaces();

  // 20
  m_vHitSchedule = BuildHitSchedule(StageData.m_nSubSteps, StageData.m_nHitChecks);

  // 21
  m_nResult = 0;
  m_nBannerCount = m_nBannerCount2 = 0;
  if (StageData.m_bTimeLimit) {
    m_bNoTimeLimit = 0;
    m_nTimeLimit = StageData.m_nTimeLimit;
  } else {
    m_nTimeLimit = 999;
    m_bNoTimeLimit = 1;
  }

  // 22
  m_vGroupFlag.assign(60, 0);
  m_nPlayFrames = m_nPlayTime = 0;
  m_strNextPart.clear();
  m_nSubStep = m_nSubStepTotal = 0;
  SaveData.m_nScore = 0;

  // 23
  if (Replaying() || (bEditorBoot.load(std::memory_order_acquire) && bTestPlay.load(std::memory_order_acquire)))
    SaveData.ResetStageCounters();
  // The snapshot follows the resets above, so it holds the cleared values, and it precedes the
  // start flows, so what they change is not part of it.
  SaveData.TakeRetrySnapshot();

  // 24
  for (cKeyState& k : KeyStates) {
    k.ClearHistory();
    k.ResetEvents();
  }
  MenuCursor.Reset();

  // 25
  CountFrames(0, static_cast<unsigned>(std::max(StageData.m_nFps, 1)));
  for (cBgLayer& layer : StageData.m_vBgLayers) {
    layer.m_dPosX = 0;
    layer.m_dPosY = 0;
  }

  // 26
  if (!lpDTCon && nScreenBpp == 8) {
    std::copy(PalEntry, PalEntry + 256, PalEntry_Org);
    DDSetPaletteEntries(PalEntry_Org, 0, 256);
  }

  // 27
  SceneMgr.m_nFrameRate = StageData.m_nFps;

  // 28-29: default links and the flows before the stage.
  for (cHero& hero : Players) hero.SetDefaultLinks(nullptr);
  for (cStageChara& c : Charas) c.SetDefaultLinks(nullptr);
  RunStartFlows();

  // 30
  UpdateActivity();
  m_bShowHud = StageData.m_bShowHud;
  DDSetVirtualBackBuffer(0);
  TraceLogf("Out SetStage");
}

// Fires trigger 21 for the heroes and then for the characters, and afterwards clears away those
// that did not survive it. With m_bOldActivity set every character takes part; otherwise the
// activity is worked out first and inactive characters are passed over. Heroes are never removed
// here.
void cSceneStage::RunStartFlows() {
  const bool all = SystemData.m_bOldActivity != 0;
  if (!all) UpdateActivity();
  for (cHero& hero : Players) hero.StartFlowsOnTrigger(21);
  for (auto it = Charas.begin(); it != Charas.end(); ++it)
    if (all || it->m_bActive) it->StartFlowsOnTrigger(21);
  // Removal waits for a second pass, so no character is erased while the flows of the others are
  // still being started. Activity is read again because a flow may have changed it. A vanished
  // character goes without DefeatChara even when its HP are also 0, and DefeatChara has to run
  // while the object still exists.
  for (auto it = Charas.begin(); it != Charas.end();) {
    if (!(all || it->m_bActive)) {
      ++it;
      continue;
    }
    if (it->m_bVanish) {
      it = RemoveChara(it);
    } else if (it->m_nHP <= 0) {
      DefeatChara(*it);
      it = RemoveChara(it);
    } else {
      ++it;
    }
  }
}

// Creates the character and its clones at one cell: a clone count of 3 makes four objects, and a
// negative count still makes one. The copy number i selects each one's offset. Each object is
// built in the list first and taken out again if it does not lie wholly inside the world, in which
// case the serial is not used up. All copies receive the same carried item.
void cSceneStage::SpawnCharaAtCell(cList<cStageChara>& list, int x, int y, int& nSerial, const cCharaDef& def,
                                   const cItemObj* lpCarried) {
  cCharaDef place = def;
  const int copies = std::max(static_cast<int>(place.m_nCloneCount), 0) + 1;
  for (int i = 0; i < copies; ++i) {
    cStageChara& c = list.emplace_back();
    // A multiple of 32 has its low five bits clear, so | 16 equals + 16 here: column 3 gives 416 |
    // 16 = 432, the middle of the cell.
    c.Setup(nSerial, place, lpCarried, ((x + 10) * 32) | 16, ((y + 10) * 32) | 16, i, nullptr);
    c.PlaceAtCell(x, y);
    const int dx = DtoI(place.GetOffsetX(i, c.m_nDir)), dy = DtoI(place.GetOffsetY(i, c.m_nDir));
    c.m_dX += dx;
    c.m_dRight += dx;
    c.m_dY += dy;
    c.m_dBottom += dy;
    // Under the old placement rule the start position stays at the cell itself, without the copy's
    // offset.
    if (!SystemData.m_bOldPlacement) {
      c.m_dStartX += dx;
      c.m_dStartY += dy;
    }
    if (c.m_dX >= 0 && c.m_dY >= 0 && c.m_dRight < m_ScrollX.m_nFar && c.m_dBottom < m_ScrollY.m_nFar) {
      c.OnMovedX();
      c.OnMovedY();
      c.UpdateScreenRect();
      ++nSerial;
    } else {
      list.pop_back();
    }
  }
}

// Places a single item in the way SpawnCharaAtCell places a character: it is built in the list,
// moved by its offset, and dropped again if any edge lies outside the world. The serial advances
// only for an item that stays.
void cSceneStage::SpawnItemAtCell(cList<cItemObj>& list, int x, int y, int& nSerial, const cItemDef& def) {
  cItemDef record = def;
  cItemObj& item = list.emplace_back();
  item.InitFromData(nSerial, record, 0);
  item.PlaceAtCell(x, y);
  item.m_dX += record.m_nOffsetX;
  item.m_dRight += record.m_nOffsetX;
  item.m_dY += record.m_nOffsetY;
  item.m_dBottom += record.m_nOffsetY;
  if (item.m_dX >= 0 && item.m_dY >= 0 && item.m_dRight < m_ScrollX.m_nFar && item.m_dBottom < m_ScrollY.m_nFar) {
    item.UpdateRectsX();
    item.UpdateRectsY();
    item.UpdateScreenRect();
    ++nSerial;
  } else {
    list.pop_back();
  }
}

// Puts, clears or toggles the block in the cell nearest to a 32 x 32 square whose top left corner
// is at (x, y). Adding about half a cell picks the cell under the middle of that square: x = 100
// gives column 3, x = 115 already column 4. Points outside the map change nothing, and the result
// is 0 in every case.
int cSceneStage::SetBlockAt(double x, double y, const BlockSummon& params, const cBlockDef& block) {
  // The column and the row are each tested before they are combined: a point
  // beside the map must not reach a cell of the next row.
  const int px = DtoI(x + 16.5), py = DtoI(y + 16.5);
  if (px < 0 || py < 0) return 0;
  const int col = px >> 5, row = py >> 5;
  const int idx = MapCellIndex(col, row);
  if (idx < 0) return 0;
  cMapBlock& cell = MapBlocks.At(idx);
  const bool shown = cell.m_nGraphicNo != 0 && CheckBlockCond(cell, 0);
  // A protected cell refuses the change while its block is shown; under the old rule it refuses
  // even while the block is hidden.
  if (cell.m_bSummonProof && (SystemData.m_bOldBlockSet || shown)) return 0;
  auto put = [&] {
    // The new block is written before the test because BlockHitsObjects asks the cell itself for
    // its hit kind. If an object is in the way, the whole old cell comes back, its latch included.
    const cMapBlock old = cell;
    static_cast<cBlockDef&>(cell) = block;
    cell.m_bCondLatched = 0;
    if (BlockHitsObjects(idx, col, row, params) == 1 && (params.bNotOnHero || params.bNotOnCharas)) cell = old;
  };
  switch (params.nMode) {
    case 0:
      put();
      break;
    case 1:
      // Clearing a cell means giving it entry 0 of the common block palette. No overlap test is
      // made for this.
      static_cast<cBlockDef&>(cell) = CommonPalette.m_vBlock.At(0);
      cell.m_bCondLatched = 0;
      break;
    case 2:
      // A cell toggles once an attempt, whether its put was kept or not. The
      // mark is in the cell: a frame's toggles cost the same however many
      // the attempt has made, and the stage build clears them with the map.
      if (cell.m_bToggled) break;
      if (shown) {
        static_cast<cBlockDef&>(cell) = CommonPalette.m_vBlock.At(0);
        cell.m_bCondLatched = 0;
      } else {
        put();
      }
      // Set after put, because a put that is taken back restores the whole old cell and would wipe
      // out a mark made earlier.
      cell.m_bToggled = 1;
      break;
    default:
      break;
  }
  return 0;
}

// Tells whether the block now in the cell overlaps an object that the caller wants kept free. An
// overlapped hero gets its countdown set even when bNotOnHero is off and even if the block is then
// taken back. Dead objects, inactive characters and teams for which the block has no hit kind do
// not count.
int cSceneStage::BlockHitsObjects(int nCell, int nCellX, int nCellY, const BlockSummon& params) {
  cMapBlock& cell = MapBlocks.At(nCell);
  const double l = nCellX * 32.0, t = nCellY * 32.0;
  // The far edges stop just short of the next cell: cell 3 covers 96 to 127.9, so an object
  // starting at 128 does not touch it.
  const double r = nCellX * 32.0 + 32 - 0.1, b = nCellY * 32.0 + 32 - 0.1;
  for (cHero& hero : Players) {
    if (hero.m_bDead || cell.GetHitKind(hero.m_nTeam) == 0) continue;
    if (!hero.OverlapsRect(l, t, r, b)) continue;
    hero.m_nCountDown = 2;
    if (params.bNotOnHero) return 1;
  }
  if (params.bNotOnCharas) {
    for (cStageChara& c : Charas) {
      if (c.m_bDead || !c.m_bActive || cell.GetHitKind(c.m_nTeam) == 0) continue;
      if (c.OverlapsRect(l, t, r, b)) return 1;
    }
  }
  return 0;
}
