#pragma once
// Scene 0: the title picture and the game-mode menu. It prepares the progress
// record for the chosen mode and hands over to the world map, the stage
// select, stage play or the options; it also starts a game from one stage file.
#include <string>
#include <vector>

#include "draw/dd_prepare.h"
#include "scenes/scene_base.h"

class cSceneTitle : public cMenuScene {
 public:
  cSceneTitle();
  ~cSceneTitle() override;

  void Init() override;
  // The pictures its Init loads, for PrepareSceneEntry.
  static void AddPictureOrders(std::vector<DDPictureOrder>& orders);
  void Enter() override { EnterStep(); }
  void Leave() override;

  void StateMenu();
  void StateSlots();

  static int RequestStageFile();
  // The game paths of the pictures the title loads on entry.
  static std::vector<std::string> PictureFiles();

  int m_nCmdNum = 0;
  int m_nCmdIndex[7] = {};
  int m_nSlotTop = 0;
  int m_nSlotRows = 0;
  int m_nMenuX = 192;

 protected:
  void DrawScreen() override;
  void RedrawImages() override { DrawMenuImage(); }

 private:
  void BuildMenuImage();
  void DrawMenuImage();
  void RestoreLostMenu();
  void NewStory();
};

// The title menu's position and the save-slot list's.
inline constexpr int kTitleMenuX = 192;
inline constexpr int kTitleMenuY = 240;
inline constexpr int kSlotListX = 160;
inline constexpr int kSlotListY = 160;

// Starts a new game on one stage file: 1, or 0 when the stage does not load
// (the progress record is reset either way, its stage name only on success).
int StartFromStageFile(const std::string& path, int bFindVersion);

// How a stage file is read into the pristine stage record; the stage layer
// installs it. Without it no stage file loads.
using StageFileLoader = int (*)(const std::string& path, int bFindVersion);
void SetStageFileLoader(StageFileLoader loader);
