#pragma once
// A stage in play with its map: the stage defaults, a 40 x 15 cell map with
// its border, a hero or stage characters standing on it, the sounds they ask
// for, and one movement sub-step run in the frame's order.
#include <gtest/gtest.h>

#include <vector>

#include "app/key_state.h"
#include "app/main_window.h"
#include "app/shell_hooks.h"
#include "play/stage_lists.h"
#include "play/tile_collision.h"
#include "play_fixture.h"
#include "records/stage_data.h"
#include "records/system_data.h"

inline std::vector<uintptr_t> gMapSounds;

class PlayMap : public PlayStage {
 protected:
  cStageData savedStage_;
  int savedOldFloor_ = 0, savedOldStick_ = 0, savedAtOnce_ = 0;

  void SetUp() override {
    PlayStage::SetUp();
    savedStage_ = StageData;
    savedOldFloor_ = SystemData.m_bOldFloor;
    savedOldStick_ = SystemData.m_bOldGroundStick;
    savedAtOnce_ = SystemData.m_bOldJump;
    SystemData.m_bOldFloor = SystemData.m_bOldGroundStick = SystemData.m_bOldJump = 0;
    StageData.SetDefaults();
    SetLevel(2, 0.4);
    ASSERT_TRUE(ResetMapBlocks(40, 15));
    if (KeyStates.empty()) KeyStates.resize(1);
    gMapSounds.clear();
    gShellHooks.playSound = [](uintptr_t n) { gMapSounds.push_back(n); };
    MainQueue().BindToCurrentThread();
    MainQueue().SetHandler(MainWndProc);
  }
  void TearDown() override {
    Players.clear();
    Charas.clear();
    Items.clear();
    MapBlocks.clear();
    gShellHooks = ShellHooks();
    MainQueue().Unbind();
    SystemData.m_bOldFloor = savedOldFloor_;
    SystemData.m_bOldGroundStick = savedOldStick_;
    SystemData.m_bOldJump = savedAtOnce_;
    StageData = savedStage_;
    PlayStage::TearDown();
  }

  // A block on stage cell (x, y).
  static cMapBlock& Put(int x, int y, int kind = 1, int special = 0, int value = 0) {
    cMapBlock& b = MapCellToWrite(x + 10, y + 10);
    b = cMapBlock();
    b.m_nGraphicNo = 1;
    b.m_nHitKind = static_cast<uint8_t>(kind);
    b.m_nSpecial = static_cast<uint8_t>(special);
    b.m_nSpecialValue = value;
    return b;
  }
  static void Floor(int y, int x0 = 0, int x1 = 39, int kind = 1) {
    for (int x = x0; x <= x1; ++x) Put(x, y, kind);
  }

  // The hero standing in stage cell (x, y), facing right.
  static cHero& MakeHero(int x, int y, int fly = 0) {
    Players.clear();
    Players.emplace_back();
    cHero& h = Players.back();
    cCharaDef d;
    d.m_nControl = 0;
    d.m_nTeam = 0;
    d.m_nDir = 1;
    d.m_nFlight = static_cast<uint8_t>(fly);
    h.InitFromData(0, d, (x + 10) * 32 + 16, (y + 10) * 32 + 16);
    h.SetTilePos(x, y);
    return h;
  }

  static cStageChara& MakeChara(int x, int y, int fly = 0, int serial = 1) {
    Charas.emplace_back();
    cStageChara& c = Charas.back();
    cCharaDef d;
    d.m_nControl = 1;
    d.m_nTeam = 1;
    d.m_nFlight = static_cast<uint8_t>(fly);
    c.Setup(serial, d, nullptr, 0, 0, 0, nullptr);
    c.PlaceAtCell(x, y);
    return c;
  }

  // One sub-step of the hero in the frame's order; 0 alive, else the step
  // that killed it (2 a wall, 7 fell out, 3-5 the view and floor checks,
  // 9 squeezed).
  static int HeroStep(cHero& h) {
    h.ClearContacts();
    h.SavePosition();
    h.KeepFacing();
    h.KeepLandedCell();
    if (h.Act(0)) return 1;
    if (ApplySpecialBlock(h)) return 1;
    h.MoveX();
    ClampToViewX(h);
    if (CheckWallsX(h) == 2) return 2;
    ClampToViewX(h);
    h.ApplyGravity();
    if (h.MoveY() == 7) return 7;
    if (ClampToViewY(h) == 2) return 3;
    if (CheckWallsY(h) == 2) return 4;
    if (ClampToViewY(h) == 2) return 5;
    if (Squeezed(h)) return 9;
    if ((h.m_bContactL || h.m_bContactR) && CheckWallsBothX(h) == 2) return 2;
    if ((h.m_bContactU || h.m_bContactD) && CheckWallsBothY(h) == 2) return 4;
    if (Squeezed(h)) return 9;
    h.DecayKnockX();
    h.DecayKnockY();
    return CheckItemBlock(h) == 2 ? 6 : 0;
  }
  static bool Squeezed(const cHero& h) {
    return ((h.m_bContactL && h.m_bContactR) || (h.m_bContactU && h.m_bContactD)) && h.m_nCountDown == 0;
  }
  // One sub-step of a stage character (pass B without solid characters).
  static int CharaStep(cStageChara& c) {
    c.ClearContacts();
    if (c.Act(0)) return 1;
    if (c.MoveX() == 4) return 4;
    if (CheckWallsX(c) == 2) return 2;
    c.ApplyGravity();
    const int y = c.MoveY();
    if (y == 7 || y == 8) return y;
    if (CheckWallsY(c) == 2) return 2;
    CheckWallsBothX(c);
    CheckWallsBothY(c);
    c.DecayKnockX();
    c.DecayKnockY();
    return 0;
  }
  // Left, top, right, bottom of stage cell (x, y) in world pixels.
  static int CellLeft(int x) { return (x + 10) * 32; }
  static int CellTop(int y) { return (y + 10) * 32; }
};
