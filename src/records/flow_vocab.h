#pragma once
// The flow vocabulary tables the player reads: the parameter counts of the
// two command sets and the ranges of the shot formation and movement
// parameters. Constant data, ready before anything runs.
#include <cstdint>

#include "ja_text.h"
#include "records/fx_param_info.h"

// One row of a command table: the editor's name and the parameter count.
struct cCmdTypeInfo {
  const char* szName;
  int32_t nParams;
};

inline constexpr int kCmdTypeCount = 40;
inline constexpr int kItemCmdTypeCount = 25;

// The character command set (cFlowCmd::m_nSet 0).
inline constexpr cCmdTypeInfo CmdTypeTable[kCmdTypeCount] = {
    {"", 0},
    {ja::CmdWait, 0},
    {ja::CmdStraightMove, 0},
    {ja::CmdGroundTurnMove, 0},
    {ja::CmdCircleMove, 0},
    {ja::CmdChargeMove, 0},
    {ja::CmdHomingMove, 0},
    {ja::CmdAvoidMove, 0},
    {ja::CmdCancelMove, 0},
    {ja::CmdChangeFacing, 1},
    {ja::CmdJump, 5},
    {ja::CmdShot, 0},
    {ja::CmdSword, 0},
    {ja::CmdSummonBlock, 0},
    {ja::CmdSummonChara, 0},
    {ja::CmdSummonItem, 0},
    {ja::CmdFlowControl, 4},
    {ja::CmdStageClear, 9},
    {ja::CmdGameWait, 1},
    {ja::CmdMessage, 18},
    {ja::CmdWarp, 0},
    {ja::CmdSetTarget, 16},
    {ja::CmdStatusOp, 18},
    {ja::CmdStatusOp2, 3},
    {ja::CmdVanish, 3},
    {ja::CmdGetItem, 2},
    {ja::CmdChangeGraphic, 3},
    {ja::CmdChangeAnimeSet, 1},
    {ja::CmdRunAnime, 1},
    {ja::CmdRunEffect, 8},
    {ja::CmdRunCharaEffect, 3},
    {ja::CmdRunScrEffect, 3},
    {ja::CmdShowPicture, 15},
    {ja::CmdScreenColor, 8},
    {ja::CmdChangeBackground, 2},
    {ja::CmdPlaySound, 1},
    {ja::CmdPlayBgm, 2},
    {ja::CmdRunCode, 0},
    {ja::CmdArrange, 5},
    {ja::CmdLoop, 2},
};

// The item command set: types 2-24 are character types 17-39.
inline constexpr int kItemToCharaType = 15;
inline constexpr cCmdTypeInfo ItemCmdTypeTable[kItemCmdTypeCount] = {
    {"", 0},
    {ja::CmdChangeFlows, 2},
    CmdTypeTable[17], CmdTypeTable[18], CmdTypeTable[19], CmdTypeTable[20], CmdTypeTable[21],
    CmdTypeTable[22], CmdTypeTable[23], CmdTypeTable[24], CmdTypeTable[25], CmdTypeTable[26],
    CmdTypeTable[27], CmdTypeTable[28], CmdTypeTable[29], CmdTypeTable[30], CmdTypeTable[31],
    CmdTypeTable[32], CmdTypeTable[33], CmdTypeTable[34], CmdTypeTable[35], CmdTypeTable[36],
    CmdTypeTable[37], CmdTypeTable[38], CmdTypeTable[39],
};

// Shot formation parameters, row = formation * 3 + parameter (formations 0-5).
inline constexpr cFxParamInfo ShotFormParamTable[18] = {
    {ja::ShotParamGap, 0, 40, 0}, {"", 0, 0, 0}, {"", 0, 0, 0},                                   // 直進A
    {ja::ShotParamGap, 0, 40, 0}, {"", 0, 0, 0}, {"", 0, 0, 0},                                   // 直進B
    {ja::ShotParamAngle, 0, 180, 30}, {"", 0, 0, 0}, {"", 0, 0, 0},                               // 拡散
    {ja::ShotParamGap, 0, 40, 0}, {ja::ShotParamRows, 1, 50, 1}, {ja::ShotParamRowGap, 0, 40, 0},  // 落雷
    {"", 0, 0, 0}, {"", 0, 0, 0}, {"", 0, 0, 0},                                                  // 爆発
    {ja::ShotParamDistance, 0, 40, 6}, {"", 0, 0, 0}, {"", 0, 0, 0},                              // 包囲
};

// Shot movement parameters, row = movement * 3 + parameter (movements 0-9).
inline constexpr cFxParamInfo ShotMoveParamTable[30] = {
    {"", 0, 0, 0}, {"", 0, 0, 0}, {"", 0, 0, 0},                                                       // 直進
    {ja::ShotParamCourse, 0, 40, 0}, {"", 0, 0, 0}, {"", 0, 0, 0},                                     // 主人公を狙う
    {ja::ShotParamCourse, 0, 40, 0}, {ja::ShotParamTeam, 0, 7, 0}, {"", 0, 0, 0},                      // 近いキャラを狙う
    {ja::ShotParamCourse, 0, 40, 0}, {"", 0, 0, 0}, {"", 0, 0, 0},                                     // ターゲットを狙う
    {ja::ShotParamHomingStart, 0, 40, 0}, {ja::ShotParamHomingEnd, 0, 999, 999}, {"", 0, 0, 0},        // 主人公へ誘導
    {ja::ShotParamHomingStart, 0, 40, 0}, {ja::ShotParamHomingEnd, 0, 999, 999}, {ja::ShotParamTeam, 0, 7, 0},
    {ja::ShotParamHomingStart, 0, 40, 0}, {ja::ShotParamHomingEnd, 0, 999, 999}, {"", 0, 0, 0},        // ターゲットへ誘導
    {ja::ShotParamHomingStart, 0, 40, 0}, {ja::ShotParamHomingEnd, 0, 999, 999}, {ja::ShotParamTeam, 0, 7, 0},
    {ja::ShotParamWaveMax, 0, 100, 4}, {ja::ShotParamWaveSpeed, 0, 100, 4}, {ja::ShotParamStartAngle, 0, 359, 0},  // ウェーブ
    {ja::ShotParamCourse, 0, 40, 0}, {"", 0, 0, 0}, {"", 0, 0, 0},                                     // 落下
};
