#pragma once
// Scene 4: the stage in play. The scene owns the state machine around one
// stage (fade-in, start banners, the frame of play, the pause menu, the clear,
// continue and game-over screens, the fade-out), builds the stage (SetStage),
// runs one frame of play and draws the play field with its status bar.
//
// The object code, the flows and the expressions reach the scene through
// lpPlayScene. Its methods live in several files:
//   scene_stage.cpp  states, Init, the life and time counters
//   play_frame.cpp   StatePlay and its sub-step loop
//   set_stage.cpp    SetStage and the spawning of characters, items, blocks
//   play_draw.cpp    the play field, the status bar, the per-stage images
//   tile collision (free functions of map_block.h), conditions, combat and
//   the later parts of the stage end in their own files.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "app/scene.h"
#include "draw/dd_prepare.h"
#include "host/random.h"
#include "play/effect.h"
#include "play/mes_window.h"
#include "play/picture.h"
#include "play/scr_effect.h"
#include "play/scroll_axis.h"
#include "records/cmd.h"
#include "records/containers.h"

class cChara;
class cStageChara;
class cHero;
class cItemObj;
class cShot;
class cMesWindow;
class cEffect;
class cPicture;
class cFlowRun;
class cFlowCmdRun;
class cCharaDef;
class cItemDef;
class cEdShot;
class cBlockDef;
class cMapBlock;
class cSaveData;
struct DDSURFACEDATA;

// The screen-colour change of the colour command: the current and the
// previous tint. Alpha runs 0..255, 255 meaning no tint.
struct cScreenColor {
  int m_bChanged = 0;        // a change was ever made (8-bit colour)
  uint8_t m_byColor[3] = {};
  int m_nIntensity = 0;      // percent
  int m_bReturn = 0;         // return to the previous tint
  int m_nDuration = 0;       // frames
  int m_bBlink = 0;
  int m_nBlinkCount = 0;
  int m_bActive = 0;
  int m_nCounter = 0;
  int m_nBlinkCounter = 0;
  int m_nAlpha = 0;
  uint8_t m_byPrevColor[3] = {};
  int m_nPrevIntensity = 0;
  int m_nPrevAlpha = 255;

  // The eight parameters of the colour command: three colour components,
  // intensity, return-to-previous, duration in 1/10 s, blink, blink count.
  void Set(const int* params);
  // Every field 0 but the previous alpha, 255.
  void Reset() { *this = cScreenColor{}; }
};

// What a waiting command asks of the waiting loop (SetPauseWait).
struct cPauseWait {
  int m_nMode = 0;        // 1 a message window (its confirm sounds 12), 4 the extra-life notice
  int m_nGuard = 0;       // passes during which no press counts
  int m_nButtonWait = 0;  // non-zero: wait for a new press of button 1
  int m_nFrames = 0;      // without button wait: frames to draw
  int m_nSpare = 0;
};

// The summon parameters of block summons (shots and flows).
struct BlockSummon {
  int nMode = 0;          // 0 put, 1 remove, 2 toggle
  int bNotOnHero = 0;     // a block may not be put over the hero
  int bNotOnCharas = 0;   // ... nor over a character
};

class cSceneStage : public cScene {
 public:
  cSceneStage();
  ~cSceneStage() override;

  // Init on the first frame, then the routine of the state: 0 Enter,
  // 1 StateIntro, 2 StatePlay, 3 StatePause, 4 StateClear, 5 StateContinue,
  // 6 StateGameOver, 7 Leave.
  void Run() override;
  void Init() override;
  void Enter() override;
  void Leave() override;

  void StateIntro();
  void StatePlay();
  void StatePause();
  void StateClear();
  void StateContinue();
  void StateGameOver();

  // 1 when a life could be taken (or none is needed), 0 when none is left.
  static int UseLife(cSaveData& save);
  void ResetStageData();
  // 1 when the pause key is down: sound 4, the state is saved.
  int CheckPauseKey();
  // The wait record of the pause loop (pause_loop.h): the guard is 10 only
  // for a button wait of mode 1 without noGuard.
  void SetPauseWait(int nMode, int bButtonWait, int nFrames, int bNoGuard);
  // The extra lives of a stage's total score, each with its notice.
  void AddStageTotals();
  // The file of a further part ("" and 0 when there is none).
  int GetNextPartFile(std::string& name, int nPart);
  int IsLastPart(int nPart);

  // --- one frame of play ---
  void CountPlayTime();
  // 1 when the time limit ran out this frame.
  int CountDownTimeLimit(int nDelta);
  void UpdateActivity();
  // One movement sub-step k: 0 on, 1 cleared, 2 the hero dies, 3 the frame
  // ends without drawing.
  int SubStep(int k);
  // The hero's turn of a sub-step, with the same results.
  int HeroTurn(cHero& hero);
  // One character's turn in pass A (block-like) or pass B: 1 when the frame
  // ends. `it` moves past the character or its erased node.
  int CharaTurn(cList<cStageChara>::iterator& it, int bBlockPass);
  // A trace text of the hero's death, then the death (2).
  int HeroDiesWith(const char* trace);
  // Sound 8 and the hero's death; a death that clears the stage ends it.
  void HeroDies();
  // Takes a character out of play: links, team list, then its node.
  cList<cStageChara>::iterator RemoveChara(cList<cStageChara>::iterator it);

  // --- the stage build ---
  // Runs BuildStage; running out of memory gives the box and the close, with
  // every list left destroyable.
  void SetStage(int bLoadStage, int bFresh);
  void BuildStage(int bLoadStage, int bFresh);
  // The flows before the stage (trigger 21), then the vanished and the
  // defeated leave.
  void RunStartFlows();
  // Playback: the loaded replay back into the stage, the recorder and the
  // game state. 0 when it cannot be.
  int RestoreReplay();
  void SpawnCharaAtCell(cList<cStageChara>& list, int x, int y, int& nSerial, const cCharaDef& def,
                        const cItemObj* lpCarried);
  void SpawnItemAtCell(cList<cItemObj>& list, int x, int y, int& nSerial, const cItemDef& def);
  // Summons during play at a pixel position (the left and top of the summoned
  // picture): the characters kept (none inside a wall), and the item.
  int SpawnCharaAt(cList<cStageChara>& list, double x, double y, int nTeam, int nFacing, int nOwnerFacing,
                   const cEdShot& shot, const cCharaDef& def, int& nSerial, cChara* lpOwner);
  int SpawnItemAt(cList<cItemObj>& list, double x, double y, int nOwnerFacing, const cEdShot& shot,
                  const cItemDef& def, int& nSerial);
  int SetBlockAt(double x, double y, const BlockSummon& params, const cBlockDef& block);
  int BlockHitsObjects(int nCell, int nCellX, int nCellY, const BlockSummon& params);
  // The hit schedule of N sub-steps with M hit checks per frame.
  static std::vector<int> BuildHitSchedule(int nSubSteps, int nChecks);
  // Map row pitch (a power of two, at least W + 20) and its shift.
  static void MapPitch(int nWidth, int& nPitch, int& nShift);

  // --- drawing ---
  void Draw(int bPlay, int bFreeze, int bTimeSound, int bHint);
  void DrawHero(int bFreeze);
  int DrawChara(cStageChara& chara, int bFreeze);
  void ScrollBackgrounds();
  void DrawBackgrounds(DDSURFACEDATA* target, int nLayer);
  void DrawBlocks(DDSURFACEDATA* target, int nLayer);
  void DrawPictures(DDSURFACEDATA* target, int nLayer, int bFreeze);
  void DrawHud(DDSURFACEDATA* target);
  void DrawTimeLimit(DDSURFACEDATA* target, int bSound);
  void DrawScreenEffect(int bNoAdvance);
  void ApplyScreenColor(int bFreeze);
  int BuildShotCellSheets();
  // Maps the buffers play draws into and decodes the pictures the flows
  // show, while the stage loads rather than in its first frames.
  void MapPlayBuffers();
  void LoadSpecialBitmaps();
  void LoadSwords();
  void LoadEffectImages();
  void CreateViewSurfaces(int nView, int nCircle);
  void ClearPictures();
  void ReleaseMesSurfaces();

  // The hero's death display has ended: retry, the continue menu or game
  // over. One life per death.
  void LoseLife();
  void BuildPauseMenu();
  // Empties every object list of the stage (shots first, so that each shot
  // unlinks from living owners).
  void ClearStageObjects();
  void ClearMesWindows();

  // --- objects of later parts of stage play, drawn or stepped here ---
  void DrawShots(DDSURFACEDATA* target, int nLayer, int nLayers);
  void DrawEffects(DDSURFACEDATA* target, int bFreeze);
  void DrawMesWindows(DDSURFACEDATA* target, int bFreeze);
  void DrawItemPicture(cItemObj& item, DDSURFACEDATA* target, int bFreeze);
  void DrawBlockPicture(cMapBlock& block, DDSURFACEDATA* target, int x, int y);
  void DrawCharaGauges(cChara& chara, DDSURFACEDATA* target);

  // --- stage end, replays, combat, solid characters (their own files) ---
  int CheckReplaySaveKeys();
  // The hero dies: 1 when its death clears the stage.
  int KillHero(cHero& hero);
  void TickInvincible(cChara& chara);
  void StepShots(int k);
  // Erases a shot of m_lShot (team list, node; the shot unlinks): the next.
  std::list<cShot>::iterator EraseShot(std::list<cShot>::iterator it);
  void EnterRanking();
  // The next scene after a cleared stage.
  int ClearStage();
  int DefeatChara(cChara& chara);
  int SweepDefeated();
  void EndStage();
  int PickUpItems(cHero& hero);
  int CheckHits();
  // The common end of a defeated character: 2 for the hero, the result of its
  // death for a living stage character (1 the stage ends), else 0.
  int KillChara(cChara& chara);
  int CheckSolidCharas(cChara& chara);
  void CarryRider(cChara& chara);

  // --- conditions ---
  int CheckCharaCond(cStageChara& chara);
  int CheckItemCond(cItemObj& item);
  // Drawing evaluates block conditions; bLatch lets a keep-once-true latch be
  // set (StatePlay's own advancing draw only).
  int CheckBlockCond(cMapBlock& block, int bLatch);

  int m_nSavedState = 0;
  int m_nSavedSubState = 0;
  int m_nResult = 0;            // 1 clear the stage, 2 the hero dies
  int m_bInHitCheck = 0;        // the hit pass is walking the lists: a vanished shot is only disabled
  cScrollAxis& m_ScrollX;       // the camera axes every stage object reads
  cScrollAxis& m_ScrollY;
  std::list<cShot> m_lShot;     // the shots in play, owned
  std::vector<std::list<cChara*>> m_vTeamChara;  // 8 teams, not owning
  std::vector<std::list<cShot*>> m_vTeamShot;
  // Node-stable: draws erase through the iterator, and a waiting command
  // finds its window or picture again by address.
  std::list<cMesWindow> m_MesWindows;
  std::list<cEffect> m_Effects;
  std::list<cPicture> m_Pictures;
  cScrEffect m_ScrFx;
  cScreenColor m_ScreenColor;
  cPauseWait m_PauseWait;
  int m_bQuit = 0;
  int m_nPlayers = 0;
  int m_nSubStep = 0;
  int m_nSubStepTotal = 0;
  std::vector<int> m_vHitSchedule;
  int m_nTimeLimit = 0;
  int m_bNoTimeLimit = 0;
  int m_nPlayFrames = 0;
  int m_nPlayTime = 0;           // 1/100 s
  int m_nBannerCount = 0;
  int m_nBannerCount2 = 0;
  uint32_t m_nSeed = 0;
  int m_bKeyConsumed = 0;
  int m_bHpChanged = 0;
  cVector<int32_t> m_vStageVar;  // S1-S1000 at 1-1000
  cVector<uint8_t> m_vGroupFlag;
  int m_nCharaSerial = 0;
  int m_nItemSerial = 0;
  int m_nShotSerial = 0;
  int m_bDeleteCharas = 0;
  int m_bDeleteSolidCharas = 0;
  int m_bDeleteItems = 0;
  int m_nFrame = 0;
  std::string m_strNextPart;     // explicit next-part name of the stage-clear command
  int m_nNextPart = 0;          // next-part number of the stage-clear command
  std::string m_strRankName;    // the name the ranking entries take
  int m_bRankPossible = 0;
  std::vector<int> m_vRankPlace;
  std::vector<int> m_vResult;
  int m_bResultReady = 0;        // m_vResult holds this clear's totals (not so after a part that continues)
  int m_bRankEntered = 0;
  cVector<cCmd> m_vPauseMenu;

  static constexpr int kMaxPlayTime = 599999;

  host::RandContext m_RandGame;   // the play logic's random numbers
  host::RandContext m_RandDraw;   // block conditions of StatePlay's own draw
  int m_bDrawLatch = 0;           // the draw under way may set keep-once-true latches
  int m_bShowHud = 0;             // the stage's status-bar switch
  int m_bFailed = 0;              // the stage could not be built: only colour 16 is shown
  int m_bLifeTaken = 0;           // the hero's death has cost its life
};

extern cSceneStage* lpPlayScene;

// The stage's music: the play value into the game state, then the request.
void RequestBgm(int nNumber, int nPlayValue);
// The pictures the play scene's Init loads: the surface rows, the stage's
// backgrounds and the database's image families; only the backgrounds when
// the stage is entered again from itself (`restart`).
void AddPlayPictureOrders(std::vector<DDPictureOrder>& orders, bool restart);
// The image families' part of it (the special, sword and effect images),
// and the pictures the stage's flows show (decoded only).
void AddPlayImageOrders(std::vector<DDPictureOrder>& orders);
// The files of the pictures that the flows of the stage's characters and
// items (placed, in its palette and in the common palette) show.
std::vector<std::string> StagePictureFiles();
// The status-bar gauge at or below its threshold.
int GaugeAtOrBelow(int nItem, int nValue, int nMax);
