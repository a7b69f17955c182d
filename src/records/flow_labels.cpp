#include "records/flow_labels.h"

#include "ja_text.h"

// cCond kinds 0-7 (kind 0 has no label)
const char* const CondKindNames[9] = {"", ja::LblCondKind1, ja::LblCondKind2, ja::LblCondKind3, ja::LblCondKind4, ja::LblCondKind5, ja::LblCondKind6, ja::LblCondKind7, ""};
// join of condition lists
const char* const CondJoinNames[3] = {ja::LblCondJoin0, ja::LblCondJoin1, ""};
// reference object of the distance condition
const char* const DistanceRefNames[6] = {ja::LblHero, ja::LblTarget1, ja::LblTarget2, ja::LblTarget3, ja::LblTarget4, ""};
// the same, a second table
const char* const DistanceRefNames2[6] = {ja::LblHero, ja::LblTarget1, ja::LblTarget2, ja::LblTarget3, ja::LblTarget4, ""};
// range shapes of the distance condition
const char* const RangeShapeNames[8] = {ja::LblRangeShape0, ja::LblRangeShape1, ja::LblRangeShape2, ja::LblRangeShape3, ja::LblRangeShape4, ja::LblRangeShape5, ja::LblRangeShape6, ""};
// within / outside of the distance condition
const char* const WithinNames[3] = {ja::LblWithin0, ja::LblWithin1, ""};
// display of the distance condition's range
const char* const RangeShowNames[4] = {ja::LblHide, ja::LblShow, ja::LblRangeShow2, ""};
// states of condition kind 6
const char* const CharaStateNames[6] = {ja::LblFacingLeft, ja::LblFacingRight, ja::LblCharaState2, ja::LblCharaState3, ja::LblCharaState4, ""};
// subject of status conditions and operations
const char* const StatusSubjectNames[7] = {ja::LblSelf, ja::LblTarget1, ja::LblTarget2, ja::LblTarget3, ja::LblTarget4, ja::LblSystem, ""};
// the same, starting with the hero
const char* const StatusSubjectNames2[7] = {ja::LblHero, ja::LblTarget1, ja::LblTarget2, ja::LblTarget3, ja::LblTarget4, ja::LblSystem, ""};
// whose flows "フローの操作" addresses
const char* const FlowOwnerNames[6] = {ja::LblSelf, ja::LblTarget1, ja::LblTarget2, ja::LblTarget3, ja::LblTarget4, ""};
// the same, a second table
const char* const FlowOwnerNames2[6] = {ja::LblSelf, ja::LblTarget1, ja::LblTarget2, ja::LblTarget3, ja::LblTarget4, ""};
// left operand kind
const char* const LeftOperandNames[3] = {ja::LblStatus, ja::LblVar, ""};
// right operand kind
const char* const RightOperandNames[5] = {ja::LblRightOperand0, ja::LblRightOperand1, ja::LblStatus, ja::LblVar, ""};
// variable kind
const char* const VarKindNames[3] = {ja::LblCommonVar, ja::LblStageVar, ""};
// variable kind with character variables
const char* const VarKindNames3[4] = {ja::LblCommonVar, ja::LblStageVar, ja::LblCharaVar, ""};
// calculation mode of status operations
const char* const CalcModeNames[4] = {ja::LblCalcMode0, ja::LblCalcMode1, ja::LblCalcMode2, ""};
// flow triggers 0-22
const char* const TriggerNames[24] = {ja::LblTrigger0, ja::LblTrigger1, ja::LblTrigger2, ja::LblTrigger3, ja::LblTrigger4, ja::LblTrigger5, ja::LblTrigger6, ja::LblTrigger7, ja::LblTrigger8, ja::LblTrigger9, ja::LblTrigger10, ja::LblTrigger11, ja::LblTrigger12, ja::LblTrigger13, ja::LblTrigger14, ja::LblTrigger15, ja::LblTrigger16, ja::LblTrigger17, ja::LblTrigger18, ja::LblTrigger19, ja::LblTrigger20, ja::LblTrigger21, ja::LblTrigger22, ""};
// operations of "フローの操作"
const char* const FlowOpNames[7] = {ja::LblFlowOp0, ja::LblFlowOp1, ja::LblFlowOp2, ja::LblFlowOp3, ja::LblFlowOp4, ja::LblFlowOp5, ""};
// scopes of "フローの操作"
const char* const FlowScopeNames[4] = {ja::LblFlowScope0, ja::LblFlowScope1, ja::LblFlowScope2, ""};
// m_nKeyJoin of key steps
const char* const KeyJoinNames[4] = {ja::LblKeyJoin0, ja::LblKeyJoin1, ja::LblKeyJoin2, ""};
// key requirements of key steps
const char* const KeyStateNames[4] = {"--", ja::LblKeyState1, ja::LblKeyState2, ""};
// group letter of a flow
const char* const FlowGroupNames[28] = {"-", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", ""};
// group letter of an attack
const char* const AttackGroupNames[28] = {ja::LblAttackGroup0, "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", ""};
// a lower-case group letter
const char* const LowerGroupNames[28] = {"-", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", ""};
// next stage of "ステージクリア"
const char* const NextStageNames[5] = {ja::LblNextStage0, ja::LblNextStage1, ja::LblNextStage2, ja::LblNextStage3, ""};
// facing at the next stage
const char* const NextFacingNames[4] = {ja::LblFacingLeft, ja::LblFacingRight, ja::LblNextFacing2, ""};
// message position
const char* const MessagePosNames[10] = {ja::LblScreenCentre, ja::LblMessagePos1, ja::LblMessagePos2, ja::LblMessagePos3, ja::LblMessagePos4, ja::LblMessagePos5, ja::LblHeroCentre, ja::LblByScreenCoords, ja::LblByStageCoords, ""};
// display duration of messages
const char* const ShowTimeNames[4] = {ja::LblUntilKey, ja::LblUntilStageEnd, ja::LblByTime, ""};
// display duration of pictures
const char* const ShowTimeNames2[4] = {ja::LblUntilKey, ja::LblUntilStageEnd, ja::LblByTime, ""};
// what "ターゲットの設定" chooses
const char* const TargetChoiceNames[12] = {ja::LblHero, ja::LblSelf, ja::LblTargetChoice2, ja::LblTargetChoice3, ja::LblTargetChoice4, ja::LblTargetChoice5, ja::LblTargetChoice6, ja::LblTarget1, ja::LblTarget2, ja::LblTarget3, ja::LblTarget4, ""};
// search range of "ターゲットの設定"
const char* const TargetRangeNames[4] = {ja::LblTargetRange0, ja::LblWholeRange, ja::LblInScreen, ""};
// result when nothing is found
const char* const TargetMissNames[3] = {ja::LblTargetMiss0, ja::LblTargetMiss1, ""};
// what "消滅" removes
const char* const VanishWhatNames[7] = {ja::LblChara, ja::CmdShot, ja::LblVanishWhat2, ja::LblVanishWhat3, ja::LblVanishWhat4, ja::LblVanishWhat5, ""};
// range of "消滅"
const char* const VanishRangeNames[3] = {ja::LblInScreen, ja::LblWholeRange, ""};
// palette of "アイテムの取得"
const char* const PaletteNames[3] = {ja::LblCommonPalette, ja::LblStagePalette, ""};
// palette of m_nSummonPal
const char* const PaletteNames2[3] = {ja::LblCommonPalette, ja::LblStagePalette, ""};
// a one-entry palette list
const char* const CommonPaletteOnlyNames[2] = {ja::LblCommonPalette, ""};
// the same, a second table
const char* const CommonPaletteOnlyNames2[2] = {ja::LblCommonPalette, ""};
// effect position
const char* const EffectPosNames[6] = {ja::LblScreenCentre, ja::LblEffectPos1, ja::LblHeroCentre, ja::LblByScreenCoords, ja::LblByStageCoords, ""};
// playback direction of effects
const char* const PlayDirNames[4] = {ja::LblPlayDir0, ja::LblPlayDir1, ja::LblPlayDir2, ""};
// show, hide or toggle
const char* const ShowHideNames[4] = {ja::LblShowHide0, ja::LblShowHide1, ja::LblShowHide2, ""};
// m_nDestMode of "直線移動"
const char* const MoveDestNames[3] = {ja::LblMoveDest0, ja::LblByTargetCoords, ""};
// m_nDestMode of "ワープ"
const char* const WarpDestNames[7] = {ja::LblWarpDest0, ja::LblWarpDest1, ja::LblWarpDest2, ja::LblWarpDest3, ja::LblWarpDest4, ja::LblByTargetCoords, ""};
// m_nDirMode
const char* const DirModeNames[14] = {ja::LblRangeShape1, ja::LblRangeShape2, ja::LblDirMode2, ja::LblDirMode3, ja::LblRangeShape4, ja::LblRangeShape5, ja::LblDirMode6, ja::LblDirMode7, ja::LblDirMode8, ja::LblDirMode9, ja::LblDirMode10, ja::LblDirMode11, ja::LblDirMode12, ""};
// coordinate modes of movements
const char* const MoveCoordNames[5] = {ja::LblMoveCoord0, ja::LblRelative, ja::LblAbsolute, ja::LblScreenCoords, ""};
// m_nCoordMode of "ワープ"
const char* const WarpCoordNames[4] = {ja::LblRelative, ja::LblAbsolute, ja::LblScreenCoords, ""};
// target slots (m_nTargetSlot, m_nOtherSlot)
const char* const TargetSlotNames[5] = {ja::LblTarget1, ja::LblTarget2, ja::LblTarget3, ja::LblTarget4, ""};
// turning sense of "円移動"
const char* const TurnNames[5] = {ja::LblTurn0, ja::LblTurn1, ja::LblTurn2, ja::LblTurn3, ""};
// facing choice of "向き変更"
const char* const FacingChoiceNames[13] = {ja::LblFacingChoice0, ja::LblFacingChoice1, ja::LblFacingChoice2, ja::LblFacingChoice3, ja::LblFacingChoice4, ja::LblFacingChoice5, ja::LblFacingChoice6, ja::LblFacingChoice7, ja::LblFacingChoice8, ja::LblFacingChoice9, ja::LblFacingChoice10, ja::LblFacingChoice11, ""};
// m_nTimingMode
const char* const TimingNames[4] = {ja::LblTiming0, ja::LblTiming1, ja::LblTiming2, ""};
// a two-way timing choice
const char* const TimingNames2[3] = {ja::LblTimingNames20, ja::LblTimingNames21, ""};
// jump height control
const char* const JumpControlNames[4] = {ja::LblJumpControl0, ja::LblJumpControl1, ja::LblJumpControl2, ""};
// m_nDistUnit
const char* const DistUnitNames[3] = {ja::LblDistUnit0, ja::LblDistUnit1, ""};
// m_nFormation
const char* const FormationNames[7] = {ja::LblFormation0, ja::LblFormation1, ja::LblFormation2, ja::LblFormation3, ja::LblFormation4, ja::LblFormation5, ""};
// target choice of shots
const char* const ShotTargetNames[4] = {ja::LblTarget, ja::LblHero, ja::LblSelf, ""};
// m_nMoveType
const char* const MoveTypeNames[11] = {ja::LblMoveType0, ja::LblMoveType1, ja::LblMoveType2, ja::LblMoveType3, ja::LblMoveType4, ja::LblMoveType5, ja::LblMoveType6, ja::LblMoveType7, ja::LblMoveType8, ja::LblMoveType9, ""};
// block summon mode
const char* const BlockSummonNames[4] = {ja::LblBlockSummon0, ja::LblBlockSummon1, ja::LblBlockSummon2, ""};
// colour source of shots
const char* const ShotColorNames[4] = {ja::LblShotColor0, ja::LblShotColor1, ja::LblNextStage1, ""};
// player or computer control
const char* const ControlNames[3] = {ja::LblControl0, ja::LblControl1, ""};
// options of the flag "飛行"
const char* const FlightNames[5] = {"OFF", ja::LblFlight1, ja::LblFlight2, ja::LblFlight3, ""};
// options of the flag "無敵"
const char* const InvincibleNames[4] = {"OFF", ja::LblInvincible1, ja::LblInvincible2, ""};
// options of the flag "巨大化"
const char* const ScaleNames[11] = {ja::LblScale0, ja::LblScale1, ja::LblScale2, ja::LblScale3, ja::LblScale4, ja::LblScale5, ja::LblScale6, ja::LblScale7, ja::LblScale8, ja::LblScale9, ""};
// the same without "しない"
const char* const ScaleNames2[10] = {ja::LblScale1, ja::LblScale2, ja::LblScale3, ja::LblScale4, ja::LblScale5, ja::LblScale6, ja::LblScale7, ja::LblScale8, ja::LblScale9, ""};
// on/off options
const char* const FlagOnOffNames[3] = {"OFF", "ON", ""};
// the option "ON" alone
const char* const FlagOnNames[2] = {"ON", ""};
// a one-entry list
const char* const OneNames[2] = {"1", ""};
// view area shapes
const char* const ViewNames[6] = {ja::LblView0, ja::LblView1, ja::LblView2, ja::LblView3, ja::LblView4, ""};
// hit area used as a range
const char* const HitRangeNames[5] = {ja::LblHitRange0, ja::LblHitRange1, ja::LblHitRange2, ja::LblHitRange3, ""};
// activity area
const char* const ActAreaNames[5] = {ja::LblInScreen, ja::LblActArea1, ja::LblActArea2, ja::LblWholeRange, ""};
// activity rule
const char* const ActRuleNames[4] = {ja::LblActRule0, ja::LblActRule1, ja::LblActRule2, ""};
// character-effect kinds 1-16 (row i names kind i + 1)
const char* const CharaFxKindNames[17] = {
    ja::FxChara1,  ja::FxChara2,  ja::FxChara3,  ja::FxChara4,  ja::FxChara5,  ja::FxChara6,
    ja::FxChara7,  ja::FxChara8,  ja::FxChara9,  ja::FxChara10, ja::FxChara11, ja::FxChara12,
    ja::FxChara13, ja::FxChara14, ja::FxChara15, ja::FxChara16, ""};
// screen-effect kinds 1-13 (row i names kind i + 1); the kinds the two share
// carry the same words
const char* const ScrFxKindNames[14] = {
    ja::FxScr1,    ja::FxScr2,    ja::FxScr3,   ja::FxChara2,  ja::FxChara3,  ja::FxChara4, ja::FxChara5,
    ja::FxChara6,  ja::FxScr9,    ja::FxChara10, ja::FxChara11, ja::FxChara12, ja::FxChara15, ""};
// status indexes 0-14 of the status condition
const char* const StatusNames[16] = {ja::LblCharaVar, "HP", "SP", ja::LblStatus3, ja::LblStatus4, ja::LblStatus5, ja::LblStatus6, ja::LblStatus7, ja::LblStatus8, ja::LblStatus9, ja::LblStatus10, ja::LblStatus11, ja::LblStatus12, ja::LblStatus13, ja::LblStatus14, ""};
// system values 0-4
const char* const SystemValueNames[6] = {ja::LblSystemValue0, ja::LblSystemValue1, ja::LblSystemValue2, ja::LblSystemValue3, ja::LblSystemValue4, ""};
// labels of the status-flag rows
const char* const StatusFlagLabels[8] = {ja::CmdVanish, ja::LblStatusFlagLabels1, ja::LblStatusFlagLabels2, ja::LblStatusFlagLabels3, ja::LblStatusFlagLabels4, ja::LblStatusFlagLabels5, ja::LblStatusFlagLabels6, ""};

const cStatusFlagInfo StatusFlagTable[9] = {
    {StatusFlagLabels[0], 0, 0, FlagOnNames, 0},
    {StatusFlagLabels[1], 0, 1, FlagOnOffNames, 0},
    {StatusFlagLabels[2], 0, 1, FlagOnOffNames, 0},
    {StatusFlagLabels[3], 0, 3, FlightNames, 0},
    {StatusFlagLabels[4], 0, 2, InvincibleNames, 0},
    {StatusFlagLabels[5], 1, 10, ScaleNames, 1},
    {StatusFlagLabels[6], 0, 1, FlagOnOffNames, 0},
    {"", 0, 0, nullptr, 0},
    {"", 0, 0, nullptr, 0},
};
