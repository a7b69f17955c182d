#pragma once
// The editor's vocabulary of flows, conditions, commands and their parts: the
// names of enumeration values, each table ended by an empty string. Constant
// data the player never reads; kept so that every stored value has its name.
#include <cstdint>

extern const char* const CondKindNames[9];  // cCond kinds 0-7 (kind 0 has no label)
extern const char* const CondJoinNames[3];  // join of condition lists
extern const char* const DistanceRefNames[6];  // reference object of the distance condition
extern const char* const DistanceRefNames2[6];  // the same, a second table
extern const char* const RangeShapeNames[8];  // range shapes of the distance condition
extern const char* const WithinNames[3];  // within / outside of the distance condition
extern const char* const RangeShowNames[4];  // display of the distance condition's range
extern const char* const CharaStateNames[6];  // states of condition kind 6
extern const char* const StatusSubjectNames[7];  // subject of status conditions and operations
extern const char* const StatusSubjectNames2[7];  // the same, starting with the hero
extern const char* const FlowOwnerNames[6];  // whose flows "フローの操作" addresses
extern const char* const FlowOwnerNames2[6];  // the same, a second table
extern const char* const LeftOperandNames[3];  // left operand kind
extern const char* const RightOperandNames[5];  // right operand kind
extern const char* const VarKindNames[3];  // variable kind
extern const char* const VarKindNames3[4];  // variable kind with character variables
extern const char* const CalcModeNames[4];  // calculation mode of status operations
extern const char* const TriggerNames[24];  // flow triggers 0-22
extern const char* const FlowOpNames[7];  // operations of "フローの操作"
extern const char* const FlowScopeNames[4];  // scopes of "フローの操作"
extern const char* const KeyJoinNames[4];  // m_nKeyJoin of key steps
extern const char* const KeyStateNames[4];  // key requirements of key steps
extern const char* const FlowGroupNames[28];  // group letter of a flow
extern const char* const AttackGroupNames[28];  // group letter of an attack
extern const char* const LowerGroupNames[28];  // a lower-case group letter
extern const char* const NextStageNames[5];  // next stage of "ステージクリア"
extern const char* const NextFacingNames[4];  // facing at the next stage
extern const char* const MessagePosNames[10];  // message position
extern const char* const ShowTimeNames[4];  // display duration of messages
extern const char* const ShowTimeNames2[4];  // display duration of pictures
extern const char* const TargetChoiceNames[12];  // what "ターゲットの設定" chooses
extern const char* const TargetRangeNames[4];  // search range of "ターゲットの設定"
extern const char* const TargetMissNames[3];  // result when nothing is found
extern const char* const VanishWhatNames[7];  // what "消滅" removes
extern const char* const VanishRangeNames[3];  // range of "消滅"
extern const char* const PaletteNames[3];  // palette of "アイテムの取得"
extern const char* const PaletteNames2[3];  // palette of m_nSummonPal
extern const char* const CommonPaletteOnlyNames[2];  // a one-entry palette list
extern const char* const CommonPaletteOnlyNames2[2];  // the same, a second table
extern const char* const EffectPosNames[6];  // effect position
extern const char* const PlayDirNames[4];  // playback direction of effects
extern const char* const ShowHideNames[4];  // show, hide or toggle
extern const char* const MoveDestNames[3];  // m_nDestMode of "直線移動"
extern const char* const WarpDestNames[7];  // m_nDestMode of "ワープ"
extern const char* const DirModeNames[14];  // m_nDirMode
extern const char* const MoveCoordNames[5];  // coordinate modes of movements
extern const char* const WarpCoordNames[4];  // m_nCoordMode of "ワープ"
extern const char* const TargetSlotNames[5];  // target slots (m_nTargetSlot, m_nOtherSlot)
extern const char* const TurnNames[5];  // turning sense of "円移動"
extern const char* const FacingChoiceNames[13];  // facing choice of "向き変更"
extern const char* const TimingNames[4];  // m_nTimingMode
extern const char* const TimingNames2[3];  // a two-way timing choice
extern const char* const JumpControlNames[4];  // jump height control
extern const char* const DistUnitNames[3];  // m_nDistUnit
extern const char* const FormationNames[7];  // m_nFormation
extern const char* const ShotTargetNames[4];  // target choice of shots
extern const char* const MoveTypeNames[11];  // m_nMoveType
extern const char* const BlockSummonNames[4];  // block summon mode
extern const char* const ShotColorNames[4];  // colour source of shots
extern const char* const ControlNames[3];  // player or computer control
extern const char* const FlightNames[5];  // options of the flag "飛行"
extern const char* const InvincibleNames[4];  // options of the flag "無敵"
extern const char* const ScaleNames[11];  // options of the flag "巨大化"
extern const char* const ScaleNames2[10];  // the same without "しない"
extern const char* const FlagOnOffNames[3];  // on/off options
extern const char* const FlagOnNames[2];  // the option "ON" alone
extern const char* const OneNames[2];  // a one-entry list
extern const char* const ViewNames[6];  // view area shapes
extern const char* const HitRangeNames[5];  // hit area used as a range
extern const char* const ActAreaNames[5];  // activity area
extern const char* const ActRuleNames[4];  // activity rule
extern const char* const CharaFxKindNames[17];  // character-effect kinds 1-16 (row i names kind i + 1)
extern const char* const ScrFxKindNames[14];  // screen-effect kinds 1-13 (row i names kind i + 1)
extern const char* const StatusNames[16];  // status indexes 0-14 of the status condition
extern const char* const SystemValueNames[6];  // system values 0-4
extern const char* const StatusFlagLabels[8];  // labels of the status-flag rows

// One row of the status-flag table: a character flag that status operations
// set, its range, its option labels (a label table) and its default.
struct cStatusFlagInfo {
  const char* szLabel;
  int32_t nMin;
  int32_t nMax;
  const char* const* pOptions;  // a label table, or null
  int32_t nDefault;
};

// The seven status flags, then two empty rows.
extern const cStatusFlagInfo StatusFlagTable[9];
