#pragma once
// Scene 5: the user's options (palette variant, music, sound volume, ranking
// registration mode and name). Palette and volume act while they are edited;
// the music switch and the file follow when the scene is left.
#include <cstdint>
#include <vector>

#include "draw/dd_prepare.h"
#include "scenes/scene_base.h"

class cSceneOption : public cMenuScene {
 public:
  cSceneOption();
  ~cSceneOption() override;

  void Init() override;
  // The pictures its Init loads, for PrepareSceneEntry.
  static void AddPictureOrders(std::vector<DDPictureOrder>& orders);
  void Enter() override { EnterStep(); }
  void Leave() override;

  void StateMain();

  int m_nCmdNum = 0;
  int m_nCmdIndex[6] = {};
  int m_nEditItem = 0;
  int m_nOldValue = 0;
  int32_t* m_pValue = nullptr;  // the field of OptionData being edited
  int m_nMin = 0;
  int m_nMax = 0;

 protected:
  void DrawScreen() override;
  void RedrawImages() override { DrawOptionImage(); }

 private:
  void DrawOptionImage();
  void RequestName();
};

// Applies what an option value does at once: the palette variant (item 0)
// and the sound volume step (item 2); the other items act later.
void ApplyOptionEffect(int item, int value);
// The music switch of the options: the music manager is released when the
// music is off and started again when it is on.
void ApplyMusicSwitch();
