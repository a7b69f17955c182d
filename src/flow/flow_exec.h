#pragma once
// Command dispatch: every character command (set 0) runs through the fixed
// 40-entry table by its type byte, once per sub-step of the command; item
// commands (set 1) run at once through their own table.
#include <cstdint>

class cChara;
class cFlowCmd;
class cFlowCmdRun;

inline constexpr int kFlowCmdTypes = 40;
inline constexpr int kItemCmdTypes = 25;

// Command types of the character set.
enum : int {
  kCmdNone = 0, kCmdWait, kCmdStraight, kCmdGroundTurn, kCmdCircle, kCmdCharge, kCmdHoming,
  kCmdAvoid, kCmdStopMove, kCmdChangeDir, kCmdJump, kCmdShot, kCmdSword, kCmdSummonBlock,
  kCmdSummonChara, kCmdSummonItem, kCmdFlowControl, kCmdStageClear, kCmdGameWait, kCmdMessage,
  kCmdWarp, kCmdSetTarget, kCmdStatus, kCmdStatus2, kCmdVanish, kCmdGetItem, kCmdChangeGraphic,
  kCmdChangeAnimeSet, kCmdPlayAnime, kCmdEffect, kCmdCharaEffect, kCmdScreenEffect, kCmdPicture,
  kCmdScreenColor, kCmdBackground, kCmdSound, kCmdBgm, kCmdCode, kCmdArrange, kCmdLoop
};

using FlowCmdFunc = int (*)(cChara& c, cFlowCmdRun& run);
using ItemCmdFunc = int (*)(cChara& c, cFlowCmd& cmd);

extern const FlowCmdFunc FlowCmdFuncTable[kFlowCmdTypes];
extern const ItemCmdFunc ItemCmdFuncTable[kItemCmdTypes];

// Runs the executor of the command's type. A type outside 0-39 does nothing
// (the command only lasts its time).
int ExecFlowCmd(cChara& c, cFlowCmdRun& run);
// Runs one item command on the character; 0 for a type outside the table.
int ExecItemCmd(cChara& c, cFlowCmd& cmd);

// Executors of the movement commands (types 2-10).
int CmdStraightMove(cChara& c, cFlowCmdRun& run);
int CmdGroundTurnMove(cChara& c, cFlowCmdRun& run);
int CmdCircleMove(cChara& c, cFlowCmdRun& run);
int CmdChargeMove(cChara& c, cFlowCmdRun& run);
int CmdHomingMove(cChara& c, cFlowCmdRun& run);
int CmdAvoidMove(cChara& c, cFlowCmdRun& run);
int CmdStopMove(cChara& c, cFlowCmdRun& run);
int CmdChangeDir(cChara& c, cFlowCmdRun& run);
int CmdJump(cChara& c, cFlowCmdRun& run);
// Attack and summon commands (types 11-15).
int CmdShot(cChara& c, cFlowCmdRun& run);
int CmdSword(cChara& c, cFlowCmdRun& run);
int CmdSummonBlock(cChara& c, cFlowCmdRun& run);
int CmdSummonChara(cChara& c, cFlowCmdRun& run);
int CmdSummonItem(cChara& c, cFlowCmdRun& run);

// Flow control, stage clear, game wait and message (types 16-19). Each does
// its work at the first step of its command; the waiting ones run the waiting
// loop inside that step.
int CmdFlowControl(cChara& c, cFlowCmdRun& run);
// 1: the stage is cleared (the adapter stores it as the scene's result).
int CmdStageClear(cChara& c, cFlowCmd& cmd);
int CmdGameWait(cChara& c, cFlowCmd& cmd);
// bContinue: the message continues a waiting one (no growing box, no sound).
int CmdMessage(cChara& c, cFlowCmd& cmd, int bContinue);
// Warp and target (types 20, 21).
int CmdWarp(cChara& c, cFlowCmd& cmd);
int CmdSetTarget(cChara& c, cFlowCmd& cmd);
// Status operations (types 22, 23): a variable, status or system value
// changed by a value operator; a character's on/off states and the
// auto-scroll switches.
// The run forms are the table's entries (the work is done in the command's
// first step only); the command forms do the work at once.
int CmdStatus(cChara& c, cFlowCmdRun& run);
int CmdStatus(cChara& c, cFlowCmd& cmd);
int CmdStatus2(cChara& c, cFlowCmdRun& run);
int CmdStatus2(cChara& c, cFlowCmd& cmd);
// The code command (type 37): evaluates the command's text; the result (1
// evaluated, 0 error) is not used by the flow.
int CmdCode(cChara& c, cFlowCmdRun& run);
int CmdCode(cChara& c, cFlowCmd& cmd);
// Vanish, item, graphics, effects, pictures, colour, background, sound and
// music (types 24-36).
int CmdVanish(cChara& c, cFlowCmd& cmd);
int CmdGetItem(cChara& c, cFlowCmd& cmd);
int CmdChangeGraphic(cChara& c, cFlowCmd& cmd);
int CmdChangeAnimeSet(cChara& c, cFlowCmd& cmd);
int CmdPlayAnime(cChara& c, cFlowCmd& cmd);
int CmdEffect(cChara& c, cFlowCmd& cmd);
int CmdCharaEffect(cChara& c, cFlowCmd& cmd);
int CmdScreenEffect(cChara& c, cFlowCmd& cmd);
int CmdPicture(cChara& c, cFlowCmd& cmd);
int CmdScreenColor(cChara& c, cFlowCmd& cmd);
int CmdBackground(cChara& c, cFlowCmd& cmd);
int CmdSound(cFlowCmd& cmd, cChara& c);
int CmdBgm(cFlowCmd& cmd);
// The item set's own command: adds, replaces or deletes flows of the
// character. Reached from player 1's own flows it is queued for player 1's
// act unless bNow.
int CmdChangeFlow(cChara& c, cFlowCmd& cmd, int bNow);
// The item-message flag: the first message of an item's list opens a window,
// the later ones continue it. Cleared before each list.
void ClearItemMesFlag();
// The common palette's items as this attempt gives them: a fresh copy at
// every stage start, so that an arranged item command never changes the
// palette itself.
void RefreshItemPaletteCopy();

// Direction codes: 2 left, 3 right, 6 up, 7 down, 8 up-left, 9 down-left,
// 10 up-right, 11 down-right.
enum : int { kDirCodeLeft = 2, kDirCodeRight = 3, kDirCodeUp = 6, kDirCodeDown = 7,
             kDirCodeUpLeft = 8, kDirCodeDownLeft = 9, kDirCodeUpRight = 10, kDirCodeDownRight = 11 };

// An input direction index (0 neutral, 1-8, 9 any) as a direction code.
// bFlag: index 9 gives code 0 instead of the facing. The replay version rules
// of playback apply.
int DirIndexToCode(int nIndex, int bFlag, int nFacing);

// Plays database sound n (1-based) when the command's sound gate allows it.
void RequestCmdSound(cChara& c, const cFlowCmd& cmd);
