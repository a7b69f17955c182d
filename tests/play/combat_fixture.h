#pragma once
// A stage in play with its scene for the hit and combat tests: characters
// of given teams entered in the scene's team lists, active and on screen,
// shots of given teams in the scene's shot list, flows that record which
// triggers started them, and the score restored afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "flow/flow_run.h"
#include "flow/move_fields.h"
#include "map_fixture.h"
#include "play/scene_stage.h"
#include "play/shot.h"
#include "records/flow.h"
#include "records/save_data.h"

// Nothing anywhere refers to `dead`: no target slot, parent or back-link of
// a living character, no owner or target of a shot.
inline void ExpectUnreferenced(const cSceneStage& scene, const cChara* dead) {
  auto check = [dead](const cChara& c) {
    for (const cChara* t : c.m_vTarget) EXPECT_NE(t, dead) << "slot of " << c.m_nSerial;
    EXPECT_NE(c.m_lpParent, dead) << c.m_nSerial;
    for (const LinkRef& l : c.m_vLinkedBy) EXPECT_NE(l.lpChara, dead) << c.m_nSerial;
  };
  for (const cHero& h : Players) check(h);
  for (const cStageChara& c : Charas)
    if (&c != dead) check(c);
  for (const cShot& s : scene.m_lShot) {
    EXPECT_NE(s.m_lpOwner, dead);
    EXPECT_NE(s.m_lpTarget, dead);
  }
}

class CombatStage : public PlayMap {
 protected:
  std::unique_ptr<cSceneStage> scene_;
  cSceneStage* savedScene_ = nullptr;
  cSystemData savedSystem_;
  int savedScore_ = 0;
  int nextSerial_ = 1;

  void SetUp() override {
    PlayMap::SetUp();
    savedSystem_ = SystemData;
    savedScore_ = SaveData.m_nScore;
    const cScrollAxis x = PlayScrollX(), y = PlayScrollY();
    scene_ = std::make_unique<cSceneStage>();  // resets the camera axes
    PlayScrollX() = x;
    PlayScrollY() = y;
    savedScene_ = lpPlayScene;
    lpPlayScene = scene_.get();
    scene_->m_nSubStep = 1;
    scene_->m_vHitSchedule = cSceneStage::BuildHitSchedule(StageData.m_nSubSteps, 0);
  }
  void TearDown() override {
    scene_.reset();  // shots first, then every character
    lpPlayScene = savedScene_;
    SaveData.m_nScore = savedScore_;
    SystemData = savedSystem_;
    PlayMap::TearDown();
  }

  // Flows that start on each of the triggers; Started tells which did.
  static void AddTriggerFlows(cCharaDef& d, std::initializer_list<int> triggers) {
    for (int t : triggers) {
      cFlow f;
      f.m_nTrigger = static_cast<int8_t>(t);
      d.m_vFlow.push_back(f);
    }
  }
  static bool Started(const cChara& c, int trigger) {
    for (const cFlowRun& r : c.m_vFlowRun)
      if (r.m_lpFlow && r.m_lpFlow->m_nTrigger == trigger && r.m_bStarted) return true;
    return false;
  }

  void Enter(cChara& c, int team) {
    c.m_nTeam = team;
    c.m_bActive = c.m_bOnScreen = 1;
    scene_->m_vTeamChara[static_cast<size_t>(team)].push_back(&c);
  }

  // A stage character of the team in stage cell (x, y), its body hit box the
  // whole cell, with HP 10 of 10 unless the definition says otherwise.
  cStageChara& Foe(int x, int y, int team = 1, const cCharaDef* def = nullptr) {
    Charas.emplace_back();
    cStageChara& c = Charas.back();
    cCharaDef d = def ? *def : cCharaDef();
    d.m_nControl = 1;
    d.m_nTeam = static_cast<uint8_t>(team);
    d.m_nFlight = 1;
    d.m_nBodyRect = 3;  // the body hits with the whole cell
    c.Setup(nextSerial_++, d, nullptr, 0, 0, 0, nullptr);
    c.PlaceAtCell(x, y);
    Enter(c, team);
    return c;
  }

  cHero& Hero(int x, int y) {
    for (cHero& old : Players)
      for (auto& team : scene_->m_vTeamChara) team.remove(&old);
    cHero& h = MakeHero(x, y, 1);
    h.m_nSerial = 1000;
    Enter(h, 0);
    return h;
  }

  // A 16 x 16 shot of the team at world (x, y) with its hit box the whole
  // body; entered in the shot list and linked to its owner.
  cShot& Shoot(int team, double x, double y, int power, cChara* owner = nullptr) {
    cShot s;
    s.m_nTeam = team;
    s.m_bIsShot = 1;
    s.m_nSerial = nextSerial_++;
    s.m_dX = x;
    s.m_dY = y;
    s.m_dRight = x + 15;
    s.m_dBottom = y + 15;
    s.m_HitRect[0] = x;
    s.m_HitRect[1] = y;
    s.m_HitRect[2] = x + 15;
    s.m_HitRect[3] = y + 15;
    ShotPower(s.m_Data) = power;
    s.m_lpOwner = owner;
    if (owner) s.m_nOwnerSerial = owner->m_nSerial;
    cShot& added = AddShot(scene_->m_lShot, s);
    LinkShot(added);
    return added;
  }

  // World left/top of stage cell (x, y).
  static double CellX(int x) { return (x + 10) * 32.0; }
  static double CellY(int y) { return (y + 10) * 32.0; }
};
