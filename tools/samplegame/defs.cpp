/*
 * Builds flow commands, conditions, flows, palette entries and stage parts as filled-in records.
 * Command builders start from Cmd, which sizes the parameter list and creates the movement or shot
 * part the type needs, then write their own values on top. Palette builders reset a record before
 * filling it, and the Place functions append copies of such entries to a stage. No state is kept
 * between calls; the stage functions change just the stage passed in.
 */
#include "defs.h"

#include "flow/move_fields.h"

namespace sample {

cFlowCmd Cmd(int type, std::initializer_list<int32_t> params, int set) {
  cFlowCmd c;
  c.m_nSet = static_cast<int8_t>(set);
  c.m_nType = static_cast<int8_t>(type);
  // Asked after the set and type are stored, because the count belongs to this command's type. A
  // negative count gives an empty list.
  int n = c.TableParamCount();
  c.m_vParam.assign(static_cast<size_t>(n < 0 ? 0 : n), 0);
  size_t i = 0;
  // Values beyond the type's count are dropped, and those the caller leaves out stay 0.
  for (int32_t p : params)
    if (i < c.m_vParam.size()) c.m_vParam[i++] = p;
  // Item types are turned back into character numbers so one test serves both sets: item type 5
  // becomes 20, kWarp, and gets a movement part. Item type 1 has no character twin and gives -1,
  // which matches nothing.
  const int ct = set == 0 ? type : (type >= 2 ? type + 15 : -1);
  if ((ct >= kStraight && ct <= kAvoid) || ct == kWarp) NewEdMove(c.m_pMove);
  if (ct >= kShot && ct <= kSummonItem) NewEdShot(c.m_pShot);
  // A default for builders that set no time; Picture and Tint keep it and carry `tenths` in their
  // parameters instead.
  c.m_nTime = 10;
  return c;
}

// The type must be one that gets a movement part in Cmd: kStraight to kAvoid, or kWarp.
cFlowCmd Move(int type, int dir, int speed, int tenths) {
  cFlowCmd c = Cmd(type);
  MoveDirCode(*c.m_pMove) = static_cast<int8_t>(dir);
  MoveSpeed(*c.m_pMove) = static_cast<int16_t>(speed);
  c.m_nTime = static_cast<int16_t>(tenths);
  return c;
}

cFlowCmd Shot(int graphic, int speed, int power, int moveType, int launches) {
  cFlowCmd c = Cmd(kShot);
  cEdShot& s = *c.m_pShot;
  ShotPerRow(s) = static_cast<int8_t>(launches);
  ShotGraphic(s) = static_cast<int16_t>(graphic);
  ShotSpeed(s) = static_cast<int16_t>(speed);
  ShotPower(s) = power;
  ShotMoveType(s) = static_cast<int8_t>(moveType);
  ShotRangeOn(s) = 1;
  ShotRange(s) = 24;
  c.m_nTime = 3;
  return c;
}

namespace {
// The character-set type of an item-set type that shares it.
int OfSet(int charaType, int set) { return set == 0 ? charaType : charaType - 15; }
}  // namespace

cFlowCmd Say(const std::string& text, int set) {
  // P5 keep inside the screen, P6 0 until confirmed, P8 stop the game, P14 box.
  cFlowCmd c = Cmd(OfSet(kMessage, set), {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0}, set);
  c.m_strText = text;
  c.m_nTime = 1;
  return c;
}

// The first parameter, 0 here and 1 in VarOp, tells the two uses of kStatusOp apart; each leaves
// the other's selector slots 0.
cFlowCmd Status(int object, int status, int op, int value, int set) {
  cFlowCmd c = Cmd(OfSet(kStatusOp, set), {0, 0, 0, object, status, op, 0, value}, set);
  c.m_nTime = 0;
  return c;
}

cFlowCmd VarOp(int kind, int index, int op, int value, int set) {
  cFlowCmd c = Cmd(OfSet(kStatusOp, set), {1, kind, index, 0, 0, op, 0, value}, set);
  c.m_nTime = 0;
  return c;
}

cFlowCmd Picture(int n, int tenths, int set) {
  // P6 above the map, P7 100 %, P8 2 for a time, P9 the time, P11 screen-fixed.
  return Cmd(OfSet(kShowPicture, set), {n, 0, 0, 0, 0, 0, 1, 100, 2, tenths, 0, 1, 0, 0, 0}, set);
}

cFlowCmd Effect(int n, int set) { return Cmd(OfSet(kRunEffect, set), {n, 1, 0, 0, 0, 0, 100, 0}, set); }

cFlowCmd Tint(int r, int g, int b, int percent, int tenths, int set) {
  return Cmd(OfSet(kScreenColor, set), {r, g, b, percent, 1, tenths, 0, 0}, set);
}

cCond Cond(int kind, int compare, int value, int index) {
  cCond c;
  c.Clear();
  c.m_nKind = static_cast<int8_t>(kind);
  c.m_nCompare = static_cast<int8_t>(compare);
  c.m_nValue = value;
  c.m_nIndex = static_cast<int8_t>(index);
  return c;
}

// The variable's number goes into m_nVar, not into the m_nIndex that Cond fills.
cCond StageVarIs(int index, int value) {
  cCond c = Cond(2, 0, value);
  c.m_nVar = static_cast<int16_t>(index);
  return c;
}

cFlowCmd Now(cFlowCmd c) {
  c.m_nTime = 0;
  return c;
}

cFlowCmd Together(cFlowCmd c) {
  c.m_bSimul = 1;
  return c;
}

cFlowCmd Code(const char* text, int set) {
  cFlowCmd c = Cmd(OfSet(kRunCode, set), {}, set);
  c.m_strText = text;
  c.m_nTime = 0;
  return c;
}

// Unlike Say, P6 is 2 with the duration in P7, and P8 is 0 so the game is not stopped.
cFlowCmd Note(const std::string& text, int tenths) {
  cFlowCmd c = Cmd(kMessage, {0, 0, 0, 0, 0, 1, 2, tenths, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  c.m_strText = text;
  c.m_nTime = 0;
  return c;
}

cFlow Flow(int trigger, std::initializer_list<cFlowCmd> cmds) {
  cFlow f;
  f.Clear();
  f.m_nKeyGap = 3;
  f.m_nTrigger = static_cast<int8_t>(trigger);
  f.m_vCmd.assign(cmds.begin(), cmds.end());
  return f;
}

// Each key must be below cKeyStep::kKeys, since it indexes the list directly; a key given twice
// changes nothing.
cKeyStep HeldKeys(std::initializer_list<int> keys) {
  cKeyStep k;
  k.Clear();
  k.m_vKey.assign(cKeyStep::kKeys, 0);
  for (int key : keys) k.m_vKey[static_cast<size_t>(key)] = 1;
  k.m_bAnyLength = 1;
  return k;
}

cFlow KeyFlow(std::initializer_list<int> keys, std::initializer_list<cFlowCmd> cmds, bool repeat) {
  cFlow f = Flow(0, cmds);
  f.m_vKeyStep = {HeldKeys(keys)};
  f.m_bKeyHold = repeat ? 1 : 0;
  return f;
}

cBlockDef Block(const char* name, int graphic, int hit, int special, int value) {
  cBlockDef b;
  b.Reset();
  b.m_strName = name;
  b.m_nGraphicNo = static_cast<int16_t>(graphic);
  b.m_nGraphicKind = 0;
  // Graphic 0 forces hit kind 0, whatever `hit` says.
  b.m_nHitKind = static_cast<uint8_t>(graphic ? hit : 0);
  b.m_nSpecial = static_cast<uint8_t>(special);
  b.m_nSpecialValue = value;
  return b;
}

cCharaDef Chara(const char* name, int graphic, int animeSet, int team, int hp, bool flying) {
  cCharaDef c;
  c.Reset();
  c.m_strName = name;
  c.m_nGraphicNo = static_cast<int16_t>(graphic);
  c.m_nGraphicKind = 1;
  c.m_nAnimeSet = static_cast<int16_t>(animeSet);
  c.m_nTeam = static_cast<uint8_t>(team);
  c.m_nMaxHP = hp;
  c.m_nFlight = flying ? 1 : 0;
  c.m_nBodyPower = 1;
  c.m_nScore = 100;
  return c;
}

cCharaDef Friendly(const char* name, int graphic) {
  cCharaDef c = Chara(name, graphic, 1, 3, 1, false);
  // These follow the Chara call because it sets body power 1 and score 100.
  c.m_nInvincible = 1;
  c.m_nBodyPower = 0;
  c.m_nScore = 0;
  return c;
}

cItemDef Item(const char* name, int graphic, int sound, std::initializer_list<cFlowCmd> cmds) {
  cItemDef i;
  i.Reset();
  i.m_strName = name;
  i.m_nGraphicNo = static_cast<int16_t>(graphic);
  i.m_nGraphicKind = 2;
  i.m_nSound = static_cast<int16_t>(sound);
  i.m_vCmd.assign(cmds.begin(), cmds.end());
  return i;
}

void PlaceBlock(cStageData& s, const cBlockDef& entry, int index, int x, int y) {
  s.m_vPlacedBlocks.push_back(Placed(entry, index, x, y));
}

void PlaceChara(cStageData& s, const cCharaDef& entry, int index, int x, int y) {
  // The drop is cleared on a copy, so the palette entry keeps its own.
  cCharaDef d = Placed(entry, index, x, y);
  d.m_nDropItem = -1;
  s.m_vPlacedCharas.push_back(d);
}

void PlaceItem(cStageData& s, const cItemDef& entry, int index, int x, int y) {
  s.m_vPlacedItems.push_back(Placed(entry, index, x, y));
}

// The map needs at least m_nHeight rows, so the stage's size must be set first. Characters beyond
// m_nWidth are ignored. As index 0 means nothing, entry 0 of a list is never placed.
void PlaceMap(cStageData& s, const std::vector<std::string>& map, const MapLegend& legend,
              const std::vector<cBlockDef>& blocks, const std::vector<cCharaDef>& charas,
              const std::vector<cItemDef>& items) {
  for (int y = 0; y < s.m_nHeight; ++y)
    for (int x = 0; x < s.m_nWidth; ++x) {
      const std::string& row = map[static_cast<size_t>(y)];
      const char ch = static_cast<size_t>(x) < row.size() ? row[static_cast<size_t>(x)] : ' ';
      if (int b = legend.block(ch)) PlaceBlock(s, blocks[static_cast<size_t>(b)], b, x, y);
      if (int c = legend.chara(ch)) PlaceChara(s, charas[static_cast<size_t>(c)], c, x, y);
      if (int i = legend.item ? legend.item(ch) : 0) PlaceItem(s, items[static_cast<size_t>(i)], i, x, y);
    }
}

void StageHeader(cStageData& s, const char* text, int width, int height, int bgm, int timeLimit, int hitLevel,
                 bool introBanner) {
  // Comes first, so that the defaults do not overwrite the values set below.
  s.SetDefaults();
  s.m_strText = text;
  s.m_nWidth = width;
  s.m_nHeight = height;
  // A cell is 32 pixels: 20 x 15 cells give 640 x 480.
  s.m_nViewExtraX = width * 32;
  s.m_nViewExtraY = height * 32;
  s.m_nBgm = bgm;
  s.m_bBgmLoop = 1;
  s.m_bTimeLimit = timeLimit > 0 ? 1 : 0;
  // Without a limit the flag is off, but 200 is still stored.
  s.m_nTimeLimit = timeLimit > 0 ? timeLimit : 200;
  s.m_bIntroBanner = introBanner ? 1 : 0;
  s.SetHitLevel(hitLevel);
  s.m_nHitLevel = hitLevel;
}

void PlainBackdrop(cStageData& s, const char* image) {
  // Layers past the second are dropped, so add further ones after this call.
  s.m_vBgLayers.resize(2);
  s.m_vBgLayers[0].m_bFill = 1;
  s.m_vBgLayers[0].m_nFillColor = 16;
  s.m_vBgLayers[1].m_bFill = 0;
  s.m_vBgLayers[1].m_strImage = image;
  s.m_vBgLayers[1].m_dRateX = 0.25;
  s.m_vBgLayers[1].m_dRateY = 0.1;
}

}  // namespace sample
