#pragma once
// A character in play: every computer-driven stage character and the hero.
// It adds to the stage object its own copy of the definition, the run states
// of its flows, targets and links, HP and SP, knock-back, the jump and block
// collision words, invincibility and animation runs.
//
// Characters hold pointers to each other (targets, links, children), so they
// are built where they live (their list node) and never copied implicitly;
// CopyChara is the one explicit whole-object copy.
#include <cstdint>
#include <list>

#include "play/chara_types.h"
#include "play/stage_obj.h"
#include "records/chara_def.h"
#include "records/containers.h"

class cFlowRun;
class cFlowCmdRun;
class cMapBlock;
class cItemObj;
class cShot;
class cCharaDef;
class cFlow;
class cCond;
class cEdMove;
struct DDSURFACEDATA;

// What a jump command lends the jump while it runs: the flow code fills it
// from the command's run, calls Jump, and writes the outputs back.
struct cJumpArgs {
  int nType = 0;        // parameter 0: 0 fixed, 1 held, 2 by walking speed
  int nParam[5] = {};   // parameters 0-4 (type, full-height speed, full height, minimum speed, minimum height)
  int nTime = 0;        // the run's time in sub-steps
  int nSubSteps = 0;    // the run's sub-step counter
  double dSpeed = 0;    // the run's jump speed (a type 2 jump rewrites it)
  int bStarted = 0;     // in/out: the run has started its jump
  int bEnd = 0;         // out: the run's remaining time becomes 0 (the command ends)
  int bHeld = 1;        // the keys that started the flow still hold (types other than 0)
  int bKeysRecorded = 0;  // the running flow recorded trigger keys
  int nSound = 0;       // database sound of the command
  int bOnScreenOnly = 0;  // the sound plays only while on screen
};

class cChara : public cStageObj {
 public:
  cChara();
  cChara(const cChara&) = delete;
  cChara& operator=(const cChara&) = delete;
  ~cChara() override;

  // Prepares the character for play from a definition at a start position.
  void Reset(const cCharaDef* lpDef, double dStartX, double dStartY, int16_t nLevel);
  // Removes every reference between this character and others: the slots and
  // parents that point here, its own targets and parent with their back-links,
  // and the owner and target of the shots linked to it.
  void UnlinkAll();
  // The whole object, base part included (links are copied as pointers).
  virtual void CopyChara(const cChara& other);

  void OnScaleChanged(int nNew, int nOld) override;
  void SetCenter(double x, double y) override;
  void SetCenterByContact(double x, double y, cFlowCmdRun* lpRun) override;
  void SetCenterX(double x) override;
  void SetCenterXByContact(double x, cFlowCmdRun* lpRun) override;
  void SetCenterY(double y) override;
  void SetCenterYByContact(double y, cFlowCmdRun* lpRun) override;

  virtual cItemObj* GetDropItem() { return nullptr; }
  // The moved hooks: hold the body inside the stage and refresh its rects;
  // the side code.
  virtual int OnMovedX() { return 0; }
  virtual int OnMovedY() { return 0; }
  virtual int MoveX() { return 0; }
  virtual int MoveY() { return 0; }
  // One act per sub-step: 1 when the character is finished.
  virtual int Act(int bDeath) { (void)bDeath; return 0; }
  virtual void Jump(cJumpArgs& r) { (void)r; }

  // +1 facing right, -1 facing left.
  int GetDirSign() const { return m_nDir == 1 ? 1 : -1; }
  // The character-hit box centred in the 32-pixel sprite cell (bottom-aligned
  // on request), relative to the body.
  void SetBodyHitBox(int bBottom, int w, int h);
  // The body intersects the world rectangle (edges included).
  int OverlapsRect(double l, double t, double r, double b) const;

  // Targets, links and status.
  // Slot 0 the hero, and the parent with its back-link.
  void SetDefaultLinks(cChara* lpParent);
  // 1 when HP reached 0. Without force an invincible character takes no loss.
  int ChangeHP(int nDelta, int bForce, int bGauge);
  void ShowHPGauge(int nDelta);
  void ChangeSP(int nDelta, int bGauge);
  void ShowSPGauge(int nDelta);
  // An impact (-20..20, lessened by the resistance) along (dx, dy).
  void ApplyImpact(int8_t nImpact, double dx, double dy);
  // The knock-back of a body hit (the attacker's motion) and of a shot hit.
  void ApplyBodyImpact(const cChara& attacker);
  void ApplyShotImpact(const cShot& shot);

  // Combat (combat.cpp). Invincibility counts movement sub-steps: a timer
  // for every hit, and per attacker a period in which its body cannot hurt.
  void StartInvincible();
  void StartInvincibleFrom(int nSerial);
  void TickInvincible();
  int IsInvincible() const;
  int IsInvincibleTo(int nSerial) const;
  // Damage less defence (clamped to 0..999999), the hit effect and the
  // knock-back: 1 when HP reached 0.
  int TakeBodyDamage(cChara& attacker);
  int TakeShotDamage(cShot& shot);
  // The damage and impact triggers of both sides of a hit.
  void TriggerBodyHitFlows(cChara& attacker);
  void TriggerShotHitFlows(cShot& shot);
  // The death: its flows take a first step, the score and the drop item;
  // 1 when the stage ends (the character then stays linked and alive),
  // else the links go, the dead flag is set and the death effect starts.
  int Die();
  // The animation runs a flow started: removed, paused, resumed.
  void RemoveFlowAnimes(int nFlowSerial);
  void PauseFlowAnimes(int nFlowSerial);
  void ResumeFlowAnimes(int nFlowSerial);

  // Status, contacts and motion (movement sub-steps).
  void KnockbackStepY();
  void DecayKnockX();
  void DecayKnockY();
  void ApplyGravity();
  int IsOnGround() const;
  void Land();
  void HeadBump();
  void StopRiding(int bKeep);
  void ClearContacts();
  void SavePosition();
  void RestorePosition();
  void SetTilePos(int nCol, int nRow);
  void SetTileX(int nCol);
  void SetTileY(int nRow);
  double JumpSpeedForHeight(double dPixels) const;

  // Flows on the character (defined with the flow code).
  int SetFlows(cVector<cFlow>& flows, int bInsert, int nIndex);
  void SetAnimeSet(int16_t nIndex, int bForce);
  void StartFlowAnimes();
  void DeleteFlow(int nIndex);
  void StartFlowsByTrigger(int nTrigger, cChara* lpPartner, int nId);
  void StartFlowsOnTrigger(int nTrigger);
  // The flow part of an act: the flows' animations start, every running flow
  // steps, and the scene's current pointers read "none" on every way out.
  // 1 when the act must report the character finished at once.
  int StepFlows(int bDeath);
  // After the flows stepped: pending flow deletions and ended flow groups.
  void EndFlowChanges();
  int DeleteFlowsById(int nId);
  void CopyFlowRuns(const cVector<cFlowRun>& other);
  void ReindexFlows();
  void ResetTriggerMarks();
  int CheckKeyCond(cFlowRun& run);
  int CheckStatusCond(const cCond& c);
  int CheckStateCond(const cCond& c);
  int CheckRangeCond(const cCond& c);
  int ResolveDirCode(int nCode, int bLive, int bIndexMode, int bKeepDiag);
  void CalcMoveAngle(cFlowCmdRun& run);
  void CalcMoveOffset(cFlowCmdRun& run);
  int ApplyMoveVelocity(double vx, double vy, int nFaceMode, cFlowCmdRun& run, const cEdMove& move,
                        int bForce);

  // Drawing (chara_draw.cpp): the picture through the running effect's
  // handler, the animation runs, the death display and the gauges.
  void Draw(DDSURFACEDATA* target, int bNoAdvance);
  int StepAnimes(int bNoAdvance);
  // The picture number; the colour mode into `mode`.
  int GetPictureNumber(cCharaSprite& mode);
  int DrawDeath(DDSURFACEDATA* target, int bNoAdvance);
  int StepCharaEffect(int bNoAdvance);
  void DrawSpriteToWork(DDSURFACEDATA* work, const cCharaSprite& sprite);
  void DrawScaledToWork(DDSURFACEDATA* work, const cCharaSprite& sprite);
  void DrawHPGauge(DDSURFACEDATA* target);
  void DrawSPGauge(DDSURFACEDATA* target);

  int m_bIsCopy = 0;
  cVector<cChara*> m_vTarget;
  cChara* m_lpParent = nullptr;
  cVector<LinkRef> m_vLinkedBy;
  cVector<ChildRef> m_vChild;
  int m_bAttackForParent = 0;
  int8_t m_nParentFlowId = 0;
  cCharaDef m_Def;
  int m_nFlowSerial = 0;
  cVector<cFlowRun> m_vFlowRun;
  cVector<uint8_t> m_vGroupRunning;
  cVector<uint8_t> m_vGroupEnded;
  cVector<uint8_t> m_vGroupStartedNow;
  int m_bGroupEnded = 0;
  int m_bFlowDeleted = 0;
  double m_dStartX = 0, m_dStartY = 0;
  int m_bCmdMoved = 0;
  double m_dKnockX = 0, m_dKnockY = 0;
  int m_bKnockedBack = 0;
  double m_dKnockYPrev = 0;
  int m_bGravityOff = 0;
  int m_nWallSide = -1;  // 0 left, 1 right, -1 none
  int m_bFalling = 0;
  // From m_bRiseOver through m_nRideSerial: zeroed together at Reset.
  int m_bRiseOver = 0;
  int m_bJumping = 0;
  int m_nHitWork = 0;
  int m_bJumpBlocked = 0;
  int m_nNoGroundCount = 0;
  cMapBlock* m_lpFloorBlock = nullptr;
  cMapBlock* m_lpLandedBlock = nullptr;      // the landed cell, current
  cMapBlock* m_lpLandedBlockPrev = nullptr;  // and of the previous sub-step
  int m_nCountDown = 0;
  int m_nMoveWork[4] = {0, 0, 0, 0};  // fixed-x switch, fixed-y switch, fixed screen x, y
  int m_bDead = 0;
  int m_nDeathFrames = 0;
  int m_bContactL = 0, m_bContactR = 0, m_bContactU = 0, m_bContactD = 0;
  int m_bPushedAside = 0;
  int m_bRiding = 0;
  int m_nRideSerial = 0;
  double m_RideRect[4] = {0, 0, 0, 0};
  double m_SavedRect[4] = {0, 0, 0, 0};
  int m_nHP = 0;
  cGauge m_HPGauge;
  int m_nSP = 0;
  cGauge m_SPGauge;
  cVector<int> m_vCharaVar;
  int m_nInvincible = 0;
  std::list<InvincibleFrom> m_lInvincibleFrom;
  cList<cAnimeRun> m_lAnimeRun;
  cCharaEffect m_FxRun;
  int m_bVanish = 0;
  int m_bActiveNow = 0;
  int m_nViewRadius = 0;
  int m_bHideNow = 0;
  cHitBox m_HitChara;
  cHitBox m_HitShot;

  // The box of the previous sub-step (copied by the frame before moving).
  double m_PrevRect[4] = {0, 0, 0, 0};

  // The flow commands this character holds (its own copy of its flows, one
  // run state each) and their sum over every character alive: what making
  // a character during play may add is judged against that sum.
  int64_t HeldFlowCmds() const { return m_nHeldCmds; }
  static int64_t HeldFlowCmdsTotal();
  // Counts m_Def's flow commands anew (after the flows changed).
  void CountHeldFlowCmds();

 private:
  int64_t m_nHeldCmds = 0;
};

// The commands held by `flows` together.
int64_t FlowCmdCount(const cVector<cFlow>& flows);

// Target slot 0-3 of c := t with its back-link. Clear mode 1 empties the
// slot first (and stops there for a null t); mode 0 ignores a null t.
void SetCharaTarget(cChara& c, int nSlot, cChara* t, int nClearMode);

// Units and jump formulas (N sub-steps per frame, g gravity per sub-step).
int HblToDot(int8_t h);              // half blocks to pixels
double PercentPerFrame(int16_t p);   // p x 0.01 / N^2
// The half-block jumps of springs and jump commands: the jumper's own
// speed for h x 16 pixels, the hero's tuning included.
double JumpSpeedForHalfBlocks(const cChara& c, int8_t h);
int JumpRiseSteps(double v);         // sub-steps to the top, plus one frame; N without gravity
int JumpRiseTenths(const cChara& c, int8_t h);

// The hero that items given at once go to (element 0 of the players); an
// empty player list is reported as a bad index and gives null.
class cHero;
cHero* HeroTakingItems();

// The scale of a definition as play uses it: 0 counts as 1.
inline int CharaScale(const cCharaDef& d) { return d.m_nScale == 0 ? 1 : d.m_nScale; }
