// One frame of play: the pause and replay keys, the input, the play time and
// the time limit, then N movement sub-steps (characters, the hero, shots,
// area deletion, hits, pick-ups), then the whole play field. Flows,
// collisions and deaths depend on this order; a replay reproduces a game
// only under it.
#include <algorithm>
#include <climits>

#include "app/key_state.h"
#include "app/main_window.h"
#include "app/scene_mgr.h"
#include "core/log.h"
#include "core/window_messages.h"
#include "flow/cond_eval.h"
#include "play/scene_stage.h"
#include "play/shot.h"
#include "play/stage_lists.h"
#include "play/tile_collision.h"
#include "records/replay_data.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/system_data.h"

namespace {

bool Replaying() { return SceneMgr.m_nPlayMode == 4; }

// How a character's turn of a sub-step ended.
enum Turn { kNext, kEndFrame };

}  // namespace

// The appearance conditions; a keep-once-true latch holds for the object's
// life. Only StatePlay's own draw may set a block's latch.
int cSceneStage::CheckCharaCond(cStageChara& c) {
  return ::CheckCharaCond(c, c.m_bCondLatched) ? 1 : 0;
}

int cSceneStage::CheckItemCond(cItemObj& item) {
  return ::CheckItemCond(item.m_Item.m_vCond, item.m_Item.m_nCondJoin, item.m_Item.m_bCondLatch, item.m_bCondLatched)
             ? 1
             : 0;
}

int cSceneStage::CheckBlockCond(cMapBlock& block, int bLatch) {
  if (block.m_vCond.empty()) return 1;
  int latch = block.m_bCondLatched;
  const int r = ::CheckBlockCond(block.m_vCond, block.m_nCondJoin, block.m_bCondLatch, latch) ? 1 : 0;
  if (bLatch) block.m_bCondLatched = latch;
  return r;
}

void cSceneStage::UpdateActivity() {
  for (cHero& hero : Players) {
    hero.m_bActive = 1;
    hero.m_bOnScreen = 1;
    hero.m_bActiveNow = 1;
  }
  std::fill(m_vGroupFlag.begin(), m_vGroupFlag.end(), 0);
  cVector<uint8_t>& groups = m_vGroupFlag;
  for (cStageChara& c : Charas) {
    if (CheckCharaCond(c)) {
      c.m_bActive = 1;
      c.m_bOnScreen = c.IsOnScreen();
      c.UpdateInView(groups);
    } else {
      c.m_bActive = 0;
      c.m_bOnScreen = 0;
    }
  }
  for (cStageChara& c : Charas) c.m_bActing = c.m_bActive && c.UpdateActing(groups);
  for (cItemObj& item : Items) {
    if (CheckItemCond(item)) {
      item.m_bActive = 1;
      item.m_bOnScreen = item.IsOnScreen();
    } else {
      item.m_bActive = 0;
      item.m_bOnScreen = 0;
    }
  }
  // Shots are always active; on screen decides the on-screen-only hits and
  // keeps a visible shot from the area deletion.
  for (cShot& s : m_lShot) {
    s.m_bActive = 1;
    s.m_bOnScreen = s.IsOnScreen();
  }
}

void cSceneStage::StatePlay() {
  // 1-3
  if (m_bQuit) {
    PostMainWindow(WM_CLOSE, 0, 0);
    return;
  }
  if (CheckPauseKey()) {
    m_nSubState = 0;
    m_nState = 3;
    return;
  }
  if (CheckReplaySaveKeys()) return;

  // 4-6
  ++m_nFrame;
  cKeyState& keys = KeyStates.At(0);
  cHero* hero = Players.empty() ? nullptr : &Players.front();
  if (!Replaying()) {
    if (hero && hero->m_nDirLock) keys.ClearDir();
    if (hero && hero->m_nButtonLock) keys.ClearButtons();
    if (keys.m_wButton == 0) m_bKeyConsumed = 0;
    else if (m_bKeyConsumed) keys.m_wButton = 0;
    keys.RecordHistory();
    keys.RecordEvents();
    if (SystemData.m_bReplay) ReplayData.Record(keys.m_wDir, keys.m_wButton);
  } else {
    keys.ClearDir();
    keys.ClearButtons();
    uint16_t dir = 0, btn = 0;
    if (ReplayData.Play(dir, btn)) {
      SaveData.RestoreRetrySnapshot(1, SceneMgr.m_nGenre, 0);
      SetStage(1, 1);
      m_nState = 1;
      return;
    }
    keys.m_wDir = dir;
    keys.m_wButton = btn;
    keys.m_nDirNum = GetDirNum(keys);
    keys.RecordHistory();
    keys.RecordEvents();
  }

  // 7-8
  CountPlayTime();
  // With the time at 0 the count reports the end on every frame. Once the
  // hero is dead the frame goes on, so that its death display runs to the
  // life loss instead of the picture standing still for good.
  if (CountDownTimeLimit(-1) && hero && !hero->m_bDead) {
    RequestSound(8);
    if (KillHero(*hero) == 1) {
      EndStage();
      m_nState = 4;
    }
    return;
  }
  if (!hero) return;

  // 9
  hero->ResetTriggerMarks();
  for (cStageChara& c : Charas)
    if (!c.m_bDead) c.ResetTriggerMarks();
  // The screen-follow switches are not cleared here. A per-frame clear would
  // undo a warp's fixed-screen switch on the very next frame, while the warp
  // promises to pin the character until a movement command releases it (the
  // movement commands clear the switches themselves): the two cannot both
  // hold, and the warp's promise is the one a game can see.

  // 10
  for (int k = 1; k <= StageData.m_nSubSteps; ++k) {
    const int r = SubStep(k);
    if (r == 0) continue;
    if (r == 1) {
      EndStage();
      m_nState = 4;
      return;
    }
    if (r == 2) {
      HeroDies();
      return;
    }
    return;  // the frame ended inside the sub-step
  }

  // 11: the attempt's first draw starts the drawing context from the seed
  // (a stage start inside a draw reseeds it while that draw goes on).
  if (m_nFrame == 1) m_RandDraw.seed = m_nSeed;
  Draw(1, 0, 1, 1);
}

void cSceneStage::HeroDies() {
  cHero& hero = Players.front();
  RequestSound(8);
  if (KillHero(hero) == 1) {
    EndStage();
    m_nState = 4;
  }
}

int cSceneStage::HeroDiesWith(const char* trace) {
  TraceLogf("%s", trace);
  return 2;
}

// The turn of one character in a pass: 0 next character, 1 the frame ends.
// `it` moves on past the character (or its erased node).
int cSceneStage::CharaTurn(cList<cStageChara>::iterator& it, int bBlockPass) {
  cStageChara& c = *it;
  int killed = 0, remove = 0;
  c.StartFlowsOnTrigger(0);
  if (c.Act(0)) {
    if (!bBlockPass && c.m_bVanish) {
      it = RemoveChara(it);
      return 0;
    }
    const int r = DefeatChara(c);
    if (SystemData.m_bKeepDefeated) {
      if (r == 1) {
        it = RemoveChara(it);
        return 1;
      }
      RequestSound(9);
      ++it;
    } else {
      it = RemoveChara(it);
    }
    return r != 0 ? 1 : 0;
  }
  if (m_bHpChanged && SweepDefeated() == 1) return 1;
  if (!bBlockPass && c.m_bRiding) CarryRider(c);
  if (c.MoveX() == 4) remove = 1;
  if (CheckWallsX(c) == 2) killed = 1;
  c.ApplyGravity();
  const int my = c.MoveY();
  if (my == 7) killed = 1;
  else if (my == 8) remove = 1;
  if (CheckWallsY(c) == 2) killed = 1;
  if (!bBlockPass) {
    if (CheckSolidCharas(c) == 2) killed = 1;
    CheckWallsBothX(c);
    CheckWallsBothY(c);
    if ((c.m_bContactL && c.m_bContactR) || (c.m_bContactU && c.m_bContactD)) killed = 1;
  }
  if (killed) {
    RequestSound(9);
    const int r = DefeatChara(c);
    if (r == 1) {
      it = RemoveChara(it);
      return 1;
    }
    if (r == 2) return 1;
    ++it;
    return 0;
  }
  if (remove) {
    it = RemoveChara(it);
    return 0;
  }
  c.DecayKnockX();
  c.DecayKnockY();
  ++it;
  return 0;
}

// The hero's turn: 0 on, 1 cleared, 2 death, 3 the frame ends.
int cSceneStage::HeroTurn(cHero& hero) {
  hero.StartFlowsOnTrigger(0);
  if (hero.Act(0)) return 2;
  if (m_nResult == 1) return 1;
  if (m_nResult == 2) return 2;
  if (m_bHpChanged && SweepDefeated() == 1) return 3;
  const int special = ApplySpecialBlock(hero);
  if (special == 1 || special == 2) return special;
  if (hero.m_bRiding) CarryRider(hero);
  hero.MoveX();
  ClampToViewX(hero);
  if (CheckWallsX(hero) == 2) return HeroDiesWith("Dead 1");
  ClampToViewX(hero);
  hero.ApplyGravity();
  if (hero.MoveY() == 7) return HeroDiesWith("Dead 2");
  if (ClampToViewY(hero) == 2) return HeroDiesWith("Dead 3");
  if (CheckWallsY(hero) == 2) return HeroDiesWith("Dead 4");
  if (ClampToViewY(hero) == 2) return HeroDiesWith("Dead 5");
  auto squeezed = [&hero] {
    return ((hero.m_bContactL && hero.m_bContactR) || (hero.m_bContactU && hero.m_bContactD)) && hero.m_nCountDown == 0;
  };
  auto traceContacts = [&hero] {
    TraceLogf("Player[P1].LRUD = %d,%d,%d,%d", hero.m_bContactL, hero.m_bContactR, hero.m_bContactU,
              hero.m_bContactD);
  };
  if (squeezed()) {
    traceContacts();
    hero.RestorePosition();
    return HeroDiesWith("Dead SP");
  }
  if (CheckSolidCharas(hero) == 2 && !hero.m_bDead && hero.m_nCountDown == 0) return HeroDiesWith("Dead 6");
  if ((hero.m_bContactL || hero.m_bContactR) && CheckWallsBothX(hero) == 2 && !hero.m_bDead && hero.m_nCountDown == 0)
    return HeroDiesWith("Dead 7");
  if ((hero.m_bContactU || hero.m_bContactD) && CheckWallsBothY(hero) == 2 && !hero.m_bDead && hero.m_nCountDown == 0)
    return HeroDiesWith("Dead 8");
  if (squeezed()) {
    traceContacts();
    hero.RestorePosition();
    return HeroDiesWith("Dead 9");
  }
  hero.DecayKnockX();
  hero.DecayKnockY();
  return 0;
}

// One movement sub-step: 0 on, 1 cleared, 2 the hero's death, 3 the frame
// ends without drawing.
int cSceneStage::SubStep(int k) {
  cHero& hero = Players.front();
  m_nSubStep = k;
  ++m_nSubStepTotal;
  UpdateActivity();

  // 10.2 lifetimes
  if (!hero.m_bDead) {
    for (auto it = Charas.begin(); it != Charas.end();) {
      if (it->m_nLifeTime != INT_MAX && !it->m_bDead && --it->m_nLifeTime < 0) it = RemoveChara(it);
      else ++it;
    }
    for (auto it = Items.begin(); it != Items.end();) {
      if (it->m_nLifeTime != INT_MAX && --it->m_nLifeTime < 0) it = Items.erase(it);
      else ++it;
    }
  }

  // 10.3
  for (cStageChara& c : Charas) {
    TickInvincible(c);
    c.ClearContacts();
    c.SavePosition();
  }
  TickInvincible(hero);
  hero.ClearContacts();
  hero.SavePosition();
  hero.KeepFacing();
  hero.KeepLandedCell();

  // 10.4
  m_ScrollX.Step();
  m_ScrollY.Step();

  // 10.5 block-like characters
  if (!hero.m_bDead) {
    for (auto it = Charas.begin(); it != Charas.end();) {
      if (!it->m_Def.m_bBlockChara || it->m_bDead || !it->m_bActive || !it->m_bActing) {
        ++it;
        continue;
      }
      if (CharaTurn(it, 1)) return 3;
    }
  }

  // 10.6 the hero
  if (!hero.m_bDead) {
    const int r = HeroTurn(hero);
    if (r) return r;
  }

  // 10.7 the other characters
  if (!hero.m_bDead) {
    for (auto it = Charas.begin(); it != Charas.end();) {
      if (it->m_Def.m_bBlockChara || it->m_bDead || !it->m_bActive || !it->m_bActing) {
        ++it;
        continue;
      }
      if (CharaTurn(it, 0)) return 3;
    }
  }

  // 10.8 shots
  StepShots(k);

  // 10.9 area deletion, on the first sub-step
  if (k == 1 && !hero.m_bDead) {
    for (auto it = Charas.begin(); it != Charas.end();) {
      const bool solid = it->m_Def.m_bBlockChara != 0;
      const bool on = solid ? m_bDeleteSolidCharas : m_bDeleteCharas;
      if (on && !it->m_bDead && it->m_bActive && it->IsOutsideArea(StageData.m_vArea[solid ? 1 : 0]))
        it = RemoveChara(it);
      else
        ++it;
    }
    if (m_bDeleteItems) {
      for (auto it = Items.begin(); it != Items.end();) {
        if (it->IsOutsideArea(StageData.m_vArea[2])) it = Items.erase(it);
        else ++it;
      }
    }
  }

  // 10.10-10.11
  if (!hero.m_bDead) {
    int r = CheckItemBlock(hero);
    if (r == 1 || r == 2) return r;
    r = CheckHits();
    if (r == 1 || r == 2) return r;
    r = PickUpItems(hero);
    if (r == 1 || r == 2) return r;
  }
  return 0;
}
