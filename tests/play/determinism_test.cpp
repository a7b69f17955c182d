// Determinism: a replay reproduces its recording frame by frame. The real
// scene and frame code run on a stage built in code; after every frame of
// play (after its draw) a digest of the logic state is taken: counters, the
// random contexts, the scene's state and results, the time, score and lives,
// every character (with its flow runs and its character effect's number
// and value), item and shot, the variables, the latched and the toggled
// cells and the camera. What is only shown (windows, effects, pictures,
// gauges) and the run totals, which playback zeroes on purpose, are left
// out.
#include <algorithm>
#include <cstring>
#include <map>
#include <iterator>
#include <fstream>
#include <sstream>

#include "app/file_dlg.h"
#include "core/thread.h"
#include "draw/anim_seq_db.h"
#include "records/database.h"
#include "records/effect_def.h"
#include "records/effect_params.h"
#include "records/fx_def.h"
#include "flow/flow_exec.h"
#include "flow/flow_run.h"
#include "flow/move_fields.h"
#include "records/ed_move.h"
#include "records/ed_shot.h"
#include "records/item_def.h"
#include "play/pause_loop.h"
#include "play/replay_play.h"
#include "play/map_block.h"
#include "play/shot.h"
#include "records/stage_file.h"
#include "scene_run_fixture.h"

#ifndef TW_SOURCE_DIR
#define TW_SOURCE_DIR "."
#endif

namespace play_determinism_test {

constexpr uint16_t kRight = 2, kLeft = 1;

struct Digest {
  std::vector<int64_t> v;
  bool operator==(const Digest& o) const { return v == o.v; }
  uint64_t Hash() const {
    uint64_t h = 1469598103934665603ull;
    for (int64_t x : v)
      for (int i = 0; i < 8; ++i) {
        h ^= static_cast<uint64_t>(x >> (8 * i)) & 0xFF;
        h *= 1099511628211ull;
      }
    return h;
  }
};

int64_t Bits(double d) {
  int64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

void PutObj(Digest& d, const cStageObj& o) {
  d.v.insert(d.v.end(), {o.m_nSerial, Bits(o.m_dX), Bits(o.m_dY), Bits(o.m_dSpeedX), Bits(o.m_dSpeedY)});
}

Digest Take(cSceneStage& s) {
  Digest d;
  d.v.insert(d.v.end(), {s.m_nFrame, s.m_nSubStepTotal, s.m_RandGame.seed, s.m_RandDraw.seed, s.m_nState, s.m_nResult,
                         s.m_nTimeLimit, s.m_nPlayTime, SaveData.m_nScore, SaveData.m_nLife});
  auto chara = [&d](const cChara& c) {
    PutObj(d, c);
    d.v.insert(d.v.end(), {c.m_nHP, c.m_nSP, c.m_bDead, c.m_bActive, c.m_FxRun.m_nEffect, Bits(c.m_FxRun.m_dCur)});
    for (const cFlowRun& r : c.m_vFlowRun) d.v.insert(d.v.end(), {r.m_bRunning, r.m_nCurrent, r.m_nFrames});
  };
  for (const cHero& h : Players) chara(h);
  for (const cStageChara& c : Charas) chara(c);
  for (const cItemObj& i : Items) PutObj(d, i);
  for (const cShot& sh : s.m_lShot) PutObj(d, sh);
  for (size_t i = 0; i < s.m_vStageVar.size(); ++i)
    if (s.m_vStageVar[i]) d.v.insert(d.v.end(), {static_cast<int64_t>(i), s.m_vStageVar[i]});
  for (size_t i = 0; i < SaveData.m_vVars.size(); ++i)
    if (SaveData.m_vVars[i]) d.v.insert(d.v.end(), {-static_cast<int64_t>(i), SaveData.m_vVars[i]});
  // Cells whose appearance condition has latched.
  for (size_t i = 0; i < MapBlocks.size(); ++i)
    if (MapBlocks[i].m_bCondLatched) d.v.insert(d.v.end(), {static_cast<int64_t>(i), MapBlocks[i].m_bCondLatched});
  for (size_t i = 0; i < MapBlocks.size(); ++i)
    if (MapBlocks[i].m_bToggled) d.v.push_back(static_cast<int64_t>(i));
  d.v.insert(d.v.end(), {Bits(s.m_ScrollX.m_dPos), Bits(s.m_ScrollY.m_dPos)});
  return d;
}

// The checker: every frame compared; the first differing frame (1 on), or
// -1 when all agree; a different count fails at the first frame one side
// lacks.
int FirstDifference(const std::vector<Digest>& a, const std::vector<Digest>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (!(a[i] == b[i])) {
      if (std::getenv("TW_DIGEST_DUMP")) {
        for (size_t k = 0; k < std::max(a[i].v.size(), b[i].v.size()); ++k)
          fprintf(stderr, "%zu: %lld %lld\n", k, k < a[i].v.size() ? (long long)a[i].v[k] : -999LL,
                  k < b[i].v.size() ? (long long)b[i].v[k] : -999LL);
      }
      return static_cast<int>(i) + 1;
    }
  return a.size() == b.size() ? -1 : static_cast<int>(n) + 1;
}

using Script = std::function<ScriptedInput(long)>;

// Stand still, walk right (4 px a frame) past the first item, hop once on
// flat ground, jump the gap, take the second item, step back a little, walk
// on to the third.
ScriptedInput Walk(long poll) {
  if (poll < 40) return {};
  if (poll >= 44 && poll < 50) return {kRight, 1};
  if (poll >= 104 && poll < 118) return {kRight, 1};
  if (poll >= 160 && poll < 175) return {kLeft, 0};
  return {kRight, 0};
}


cFlowCmd Cmd(int type, int time = 0, int simul = 0, std::vector<int32_t> params = {}) {
  cFlowCmd c;
  c.m_nType = static_cast<int8_t>(type);
  c.m_nTime = static_cast<int16_t>(time);
  c.m_bSimul = static_cast<int8_t>(simul);
  c.m_vParam.assign(params.begin(), params.end());
  return c;
}
cFlowCmd Code(const char* text, int simul = 1) {
  cFlowCmd c = Cmd(kCmdCode, 0, simul);
  c.m_strText = text;
  return c;
}
// Common variable `var` compared with a constant (compare kind 0 is ==).
cCond VarIs(int var, int value) {
  cCond c;
  c.m_nKind = 4;
  c.m_nLeftKind = 1;
  c.m_nVar = static_cast<int16_t>(var);
  c.m_nRightKind = 0;
  c.m_nValue = value;
  c.m_nCompare = 0;
  return c;
}
// Common variable `var` at least a random number of 0-3.
cCond VarAtLeastRandom(int var) {
  cCond c = VarIs(var, 0);
  c.m_nRightKind = 1;
  c.m_nRandMin = 0;
  c.m_nRandMax = 3;
  c.m_nCompare = 2;
  return c;
}
cFlow FlowOf(int trigger, std::vector<cCond> conds, std::vector<cFlowCmd> cmds) {
  cFlow f;
  f.m_nTrigger = static_cast<int8_t>(trigger);
  f.m_vCond.assign(conds.begin(), conds.end());
  f.m_vCmd.assign(cmds.begin(), cmds.end());
  return f;
}
cCharaDef Placed(int x, int y, std::vector<cFlow> flows) {
  cCharaDef c;
  c.Reset();
  c.m_nGraphicNo = 1;
  c.m_nControl = 1;
  c.m_nX = static_cast<int16_t>(x);
  c.m_nY = static_cast<int16_t>(y);
  c.m_nMaxHP = 5;
  c.m_nDropItem = -1;
  c.m_vFlow.assign(flows.begin(), flows.end());
  return c;
}

// The button of the waiting loops' polls: wait number (1 on, counted over
// the test) and pass within it (1 on).
std::function<uint16_t(int, int)> gWaitButton;
int gWaitNo = 0, gWaitPass = 0;
bool gInWait = false;

class Determinism : public SceneRun {
 protected:
  cVector<cPictureDef> savedPictures;
  cVector<cEffectDef> savedEffects;
  cVector<cCharaFxDef> savedCharaFx, savedCharaFxRev;
  cVector<cCharaEffectParam> savedFxParams, savedFxParamsRev;

  void SetUp() override {
    SceneRun::SetUp();
    SystemData.m_bReplay = 1;
    // A defeated character stays for its death display.
    SystemData.m_bKeepDefeated = 1;
    // The waiting loops poll through the same hook; their polls take the
    // wait's own input and leave the play script's poll count alone. Two
    // waits count as one unless a poll of play comes between them. By
    // default a fresh press on pass 15 of every wait.
    gWaitButton = [](int, int pass) { return static_cast<uint16_t>(pass == 15 ? 1 : 0); };
    gWaitNo = gWaitPass = 0;
    gInWait = false;
    gShellHooks.pollInput = [] {
      ScriptedInput in;
      if (thPause.IsNested()) {
        if (!gInWait) {
          gInWait = true;
          ++gWaitNo;
          gWaitPass = 0;
        }
        in.button = gWaitButton(gWaitNo, ++gWaitPass);
      } else {
        gInWait = false;
        ++gRunPolls;
        if (gRunInput) in = gRunInput(gRunPolls);
      }
      cKeyState& k = KeyStates.At(0);
      k.m_wDir = in.dir;
      k.m_wButton = in.button;
      k.m_nDirNum = GetDirNum(k);
    };
    savedPictures = Database.m_vPicture;
    Database.m_vPicture.resize(2);
    Database.m_vPicture[1].m_strFile = "bmp\\Title.bmp";
    // Hit effect 1 grows with the attacker's scale, and so does its jitter.
    savedEffects = Database.m_vEffect;
    Database.m_vEffect.assign(2, cEffectDef());
    Database.m_vEffect[1].m_nWidth = 16;
    Database.m_vEffect[1].m_nHeight = 16;
    Database.m_vEffect[1].m_bScaleWithChara = 1;
    Database.m_vEffect[1].m_vFrame.resize(1);
    Database.m_vEffect[1].m_vFrame[0].m_nTime = 2;
    BuildEffectSeqs(AnimSeqEffect);
    // Character effects, prepared as at start-up: 1 a zoom from 32 to 64 in
    // a second, 2 a burst from 0 to 32 in half a second.
    savedCharaFx = Database.m_vCharaEffect;
    savedCharaFxRev = Database.m_vCharaEffectRev;
    savedFxParams = CharaEffectParams;
    savedFxParamsRev = CharaEffectParamsRev;
    Database.m_vCharaEffect.assign(3, cCharaFxDef());
    Database.m_vCharaEffect[1].m_nKind = 11;
    Database.m_vCharaEffect[1].m_anParam[0] = 10;
    Database.m_vCharaEffect[1].m_anParam[1] = 32;
    Database.m_vCharaEffect[1].m_anParam[2] = 64;
    Database.m_vCharaEffect[2].m_nKind = 1;
    Database.m_vCharaEffect[2].m_anParam[0] = 5;
    Database.m_vCharaEffect[2].m_anParam[2] = 32;
    Database.m_vCharaEffectRev = Database.m_vCharaEffect;
    SyncCharaEffectSlots(Database, CharaEffectParams, CharaEffectParamsRev);
    // Eight sub-steps a frame, shots tested against characters on six of
    // them (a schedule with gaps); a wider floor with a gap, two characters
    // whose appearance is decided by a random number every sub-step, and a
    // time limit.
    stage.SetHitLevel(8);
    stage.m_nHitChecks = 6;
    stage.m_nWidth = 40;
    stage.m_nViewExtraX = 40 * 32;
    stage.m_bTimeLimit = 1;
    stage.m_nTimeLimit = 50;
    stage.m_vPlacedBlocks.clear();
    for (int x = 0; x < 40; ++x) {
      if (x == 12 || x == 13) continue;
      cBlockDef b;
      b.Reset();
      b.m_nGraphicNo = 1;
      b.m_nHitKind = 1;
      b.m_nX = static_cast<int16_t>(x);
      b.m_nY = 11;
      stage.m_vPlacedBlocks.push_back(b);
    }
    // The hero walks the way the arrows point: one straight move a frame
    // while any direction is held (the flow starts again on every frame the
    // keys hold, not only when they go down).
    cFlow walk;
    walk.m_nTrigger = 0;
    walk.m_bKeyHold = 1;
    walk.m_bKeyHold = 1;
    cKeyStep step;
    step.m_vKey[9] = 1;
    step.m_bAnyLength = 1;
    walk.m_vKeyStep.push_back(step);
    cFlowCmd move;
    move.m_nType = static_cast<int8_t>(kCmdStraight);
    move.m_nTime = 1;
    NewEdMove(move.m_pMove);
    MoveSpeed(*move.m_pMove) = 40;
    MoveDirCode(*move.m_pMove) = 12;
    walk.m_vCmd.push_back(move);
    stage.m_vPlacedCharas.At(0).m_vFlow.push_back(walk);
    // Button 1 jumps, higher while it is held: up to three and a half blocks.
    cFlowCmd jump = Cmd(kCmdJump, 10);
    jump.m_vParam.assign(static_cast<size_t>(std::max(5, jump.TableParamCount())), 0);
    jump.m_vParam[1] = 80;
    jump.m_vParam[2] = 7;
    jump.m_vParam[3] = 40;
    jump.m_vParam[4] = 2;
    cFlow hop = FlowOf(kTrigAlways, {}, {jump});
    hop.m_vKeyStep.resize(1);
    hop.m_vKeyStep[0].m_vKey[11] = 1;
    hop.m_vKeyStep[0].m_bAnyLength = 1;
    stage.m_vPlacedCharas.At(0).m_vFlow.push_back(hop);
    for (int x : {8, 20}) {
      cCharaDef c;
      c.Reset();
      c.m_nGraphicNo = 1;
      c.m_nControl = 1;
      c.m_nX = static_cast<int16_t>(x);
      c.m_nY = 10;
      c.m_nMaxHP = 5;
      c.m_nDropItem = -1;
      cCond cond;
      cond.m_nKind = 4;
      cond.m_nLeftKind = 1;
      cond.m_nVar = 1;
      cond.m_nRightKind = 1;
      cond.m_nRandMin = 0;
      cond.m_nRandMax = 3;
      cond.m_nCompare = 2;
      c.m_vCond.push_back(cond);
      stage.m_vPlacedCharas.push_back(c);
    }
    // The waits and the flows around them, on three characters by the start:
    // - the first keeps a random sum in C9 (rand() in an expression), fires
    //   spread shots and, once (C5), shows a message that waits for the
    //   button, then a game wait, then sets C6;
    // - the second, on C6, sets its own HP to 0 and is defeated;
    // - the third, on C6 in the same sub-step, shows a picture that waits
    //   for the button with no guard; on a random condition it counts C10,
    //   and it adds random numbers to C17 by a status operation.
    cFlowCmd message = Cmd(kCmdMessage, 0, 0, std::vector<int32_t>(18, 0));
    message.m_vParam[8] = 1;  // duration 0: until the button
    message.m_strText = "Wait";
    cFlowCmd gameWait = Cmd(kCmdGameWait, 0, 0, {2});
    cFlowCmd picture = Cmd(kCmdPicture, 0, 0, std::vector<int32_t>(15, 0));
    picture.m_vParam[0] = 1;
    picture.m_vParam[7] = 100;
    picture.m_vParam[10] = 1;  // mode 0 and wait: until the button
    // Every half second it also fires a fan of three shots upwards, spread
    // at random by up to 20 degrees; they end after four blocks.
    cFlowCmd fan = Cmd(kCmdShot, 1);
    NewEdShot(fan.m_pShot);
    cEdShot& shot = *fan.m_pShot;
    ShotFormation(shot) = 2;
    ShotPerRow(shot) = 3;
    ShotFormParam(shot, 0) = 15;
    ShotDirCode(shot) = 6;
    ShotSpread(shot) = 20;
    ShotSpeed(shot) = 40;
    ShotGraphic(shot) = 1;
    ShotSameTeam(shot) = 1;
    ShotRangeOn(shot) = 1;
    ShotRange(shot) = 8;
    // Its shots hurt by 1 and show hit effect 1 at twice its size.
    ShotPower(shot) = 1;
    ShotEffect(shot) = 1;
    ShotScale(shot) = 2;
    // Once it toggles the cell two rows above itself to a solid block of the
    // stage palette (entry 1: entry 0 is the empty block, which a stage file
    // stores as passable).
    cBlockDef solid;
    solid.Reset();
    solid.m_nGraphicNo = 1;
    stage.m_vPalBlocks.push_back(solid);
    cFlowCmd toggle = Cmd(kCmdSummonBlock, 1);
    NewEdShot(toggle.m_pShot);
    cEdShot& summon = *toggle.m_pShot;
    ShotPerRow(summon) = 1;
    SummonPalette(summon) = 1;
    SummonIndex(summon) = static_cast<int16_t>(stage.m_vPalBlocks.size() - 1);
    SummonBlockMode(summon) = 2;
    summon.m_nOffsetY = -64;
    stage.m_vPlacedCharas.push_back(Placed(
        4, 10,
        {FlowOf(kTrigAlways, {}, {Code("C9 = C9 + rand(0, 2)", 0)}),
         FlowOf(kTrigAlways, {VarIs(16, 0)}, {Code("C16 = 1"), Cmd(kCmdWait, 4), toggle}),
         FlowOf(kTrigAlways, {}, {Cmd(kCmdWait, 5), fan}),
         FlowOf(kTrigAlways, {VarIs(5, 0)},
                {Code("C5 = 1"), Cmd(kCmdWait, 3), message, Cmd(kCmdWait, 3), gameWait, Cmd(kCmdWait, 3),
                 Code("C6 = 1", 0)})}));
    // Adds a random 1-6 to C17 (a status operation with a random operand).
    cFlowCmd addRandom = Cmd(kCmdStatus, 0, 0, std::vector<int32_t>(18, 0));
    addRandom.m_vParam[0] = 1;
    addRandom.m_vParam[2] = 17;
    addRandom.m_vParam[5] = 1;
    addRandom.m_vParam[6] = 1;
    addRandom.m_vParam[8] = 6;
    addRandom.m_vParam[9] = 1;
    // The one defeated carries the fourth item, which it drops.
    stage.m_vPlacedCharas.push_back(Placed(5, 10, {FlowOf(kTrigAlways, {VarIs(6, 1)}, {Code("my.hp = 0", 0)})}));
    stage.m_vPlacedCharas.back().m_nDropItem = 3;
    stage.m_vPlacedCharas.push_back(
        Placed(6, 10,
               {FlowOf(kTrigAlways, {VarIs(6, 1), VarIs(7, 0)}, {Code("C7 = 1"), picture}),
                FlowOf(kTrigAlways, {VarAtLeastRandom(11)}, {Code("C10 = C10 + 1", 0)}),
                FlowOf(kTrigAlways, {}, {Cmd(kCmdWait, 2), addRandom})}));
    // Above the shooter two flying characters of different teams overlap:
    // the fan hits the one of team 2, whose body hurts the other, each hit
    // with a hit effect jittered by the game's random numbers. Both run a
    // character effect from the start: the target a zoom there and back
    // for ever, the other a burst that ends.
    stage.m_nCharaInv = 2;
    stage.m_nCharaPerAttackerInv = 3;
    cCharaDef target = Placed(4, 7, {});
    target.m_nTeam = 2;
    target.m_nFlight = 1;
    target.m_nMaxHP = 9999;
    target.m_nBodyPower = 1;
    target.m_nHitFx = 1;
    target.m_nStartFx = 1;
    target.m_nStartFxMode = 2;
    stage.m_vPlacedCharas.push_back(target);
    cCharaDef hurt = Placed(4, 7, {});
    hurt.m_nFlight = 1;
    hurt.m_nMaxHP = 9999;
    hurt.m_nStartFx = 2;
    hurt.m_bStartFxLoop = 0;
    stage.m_vPlacedCharas.push_back(hurt);
    // Items on the way: each taken adds a random amount to C14. The fourth
    // is carried (below).
    for (int x : {10, 15, 24, 5}) {
      cItemDef item;
      item.Reset();
      item.m_nGraphicNo = 1;
      item.m_nX = static_cast<int16_t>(x);
      item.m_nY = 10;
      cFlowCmd add = Code("C14 = C14 + rand(1, 5)", 0);
      add.m_nSet = 1;
      add.m_nType = static_cast<int8_t>(kCmdCode - 15);
      item.m_vCmd.push_back(add);
      stage.m_vPlacedItems.push_back(item);
    }
    // A block in the air shown on a random condition that, once true, stays
    // true; the condition is tested where the block is drawn.
    cBlockDef chance;
    chance.Reset();
    chance.m_nGraphicNo = 1;
    chance.m_nX = 16;
    chance.m_nY = 7;
    chance.m_vCond.push_back(VarAtLeastRandom(15));
    chance.m_bCondLatch = 1;
    stage.m_vPlacedBlocks.push_back(chance);
    // A key sequence on the hero: right, then the jump button.
    cFlow sequence = FlowOf(kTrigAlways, {}, {Code("C12 = C12 + 1", 0)});
    sequence.m_vKeyStep.resize(2);
    sequence.m_vKeyStep[0].m_vKey[2] = 1;
    sequence.m_vKeyStep[0].m_bAnyLength = 1;
    sequence.m_vKeyStep[1].m_vKey[11] = 1;
    sequence.m_vKeyStep[1].m_bAnyLength = 1;
    stage.m_vPlacedCharas.At(0).m_vFlow.push_back(sequence);
    // Before every start the hero draws S3 at random (trigger 21, whose
    // flows run only their simultaneous commands, at once).
    stage.m_vPlacedCharas.At(0).m_vFlow.push_back(FlowOf(21, {}, {Code("S3 = rand(1, 100)")}));
    gShellHooks.fileDialog = [](int mode, uintptr_t wParam) -> int {
      if (mode != 2) return 0;
      return gFileDlgActions.saveReplay(SavePath(static_cast<int>(wParam)), wParam ? 1 : 0);
    };
  }
  void TearDown() override {
    Database.m_vPicture = savedPictures;
    Database.m_vEffect = savedEffects;
    BuildEffectSeqs(AnimSeqEffect);
    Database.m_vCharaEffect = savedCharaFx;
    Database.m_vCharaEffectRev = savedCharaFxRev;
    CharaEffectParams = savedFxParams;
    CharaEffectParamsRev = savedFxParamsRev;
    SceneRun::TearDown();
  }
  static std::string SavePath(int previous) {
    return previous ? "user_data\\rpl4\\prev.rpl4_816" : "user_data\\rpl4\\cur.rpl4_816";
  }

  // Runs frames and takes the digest of every frame of play.
  std::vector<Digest> Run(int frames, const std::function<void(int)>& before = nullptr) {
    std::vector<Digest> out;
    for (int i = 1; i <= frames; ++i) {
      if (before) before(i);
      cSceneStage* s = Scene();
      const int frame = s ? s->m_nFrame : -1;
      const int state = s ? s->m_nState : -1;
      Frame();
      s = Scene();
      if (s && state == 2 && s->m_nFrame == frame + 1) out.push_back(Take(*s));
    }
    return out;
  }
  // Plays the input until K frames of play are recorded; their digests.
  std::vector<Digest> Record(const Script& input, int playFrames, int lives = 3,
                             const std::function<void()>& after = nullptr) {
    gRunInput = input;
    Start(3, lives);
    SaveData.m_bMultiPart = 0;
    std::vector<Digest> out;
    while (static_cast<int>(out.size()) < playFrames) {
      std::vector<Digest> d = Run(1);
      out.insert(out.end(), d.begin(), d.end());
      if (after) after();
      if (gRunPolls > 100000) break;
    }
    return out;
  }
  // F1 (or F2) in the next frame: the real save path of the scene.
  void SaveWith(int previous) {
    host::SetVirtualKey(previous ? host::kVkF1 + 1 : host::kVkF1, true);
    Frame();
    host::SetVirtualKey(previous ? host::kVkF1 + 1 : host::kVkF1, false);
  }
  // As the title: the file action, then the play scene in replay mode. The
  // digests of the first `loops` playback loops.
  std::vector<std::vector<Digest>> Play(const std::string& path, int loops, int limit = 20000) {
    SceneMgr.DeleteScenes();
    gRunInput = nullptr;
    EXPECT_EQ(gFileDlgActions.loadReplay(path), 1);
    SceneMgr.m_nPlayMode = 4;
    SceneMgr.m_nGenre = 3;
    SceneMgr.m_nPrevScene = kSceneTitle;
    SceneMgr.m_nScene = kSceneStage;
    std::vector<std::vector<Digest>> out(1);
    int last = 0;
    for (int i = 0; i < limit; ++i) {
      cSceneStage* s = Scene();
      const int frame = s ? s->m_nFrame : -1;
      const int state = s ? s->m_nState : -1;
      Frame();
      s = Scene();
      if (!s) continue;
      if (state == 2 && s->m_nFrame == frame + 1 && s->m_nFrame > last) {
        out.back().push_back(Take(*s));
        last = s->m_nFrame;
      } else if (s->m_nFrame < last) {
        if (static_cast<int>(out.size()) == loops) break;
        out.emplace_back();
        last = 0;
      }
    }
    if (static_cast<int>(out.size()) == loops + 1) out.pop_back();
    return out;
  }
};

TEST_F(Determinism, RecordEqualsPlaybackOnEveryLoop) {
  bool effects = false;
  const std::vector<Digest> rec = Record(Walk, 260, 3, [&effects] { effects |= lpPlayScene && !lpPlayScene->m_Effects.empty(); });
  // Shots and a body met characters of another team, with hit effects.
  for (const cStageChara& c : Charas)
    if (c.m_Def.m_nY == 7) {
      EXPECT_LT(c.m_nHP, 9999) << "team " << c.m_nTeam;
    }
  EXPECT_TRUE(effects);
  // The hero crossed the stage: over the gap alive, every item taken (the
  // last lies beyond the gap, one was dropped by the defeated character),
  // the key sequence matched on both jumps.
  EXPECT_EQ(SaveData.m_nLife, 3);
  EXPECT_TRUE(Items.empty());
  EXPECT_GT(SaveData.m_vVars.At(14), 3);
  EXPECT_EQ(SaveData.m_vVars.At(12), 2);
  SaveWith(0);
  ASSERT_TRUE(std::filesystem::exists("user_data/rpl4/cur.rpl4_816"));
  const int recorded = static_cast<int>(ReplayData.m_vDirRun.size());
  ASSERT_GT(recorded, 1);
  const auto loops = Play(SavePath(0), 3);
  ASSERT_EQ(loops.size(), 3u);
  for (const auto& loop : loops) EXPECT_EQ(FirstDifference(rec, loop), -1);
}

// A pause of 30 menu frames in the recording, none in playback.
TEST_F(Determinism, PauseMenuInRecordingOnly) {
  host::SetVirtualKey(host::kVkSpace, false);
  Script input = [](long poll) { return Walk(poll); };
  gRunInput = input;
  Start(3, 3);
  SaveData.m_bMultiPart = 0;
  std::vector<Digest> rec;
  bool paused = false;
  for (int i = 1; i <= 400 && rec.size() < 150; ++i) {
    if (rec.size() == 60 && !paused && Scene()->m_nState == 2) host::SetVirtualKey(host::kVkSpace, true);
    if (Scene() && Scene()->m_nState == 3) {
      paused = true;
      host::SetVirtualKey(host::kVkSpace, false);
      // 30 menu frames, then button 2 goes back to play.
      const long start = gRunPolls;
      gRunInput = [start](long poll) { return ScriptedInput{0, static_cast<uint16_t>(poll - start == 30 ? 2 : 0)}; };
      while (Scene()->m_nState == 3) Frame();
      gRunInput = [](long poll) { return Walk(poll - 31); };
      continue;
    }
    std::vector<Digest> d = Run(1);
    rec.insert(rec.end(), d.begin(), d.end());
  }
  SaveWith(0);
  const auto loops = Play(SavePath(0), 1);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_TRUE(paused);
  EXPECT_EQ(FirstDifference(rec, loops[0]), -1);
}

// Two attempts, each replay equal to its own recording: F1 saves the second,
// F2 the first. The first attempt ends by running out of time, or by the
// pause menu's retry; or it clears part 1 of a multi-part stage and the
// second is part 2, entered through the clear (which empties both
// recorders: F2 then has nothing to save).
TEST_F(Determinism, SecondAttemptAndThePreviousOne) {
  enum End { kTimeOut, kPauseRetry, kNextPart };
  for (const End end : {kTimeOut, kPauseRetry, kNextPart}) {
    SCOPED_TRACE(end == kTimeOut ? "time out" : end == kPauseRetry ? "pause retry" : "next part");
    std::filesystem::remove("user_data/rpl4/cur.rpl4_816");
    std::filesystem::remove("user_data/rpl4/prev.rpl4_816");
    cStageData part1 = stage;
    if (end == kTimeOut) part1.m_nTimeLimit = 2;
    if (end == kNextPart) {
      // Part 2 is the fixture's stage as it is; part 1 adds a character that
      // clears it (on to the next part) after a while.
      ASSERT_EQ(stage.SaveToFile("data/stg4/t01-2.stg4_816"), 1);
      host::InvalidatePathCache();
      part1.m_bClearBanner = 0;
      part1.m_vPlacedCharas.push_back(
          Placed(1, 10, {FlowOf(kTrigAlways, {}, {Cmd(kCmdWait, 10), Cmd(kCmdStageClear, 0, 0, std::vector<int32_t>(8, 0))})}));
    }
    std::swap(stage, part1);
    gRunPolls = 0;
    gWaitNo = 0;
    gRunInput = Walk;
    Start(3, 3);
    std::swap(stage, part1);
    SaveData.m_bMultiPart = end == kNextPart ? 1 : 0;
    SaveData.m_nPartNo = 1;  // as the title's stage-file mode starts it
    host::SetVirtualKey(host::kVkSpace, false);
    std::vector<Digest> first, second;
    int attempt = 1, part = 1;
    bool cleared = false;
    for (int i = 0; i < 3000 && second.size() < 100; ++i) {
      cSceneStage* s = Scene();
      const int frame = s ? s->m_nFrame : 0;
      if (s && attempt == 1 && end == kPauseRetry) {
        if (s->m_nState == 2 && first.size() == 60) host::SetVirtualKey(host::kVkSpace, true);
        if (s->m_nState == 3) {
          // The menu opens on "resume": down once, then button 1 on "retry".
          host::SetVirtualKey(host::kVkSpace, false);
          const long at = gRunPolls;
          gRunInput = [at](long poll) {
            if (poll - at == 3) return ScriptedInput{kDirDown, 0};
            if (poll - at == 6) return ScriptedInput{0, 1};
            if (poll - at < 6) return ScriptedInput{};
            return Walk(poll - at - 6);
          };
          while (Scene()->m_nState == 3) Frame();
          ASSERT_EQ(Scene()->m_nFrame, 0) << "the retry starts the stage again";
        }
      }
      if (s && end == kNextPart && s->m_nState == 4 && !cleared) {
        // The clear screen: button 1, pressed anew, leaves it; part 2 is
        // walked as part 1 was.
        cleared = true;
        const long at = gRunPolls;
        gRunInput = [at](long poll) {
          if (lpPlayScene && lpPlayScene->m_nState == 4) return ScriptedInput{0, static_cast<uint16_t>(poll % 2)};
          return Walk(poll - at);
        };
      }
      std::vector<Digest> d = Run(1);
      s = Scene();
      if (!s) continue;
      if (s->m_nFrame < frame) {
        attempt = 2;
        part = SaveData.m_nPartNo;
      }
      std::vector<Digest>& into = attempt == 1 ? first : second;
      into.insert(into.end(), d.begin(), d.end());
    }
    ASSERT_EQ(attempt, 2);
    ASSERT_EQ(second.size(), 100u);
    EXPECT_EQ(part, end == kNextPart ? 2 : 1);
    if (end == kPauseRetry) {
      EXPECT_EQ(first.size(), 60u);
    }
    SaveWith(0);
    SaveWith(1);
    // The first loop starts from the saved game state, later ones from the
    // replay's snapshot: both as recorded.
    const auto a2 = Play(SavePath(0), 2);
    ASSERT_EQ(a2.size(), 2u);
    for (const auto& loop : a2) EXPECT_EQ(FirstDifference(second, loop), -1);
    if (end == kNextPart) {
      EXPECT_EQ(SaveData.m_nPartNo, 2);
      EXPECT_FALSE(std::filesystem::exists("user_data/rpl4/prev.rpl4_816"));
    } else {
      const auto a1 = Play(SavePath(1), 1);
      ASSERT_EQ(a1.size(), 1u);
      EXPECT_EQ(FirstDifference(first, a1[0]), -1);
    }
    SceneMgr.DeleteScenes();
  }
}

// Wait lengths: the message that waits for the button ends on pass 11 in the
// recording (right after its guard) and on pass 200 in playback. The picture
// that waits with no guard comes in the sub-step where a character was just
// defeated (kept for its death display, no death effect): in the recording
// the button is already down on its first pass and held, then pressed anew;
// in playback a fresh press ends it. The digests are equal all the same.
TEST_F(Determinism, WaitLengthsAndAButtonHeldIntoAWait) {
  constexpr int kMessage = 1, kPicture = 3;
  std::map<int, int> passes;
  gWaitButton = [&passes](int wait, int pass) -> uint16_t {
    passes[wait] = pass;
    if (wait == kMessage) return pass == 11;
    if (wait == kPicture) return pass <= 4 || pass == 9;
    return 0;
  };
  const std::vector<Digest> rec = Record(Walk, 120);
  ASSERT_EQ(gWaitNo, 3) << "the message, the game wait and the picture";
  EXPECT_EQ(passes[kMessage], 11);
  EXPECT_EQ(passes[2], 13);  // 12 frames drawn, ended on the next pass
  EXPECT_EQ(passes[kPicture], 9);
  EXPECT_EQ(SaveData.m_vVars.At(7), 1);
  EXPECT_EQ(std::count_if(Charas.begin(), Charas.end(), [](const cStageChara& c) { return c.m_Def.m_nX == 5 && !c.m_bDead; }), 0);
  SaveWith(0);

  passes.clear();
  gWaitNo = 0;
  gWaitButton = [&passes](int wait, int pass) -> uint16_t {
    passes[wait] = pass;
    if (wait == kMessage) return pass == 200;
    if (wait == kPicture) return pass == 3;
    return 0;
  };
  const auto loops = Play(SavePath(0), 1);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(passes[kMessage], 200);
  EXPECT_EQ(passes[kPicture], 3);
  EXPECT_EQ(FirstDifference(rec, loops[0]), -1);
}

// A replay built in code whose digests are committed: any change of logic,
// floating-point contraction, libm or container order shows here.
TEST_F(Determinism, GoldenDigests) {
  Start(3, 3);
  SaveData.m_bMultiPart = 0;
  Frame();
  ReplayData.Clear();
  ReplayData.m_nSeed = 20261212;
  for (int f = 1; f <= 240; ++f) {
    const ScriptedInput in = Walk(f + 39);
    ReplayData.Record(in.dir, in.button);
  }
  SaveData_Rpl = SaveData;
  ASSERT_EQ(SaveReplayFile(ReplayData, "user_data\\rpl4\\golden.rpl4_816", StageData, StageData_Org, SaveData_Rpl), 1);
  const auto loops = Play("user_data\\rpl4\\golden.rpl4_816", 1);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_EQ(loops[0].size(), 240u);
  std::ostringstream got;
  for (const Digest& d : loops[0]) got << std::hex << d.Hash() << "\n";
  const std::string golden = std::string(TW_SOURCE_DIR) + "/tests/play/determinism_golden.txt";
  if (std::getenv("TW_BLESS")) std::ofstream(golden) << got.str();
  std::ifstream in(golden);
  std::stringstream want;
  want << in.rdbuf();
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  };
  const std::vector<std::string> a = lines(want.str()), b = lines(got.str());
  ASSERT_EQ(a.size(), b.size()) << "the golden list has another length";
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "first differing frame " << i + 1;
}

// The checker fails where it must: the first step right, or the first jump
// press, moved one frame later fails at exactly that frame; a seed off by
// one fails.
TEST_F(Determinism, BrokenOnPurpose) {
  const std::vector<Digest> rec = Record(Walk, 120);
  SaveWith(0);
  // Playback loads into the recorder: every change starts from this copy.
  const cReplayData recorded = ReplayData;
  // Moves the first run of `words` whose word has a bit of `mask` one frame
  // later (the run before it grows, it shrinks); the frame it began on.
  auto moveFirst = [](cVector<uint16_t>& words, cVector<int32_t>& runs, uint16_t mask) {
    for (size_t i = 1, frame = static_cast<size_t>(runs[0]); i < words.size(); frame += static_cast<size_t>(runs[i]), ++i) {
      if (!(words[i] & mask) || runs[i] < 2) continue;
      ++runs[i - 1];
      --runs[i];
      return static_cast<int>(frame) + 1;
    }
    return 0;
  };
  for (const bool button : {false, true}) {
    SCOPED_TRACE(button ? "jump press" : "step right");
    cReplayData moved = recorded;
    const int at = button ? moveFirst(moved.m_vBtn, moved.m_vBtnRun, 1) : moveFirst(moved.m_vDir, moved.m_vDirRun, kRight);
    ASSERT_GT(at, 1);
    ASSERT_EQ(SaveReplayFile(moved, "user_data\\rpl4\\moved.rpl4_816", StageData, StageData_Org, SaveData_Rpl), 1);
    const auto m = Play("user_data\\rpl4\\moved.rpl4_816", 1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(FirstDifference(rec, m[0]), at);
  }

  cReplayData seeded = recorded;
  ++seeded.m_nSeed;
  ASSERT_EQ(SaveReplayFile(seeded, "user_data\\rpl4\\seed.rpl4_816", StageData, StageData_Org, SaveData_Rpl), 1);
  const auto s = Play("user_data\\rpl4\\seed.rpl4_816", 1);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_NE(FirstDifference(rec, s[0]), -1);
}

// Damaged files: cut files, runs of 0 or less, and word counts that differ
// from their run counts are refused, by the reader and by the title's action,
// with the recorder, the stage and the game state unchanged and no playback.
TEST_F(Determinism, DamagedReplayIsRefused) {
  Record(Walk, 60);
  SaveWith(0);
  std::ifstream file("user_data/rpl4/cur.rpl4_816", std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 100u);
  ASSERT_GT(ReplayData.m_vBtnRun.size(), 0u);
  struct Case {
    const char* name;
    std::function<void(cReplayData&)> change;
    size_t cut;  // bytes cut from the end of the good file
  };
  const Case cases[] = {
      {"cut-end", nullptr, 7},
      {"cut-half", nullptr, good.size() / 2},
      {"dir-run-zero", [](cReplayData& r) { r.m_vDirRun.back() = 0; }, 0},
      {"btn-run-zero", [](cReplayData& r) { r.m_vBtnRun.front() = 0; }, 0},
      {"dir-run-negative", [](cReplayData& r) { r.m_vDirRun.front() = -3; }, 0},
      {"dir-words-more", [](cReplayData& r) { r.m_vDir.push_back(kRight); }, 0},
      {"dir-runs-more", [](cReplayData& r) { r.m_vDirRun.push_back(3); }, 0},
      {"btn-runs-more", [](cReplayData& r) { r.m_vBtnRun.push_back(3); }, 0},
      {"btn-words-fewer", [](cReplayData& r) { r.m_vBtn.pop_back(); }, 0},
  };
  // Everything a load could touch, as bytes: the recorder, the stage in play
  // with both headers, and the game state.
  auto state = [] {
    std::string out;
    for (cStageData* header : {&StageData, &StageData_Org}) {
      EXPECT_EQ(SaveReplayFile(ReplayData, "user_data\\rpl4\\state.bin", StageData, *header, SaveData), 1);
      std::ifstream in("user_data/rpl4/state.bin", std::ios::binary);
      out.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out + std::to_string(ReplayData.m_nFileVersion);
  };
  SaveData.m_nLife = 42;
  StageData.m_nWidth = 33;
  ForgetLoadedReplay();
  for (const Case& c : cases) {
    const std::string path = std::string("user_data/rpl4/") + c.name + ".rpl4_816";
    if (c.cut) {
      std::ofstream(path, std::ios::binary) << good.substr(0, good.size() - c.cut);
    } else {
      cReplayData r = ReplayData;
      c.change(r);
      ASSERT_EQ(SaveReplayFile(r, path.c_str(), StageData, StageData_Org, SaveData_Rpl), 1);
    }
    host::InvalidatePathCache();
    const std::string before = state();
    const std::string name = std::string("user_data\\rpl4\\") + c.name + ".rpl4_816";
    EXPECT_EQ(LoadReplayFile(ReplayData, name.c_str(), StageData, &StageData_Org, SaveData), 0) << c.name;
    EXPECT_EQ(state(), before) << c.name;
    EXPECT_EQ(gFileDlgActions.loadReplay(name), 0) << c.name;
    EXPECT_EQ(state(), before) << c.name;
    EXPECT_EQ(LoadedReplayVersion(), 0) << c.name;
    EXPECT_EQ(SaveData.m_nLife, 42);
    EXPECT_EQ(StageData.m_nWidth, 33);
  }
  // The good file itself loads: the refusals above are the damage's.
  EXPECT_EQ(gFileDlgActions.loadReplay("user_data\\rpl4\\cur.rpl4_816"), 1);
  EXPECT_NE(LoadedReplayVersion(), 0);
}

}  // namespace play_determinism_test
