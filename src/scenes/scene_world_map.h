#pragma once
// Scene 1: the world map of the story mode. A cursor walks over a grid of
// 32-pixel cells; the points placed on it show the first of their worlds that
// the progress allows, and a world that must be played is entered as soon as
// the cursor steps on it. Button 2 opens the world menu.
#include <vector>

#include "app/menu_cursor.h"
#include "draw/dd_prepare.h"
#include "records/world_map.h"
#include "scenes/scene_base.h"

class cSceneWorldMap : public cMenuScene {
 public:
  cSceneWorldMap();
  ~cSceneWorldMap() override;

  void Init() override;
  // The pictures its Init loads, for PrepareSceneEntry.
  static void AddPictureOrders(std::vector<DDPictureOrder>& orders);
  void Enter() override;
  void Leave() override;

  void StateControl();
  void StateConfirm();

  // The first world of the point whose required flag, variable test and
  // result total all pass; null when none does (or for no point).
  static cWorldEntry* GetVisibleWorld(const cWorldPoint* point);
  static int IsCleared(const cWorldEntry* world);
  // The cursor may stand on it without playing it.
  static int CanPass(const cWorldEntry* world);

  int m_nViewX = 0;
  int m_nViewY = 0;
  cWorldPoint* m_pPoint = nullptr;
  cWorldEntry* m_pWorld = nullptr;
  int m_nDir = 0;  // 0 down, 1 up, 2 left, 3 right
  cCursorState m_PrevCursor;
  cCursorState m_LastCursor;
  int m_nResult = 0;

  // One frame of the cursor's blink: 0 for the first picture, 32 (its
  // offset in the accessory image) for the second, 40 frames each.
  int StepBlink();

 protected:
  void DrawScreen() override { DrawMap(true); }
  void RedrawImages() override { DrawRankingWindow(); }

 private:
  void DrawMap(bool info);
  void DrawMapImage();
  void DrawRankingWindow();
  void DrawCursor();
  void DrawLives();
  void DrawWorldInfo();

  void LookAtCursor();
  void PrepareWorld();
  void StartWorld();
  void MoveCursor();
  void SetView();
  void SavePosition();
  void RankingButtons();
  bool EnterableWorld() const;

  int m_nDrawnViewX = -1;
  int m_nDrawnViewY = -1;
  int m_nBlink = 0;
  int m_bLoaded = 0;
  int m_bEnterFailed = 0;
  int m_nConfirmX = 0;
};

// Index of the cell at column x, row y, the column clamped to the grid, the
// row only from above (a negative row gives the column alone).
int WorldCellIndex(int x, int y);
// Passes the variable test of a world: v against k by compare kind 0-7.
bool WorldCompare(int v, int k, int kind);
