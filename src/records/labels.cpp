#include "records/labels.h"

// the same, a second copy
const char* const OnOffNames2[3] = {"OFF", "ON", ""};
// which palette: 0 stage, 1 common
const char* const PaletteChoiceNames[3] = {ja::LblStagePalette, ja::LblCommonPalette, ""};
// inheritance source of a palette entry
const char* const InheritNames[4] = {ja::LblNoInherit, ja::LblCommonPalette, ja::LblStagePalette, ""};
// the same where only the common palette is offered
const char* const InheritNamesCommon[3] = {ja::LblNoInherit, ja::LblCommonPalette, ""};
// the same where only the stage palette is offered
const char* const InheritNamesStage[3] = {ja::LblNoInherit, ja::LblStagePalette, ""};
// the same where no palette is offered
const char* const InheritNamesNone[2] = {ja::LblNoInherit, ""};
// picture source of a graphic
const char* const SheetNames[6] = {ja::LblSheet0, ja::LblChara, ja::LblSheet2, ja::CmdShot, ja::LblSheet4, ""};
// a second copy
const char* const SheetNames2[6] = {ja::LblSheet0, ja::LblChara, ja::LblSheet2, ja::CmdShot, ja::LblSheet4, ""};
// display mode (m_nBadgeShow of a block)
const char* const ShowModeNames[4] = {ja::LblHide, ja::LblShow, ja::LblShowMode2, ""};
// m_nHitKind of a block
const char* const HitModeNames[4] = {ja::LblHitMode0, ja::LblHitMode1, ja::LblHitMode2, ""};
// m_nPassTeam of a block: row i names the value i - 1
const char* const TeamNames[10] = {ja::LblNone, "0", "1", "2", "3", "4", "5", "6", "7", ""};
// m_nSpecial of a block
const char* const BlockActionNames[7] = {ja::LblNone, ja::LblBlockAction1, ja::LblBlockAction2, ja::LblBlockAction3, ja::LblBlockAction4, ja::LblBlockAction5, ""};
// palette reference kind
const char* const PaletteRefNames[4] = {ja::LblNone, ja::LblCommonPalette, ja::LblStagePalette, ""};
// the same where only the common palette is offered
const char* const PaletteRefNamesCommon[3] = {ja::LblNone, ja::LblCommonPalette, ""};
// m_nColorMode of the system data
const char* const ColorModeNames[3] = {ja::LblColorMode0, ja::LblColorMode1, ""};
// m_nAutoDepthDD
const char* const DepthNamesDD[4] = {ja::LblDepthNamesDD0, ja::LblDepthNamesDD1, ja::LblDepthNamesDD2, ""};
// m_nAutoDepthD3D
const char* const DepthNamesD3D[3] = {ja::LblDepthNamesDD0, ja::LblDepthNamesDD1, ""};
// the eight character variables
const char* const CharaVarNames[9] = {ja::LblCharaVar0, ja::LblCharaVar1, ja::LblCharaVar2, ja::LblCharaVar3, ja::LblCharaVar4, ja::LblCharaVar5, ja::LblCharaVar6, ja::LblCharaVar7, ""};
// value operators 0-6
const char* const OperatorNames[8] = {ja::LblOperator0, ja::LblOperator1, ja::LblOperator2, ja::LblOperator3, ja::LblOperator4, ja::LblOperator5, ja::LblOperator6, ""};
// compare kinds 0-7
const char* const CompareNames[9] = {ja::LblCompare0, ja::LblCompare1, ja::LblCompare2, ja::LblCompare3, ja::LblCompare4, ja::LblCompare5, ja::LblCompare6, ja::LblCompare7, ""};
// 0 must hold, 1 must not hold
const char* const IfNames[3] = {ja::LblIf0, ja::LblIf1, ""};
// m_nEntryKind of a world-map entry: 0 world, 1 road, 2 wall
const char* const WorldEntryKindNames[4] = {ja::LblWorldKind0, ja::LblWorldKind1, ja::LblWorldKind2, ""};
// m_nClearAction of a world-map entry: 0 nothing, 1 next lap, 2 title
const char* const WorldClearActionNames[4] = {ja::LblWorldClear0, ja::LblWorldClear1, ja::LblWorldClear2, ""};
// m_nPos of a sword frame: 0 in front, 1 behind, 2 above, 3 below
const char* const SwordPosNames[5] = {ja::LblRangeShape1, ja::LblRangeShape2, ja::LblDirMode6, ja::LblDirMode7, ""};
// a colour choice
const char* const ColourNames[11] = {ja::LblNone, ja::LblColour1, ja::LblColour2, ja::LblColour3, ja::LblColour4, ja::LblColour5, ja::LblColour6, ja::LblColour7, ja::LblColour8, ja::LblColour9, ""};
