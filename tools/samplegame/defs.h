#pragma once
// Builders for the definitions of the common palette and the stages: blocks,
// characters, items, their flows and commands.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "records/block_def.h"
#include "records/chara_def.h"
#include "records/item_def.h"
#include "records/stage_data.h"

namespace sample {

// Character command types (command set 0) by their role.
enum CmdType {
  kWait = 1, kStraight, kGroundTurn, kCircle, kCharge, kHoming, kAvoid, kCancelMove, kFacing, kJump,
  kShot, kSword, kSummonBlock, kSummonChara, kSummonItem, kFlowControl, kStageClear, kGameWait, kMessage,
  kWarp, kSetTarget, kStatusOp, kStatusOp2, kVanish, kGetItem, kChangeGraphic, kChangeAnimeSet, kRunAnime,
  kRunEffect, kRunCharaEffect, kRunScrEffect, kShowPicture, kScreenColor, kChangeBackground, kPlaySound,
  kPlayBgm, kRunCode, kArrange, kLoop,
};
constexpr int kItemChangeFlows = 1;
// An item command of a type the character set shares (17-39).
inline int ItemType(int charaType) { return charaType - 15; }

// Direction codes of movement parts.
enum { kDirLeft = 2, kDirRight = 3, kDirUp = 6, kDirDown = 7, kDirInput = 12 };

// A command with its parameter list sized for its type, and the parts the
// type uses (a movement part for moves and warps, a shot part for shots,
// swords and summons).
cFlowCmd Cmd(int type, std::initializer_list<int32_t> params = {}, int set = 0);
// A movement command by direction code at a speed (tenths of a pixel per frame).
cFlowCmd Move(int type, int dir, int speed, int tenths);
// A shot: graphic, speed, power, movement type.
cFlowCmd Shot(int graphic, int speed, int power, int moveType = 0, int launches = 1);
// A message window in the screen's centre that stops the game until the
// confirm key closes it.
cFlowCmd Say(const std::string& text, int set = 0);
// Status operations: `op` is 0 =, 1 +, 2 -, 3 x, 4 /, 5 mod, 6 %.
// Status `status` of `object` (0 self, 1-4 target slot, 5 system values).
cFlowCmd Status(int object, int status, int op, int value, int set = 0);
// Common (kind 0) or stage (kind 1) variable `index`.
cFlowCmd VarOp(int kind, int index, int op, int value, int set = 0);
// Database picture `n` in the screen's centre for `tenths` of a second.
cFlowCmd Picture(int n, int tenths, int set = 0);
// Database effect `n` on the running character, at its size.
cFlowCmd Effect(int n, int set = 0);
// The screen tinted towards a colour for `tenths`, then back.
cFlowCmd Tint(int r, int g, int b, int percent, int tenths, int set = 0);
// Status and system-value numbers.
enum { kStHP = 1, kStSP = 2, kSysTime = 0, kSysScore = 3, kSysLives = 4 };
constexpr int kSystem = 5;

cCond Cond(int kind, int compare, int value = 0, int index = 0);
// Stage variable S`index` equals `value`.
cCond StageVarIs(int index, int value);
// A command that ends in the frame it starts.
cFlowCmd Now(cFlowCmd c);
// Runs in the same frame as the next command: a touch flow starts again at
// every frame of the touch, so what must happen once comes first.
cFlowCmd Together(cFlowCmd c);
// An expression of the flow language, run at once.
cFlowCmd Code(const char* text, int set = 0);
// A message for `tenths` at the screen's centre in a box; the game goes on.
cFlowCmd Note(const std::string& text, int tenths);

// A flow on a trigger; with keys, it starts while they are held.
cFlow Flow(int trigger, std::initializer_list<cFlowCmd> cmds);
// Key step: `keys` lists the events (0-9 directions, 10-18 buttons) to hold.
cKeyStep HeldKeys(std::initializer_list<int> keys);
// A flow started while keys are held; `repeat` starts it again while they stay held.
cFlow KeyFlow(std::initializer_list<int> keys, std::initializer_list<cFlowCmd> cmds, bool repeat = true);

// A block of the block sheet.
cBlockDef Block(const char* name, int graphic, int hit, int special = 0, int value = 0);
// A character of the first character sheet.
cCharaDef Chara(const char* name, int graphic, int animeSet, int team, int hp, bool flying);
// A harmless, invincible character of the friendly team.
cCharaDef Friendly(const char* name, int graphic);
cItemDef Item(const char* name, int graphic, int sound, std::initializer_list<cFlowCmd> cmds);

// A copy of palette entry `index` (stage palette) placed on cell (x, y),
// inheriting every group from that entry.
template <class T>
T Placed(const T& entry, int index, int x, int y) {
  T d = entry;
  d.m_nX = static_cast<int16_t>(x);
  d.m_nY = static_cast<int16_t>(y);
  d.m_nInheritKind = 2;
  d.m_nInheritIndex = static_cast<int16_t>(index);
  for (auto& f : d.m_vInherit) f = 1;
  return d;
}

// Placing on cell (x, y) a copy of palette entry `index` of a list: placed
// characters carry no item to drop.
void PlaceBlock(cStageData& s, const cBlockDef& entry, int index, int x, int y);
void PlaceChara(cStageData& s, const cCharaDef& entry, int index, int x, int y);
void PlaceItem(cStageData& s, const cItemDef& entry, int index, int x, int y);

// What a map character stands for: an index into the block, character and
// item lists (0: nothing of that kind). `item` may be null.
struct MapLegend {
  int (*block)(char);
  int (*chara)(char);
  int (*item)(char);
};

// A map drawn as text, one character per cell and row by row, placed from
// the given lists: per cell its block, then its character, then its item.
// Rows may be ragged (a missing cell is empty); the stage's size is taken
// as it stands.
void PlaceMap(cStageData& s, const std::vector<std::string>& map, const MapLegend& legend,
              const std::vector<cBlockDef>& blocks, const std::vector<cCharaDef>& charas,
              const std::vector<cItemDef>& items);

// The first `count` entries of a stage palette (the ones the stage shares
// with the common palette) inherit everything from their common twins; the
// placed objects inherit in turn from the stage palette.
template <class T>
void InheritCommon(cVector<T>& list, size_t count = static_cast<size_t>(-1)) {
  for (size_t i = 1; i < count && i < list.size(); ++i) {
    list[i].m_nInheritKind = 1;
    list[i].m_nInheritIndex = static_cast<int16_t>(i);
    for (auto& f : list[i].m_vInherit) f = 1;
  }
}

// What every stage of the game sets alike: its size (the view covers the
// whole map), its looping music, a time limit in seconds (0: none), the
// start banner and the hit level.
void StageHeader(cStageData& s, const char* text, int width, int height, int bgm, int timeLimit, int hitLevel,
                 bool introBanner = true);
// The colour fill behind one far background image (kBackImages) that moves
// at a quarter of the camera's pace across and a tenth up and down.
void PlainBackdrop(cStageData& s, const char* image);

}  // namespace sample
