/*
 * Describes the parameters of character and screen effects in two tables, one row per kind and
 * parameter, and loads and reverses the effect records. Both effect classes share the field list
 * of cFxDef but have their own Load and Reverse, because a kind number can mean different effects
 * in the two sets. Load reads the shared fields first and then, for older files, fills in a
 * default found in the tables by row number. The order of the rows is therefore part of the data.
 */
#include "records/fx_def.h"

#include <utility>

#include "ja_text.h"

namespace {
constexpr cFxParamInfo kNone{"", 0, 0, 0};
}  // namespace

// NONE5 fills all five rows of kind 0, so that kind k starts at row 5k with no offset to subtract.
#define NONE kNone
#define NONE5 kNone, kNone, kNone, kNone, kNone

// Each kind takes exactly five rows, padded with NONE: 17 kinds * 5 = 85. A row left out would
// still compile, but later kinds would move up by one and the last row would hold a null label.
const cFxParamInfo CharaFxParamTable[85] = {
    NONE5,
    // 1 burst
    {ja::FxTime, 1, 9999, 5}, {ja::FxStartPos, 0, 999, 0}, {ja::FxEndPos, 0, 999, 32}, NONE, NONE,
    // 2, 3 split
    {ja::FxTime, 1, 9999, 5}, {ja::FxStartPos, 0, 999, 0}, {ja::FxEndPos, 0, 999, 32}, {ja::FxSplitCount, 2, 16, 4}, NONE,
    {ja::FxTime, 1, 9999, 5}, {ja::FxStartPos, 0, 999, 0}, {ja::FxEndPos, 0, 999, 32}, {ja::FxSplitCount, 2, 16, 4}, NONE,
    // 4, 5 wave
    {ja::FxTime, 1, 9999, 5}, {ja::FxStartWidth, 0, 999, 0}, {ja::FxEndWidth, 0, 999, 32}, {ja::FxWaveCount, 2, 16, 2}, {ja::FxWaveRough, 1, 4, 2},
    {ja::FxTime, 1, 9999, 5}, {ja::FxStartWidth, 0, 999, 0}, {ja::FxEndWidth, 0, 999, 32}, {ja::FxWaveCount, 2, 16, 2}, {ja::FxWaveRough, 1, 4, 2},
    // 6 blink
    {ja::FxTime, 1, 9999, 10}, {ja::FxBlinkSpan, 1, 9999, 2}, NONE, NONE, NONE,
    // 7, 8 rotation
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartAngle, 0, 9999, 0}, {ja::FxEndAngle, 0, 9999, 1440}, NONE, NONE,
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartAngle, 0, 9999, 0}, {ja::FxEndAngle, 0, 9999, 1440}, NONE, NONE,
    // 9 turn
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartPos, 0, 9999, 0}, {ja::FxEndPos, 0, 9999, 256}, NONE, NONE,
    // 10 circle
    {ja::FxTime, 1, 9999, 5}, {ja::FxStartRadius, 0, 32, 32}, {ja::FxEndRadius, 0, 32, 0}, {ja::FxCircleRough, 1, 4, 2}, NONE,
    // 11 zoom
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartWidth, 0, 320, 32}, {ja::FxEndWidth, 0, 320, 64}, NONE, NONE,
    // 12 lens
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartDist, 0, 100, 100}, {ja::FxEndDist, 0, 100, 5}, {ja::FxShiftX, -16, 16, 0}, {ja::FxShiftY, -16, 16, 0},
    // 13 tint
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartBlend, 1, 4, 1}, {ja::FxEndBlend, 1, 4, 1}, {ja::FxColour, 16, 207, 16}, NONE,
    // 14 translucent
    {ja::FxTime, 1, 9999, 10}, {ja::FxBlinkSpan, 1, 9999, 9999}, NONE, NONE, NONE,
    // 15 mosaic
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartPower, 1, 16, 1}, {ja::FxEndPower, 1, 16, 8}, NONE, NONE,
    // 16 blur
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartPower, 1, 4, 1}, {ja::FxEndPower, 1, 4, 4}, NONE, NONE,
};

// Paired kinds differ in their limits here: positions of kind 4 run to 640, those of kind 5 to
// 480. In the character table such pairs have equal rows.
const cFxParamInfo ScrFxParamTable[70] = {
    NONE5,
    // 1 move
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartX, -640, 640, 0}, {ja::FxStartY, -480, 480, 0}, {ja::FxEndX, -640, 640, 640}, {ja::FxEndY, -480, 480, 0},
    // 2, 3 shake
    {ja::FxTime, 1, 9999, 10}, {ja::FxShakeWidth, 1, 640, 4}, {ja::FxShakeCount, 1, 9999, 4}, NONE, NONE,
    {ja::FxTime, 1, 9999, 10}, {ja::FxShakeWidth, 1, 480, 4}, {ja::FxShakeCount, 1, 9999, 4}, NONE, NONE,
    // 4, 5 split
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartPos, 0, 640, 0}, {ja::FxEndPos, 0, 640, 640}, {ja::FxSplitCount, 2, 240, 15}, NONE,
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartPos, 0, 480, 0}, {ja::FxEndPos, 0, 480, 480}, {ja::FxSplitCount, 2, 320, 20}, NONE,
    // 6, 7 wave
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartWidth, 0, 640, 0}, {ja::FxEndWidth, 0, 640, 640}, {ja::FxWaveCount, 2, 240, 4}, {ja::FxWaveRough, 1, 48, 8},
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartWidth, 0, 480, 0}, {ja::FxEndWidth, 0, 480, 480}, {ja::FxWaveCount, 2, 320, 4}, {ja::FxWaveRough, 1, 64, 10},
    // 8 blink
    {ja::FxTime, 1, 9999, 10}, {ja::FxBlinkSpan, 1, 9999, 10}, NONE, NONE, NONE,
    // 9 rotation
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartAngle, 0, 9999, 0}, {ja::FxEndAngle, 0, 9999, 1440}, NONE, NONE,
    // 10 circle
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartRadius, 0, 640, 640}, {ja::FxEndRadius, 0, 640, 0}, {ja::FxCircleRough, 1, 48, 8}, NONE,
    // 11 zoom
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartWidth, 0, 6400, 640}, {ja::FxEndWidth, 0, 6400, 1280}, NONE, NONE,
    // 12 lens
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartDist, 0, 1500, 1500}, {ja::FxEndDist, 0, 1500, 5}, {ja::FxShiftX, -320, 320, 0}, {ja::FxShiftY, -240, 240, 0},
    // 13 mosaic
    {ja::FxTime, 1, 9999, 10}, {ja::FxStartPower, 1, 240, 1}, {ja::FxEndPower, 1, 240, 60}, NONE, NONE,
};

#undef NONE
#undef NONE5

// The kind is set after Clear, so a new record starts as kind 1 whatever Clear leaves there.
cFxDef::cFxDef() {
  Clear();
  m_nKind = 1;
}

// The version is ignored: the same fields are registered for every file, and the Load overrides
// make up for what older files lack.
void cFxDef::RegisterFields(cFields& f, uint32_t) {
  f.String(m_strName);
  f.Field(m_nKind);
  f.Field(m_anParam, 5);
}

namespace {

// Files before 511 lacked the roughness of the wave and circle kinds; it takes
// the table's default for that kind and parameter.
void SetFromTable(cFxDef& d, const cFxParamInfo* table, int nParam) {
  // nParam counts from 1. For kind 4 and parameter 5 the row is 5 * 4 + 4 = 24, whose default is 2
  // in the character table. The kind is not checked here; the callers test it first.
  d.m_anParam[nParam - 1] = table[5 * d.m_nKind + nParam - 1].nDefault;
}

}  // namespace

bool cCharaFxDef::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  if (r.Older(511)) {
    // The kind is known only once LoadBase has read it, so this must follow it.
    if (m_nKind == 4 || m_nKind == 5) SetFromTable(*this, CharaFxParamTable, 5);
    if (m_nKind == 10) SetFromTable(*this, CharaFxParamTable, 4);
  }
  return true;
}

// Parameters 2 and 3 are the start and end values of the listed kinds, so 0 to 32 becomes 32 to 0;
// a second call restores them. Kinds 6 and 14 stay out because their parameter 2 is a blink span
// with no end value.
void cCharaFxDef::Reverse() {
  switch (m_nKind) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 8: case 9:
    case 10: case 11: case 12: case 13: case 15: case 16:
      std::swap(m_anParam[1], m_anParam[2]);
      break;
    default:
      break;
  }
}

bool cScrFxDef::Load(cReader& r) {
  if (!LoadBase(r)) return false;
  if (r.Older(511)) {
    // The wave kinds are 6 and 7 in this set; kind 7 gets 10 from row 39.
    if (m_nKind == 6 || m_nKind == 7) SetFromTable(*this, ScrFxParamTable, 5);
    if (m_nKind == 10) SetFromTable(*this, ScrFxParamTable, 4);
  }
  return true;
}

void cScrFxDef::Reverse() {
  switch (m_nKind) {
    case 1:  // start point with end point
      // Start and end are points here, so X and Y cross over separately: (0, 0) to (640, 0)
      // becomes (640, 0) to (0, 0).
      std::swap(m_anParam[1], m_anParam[3]);
      std::swap(m_anParam[2], m_anParam[4]);
      break;
    case 4: case 5: case 6: case 7: case 9: case 10: case 11: case 12: case 13:
      std::swap(m_anParam[1], m_anParam[2]);
      break;
    default:
      break;
  }
}
