#pragma once
// Scene 2: the world menu over a plain background, opened from the world map.
// It saves the story to a slot, switches the automatic save, and goes back to
// the map or to the title. The map's music goes on.
#include <vector>

#include "draw/dd_prepare.h"
#include "scenes/scene_base.h"

class cSceneWorldMenu : public cMenuScene {
 public:
  cSceneWorldMenu();
  ~cSceneWorldMenu() override;

  void Init() override;
  // The pictures its Init loads, for PrepareSceneEntry.
  static void AddPictureOrders(std::vector<DDPictureOrder>& orders);
  void Enter() override;
  void Leave() override;

  void StateMenu();
  void StateSave();
  void StateAutoSave();
  void StateBack();
  void StateToTitle();

  int m_nCmdNum = 0;
  int m_nCmdIndex[4] = {};
  int m_nSlotTop = 0;
  int m_nSlotRows = 0;

 private:
  void DrawMenu();
  void Pointer(int x, int y);
  void FinishChoice();
};
