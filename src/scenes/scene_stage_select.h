#pragma once
// Scene 3: the list of the challenge mode. Row r is the challenge stage
// "<prefix>NN-1.<stage extension>" (NN = r + 1, at least two digits); the list
// shows the cleared stages and their best results, and can show the rankings
// of the stage under the cursor. Button 1 plays the row, button 2 goes back to
// the title.
#include <string>
#include <vector>

#include "draw/dd_prepare.h"
#include "scenes/scene_base.h"

class cSceneStageSelect : public cMenuScene {
 public:
  cSceneStageSelect();
  ~cSceneStageSelect() override;

  void Init() override;
  // The pictures its Init loads, for PrepareSceneEntry.
  static void AddPictureOrders(std::vector<DDPictureOrder>& orders);
  void Enter() override { EnterStep(); }
  void Leave() override;

  void StateList();

  int m_nTop = 0;
  int m_nRowNum = 0;
  int m_nShowNum = 0;

 protected:
  void DrawScreen() override;
  void RedrawImages() override { DrawListImage(); }

 private:
  void CountRows();
  void PrepareRow(int row);
  void DrawListImage();
  void StartRow(int row);
};

// The stage file of challenge row `row` (0-based).
std::string ChallengeStageName(int row);
