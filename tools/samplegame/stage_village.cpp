// The third world, Millbrook, in two parts. The mill (w04-1) is a stage of
// moving platforms and switches: boards that ferry the hero over a pit, a
// button that raises a bridge, a lift up a wall and a lever that opens a
// gate. The village (w04-2) is a stage of messages and choices: a greeter, a
// shopkeeper who asks and acts on the answer, a juggler who shows every
// character effect, a weather stone that plays every screen effect, a
// notice board with a picture, a fireworks maker with a gift, and a hen and
// a swallow going about their day. Everything on the hero's way is fixed in time,
// so a recorded walk through both parts plays the same every time.
#include <string>
#include <vector>

#include "cast.h"
#include "defs.h"
#include "flow/move_fields.h"
#include "records/stage_data.h"
#include "sample.h"

namespace sample {

namespace {

// The stage palettes are the cast's, then the stage's own entries.
enum VillageBlock { vBridge = bBlockCount, vBlockCount };
enum VillageChara {
  vBoard = cCharaCount, vLift, vButton, vLever, vGate, vMiller,  // the mill
  vGreeter, vShopkeeper, vJuggler, vStone, vBoard2, vHen, vSwallow, vFireworks,  // the village
  vCharaCount
};
enum VillageItem { vTonic = iItemCount, vItemCount };

// Block sheet pictures drawn for Millbrook (images.cpp).
constexpr int kGfxButton = 21, kGfxButtonDown = 22, kGfxLeverOff = 23, kGfxLeverOn = 24, kGfxBoard = 25;
constexpr int kBoardTeam = 4, kGateTeam = 5;
constexpr int kSoundCoin = 1, kSoundHeal = 2, kSoundChime = 6, kSoundDoor = 7;
constexpr int kPictureSign = 1;

// A part of the scenery that moves: a block-like character of the block
// sheet that flies, cannot be hurt and acts wherever the camera is, so its
// rhythm does not depend on where the hero walks.
cCharaDef Machine(const char* name, int graphic, int team) {
  cCharaDef c = Chara(name, graphic, 0, team, 1, true);
  c.m_nGraphicKind = 0;
  c.m_bBlockChara = 1;
  c.m_nInvincible = 2;
  c.m_nBodyPower = 0;
  c.m_nScore = 0;
  c.m_nActArea = 1;
  return c;
}

// There and back: `cells` blocks one way in `tenths`, a rest, then back.
cFlow Shuttle(int there, int back, int speed, int tenths, int rest) {
  cFlowCmd pause = Cmd(kWait);
  pause.m_nTime = static_cast<int16_t>(rest);
  return Flow(0, {Move(kStraight, there, speed, tenths), pause, Move(kStraight, back, speed, tenths), pause});
}

// Talks when UP is pressed next to it (within three half blocks).
cFlow OnUp(std::initializer_list<cFlowCmd> cmds) {
  cFlow f = KeyFlow({3}, cmds, false);
  f.m_vCond = {Cond(7, 0, 3)};
  return f;
}

// Millbrook's people speak into one window: a word kept under this
// message ID takes the place of the one before, so two never overlap.
constexpr int kVillageWord = 1;

cFlowCmd Kept(cFlowCmd c) {
  c.m_vParam[12] = 1;
  c.m_vParam[13] = kVillageWord;
  return c;
}

// A word for a time, in the shared window high on the screen: the banners
// of the stage's start and clear, the game over and the ranking are drawn in
// its middle.
cFlowCmd Word(const std::string& text, int tenths) {
  cFlowCmd c = Note(text, tenths);
  c.m_vParam[4] = -144;  // centred 96 pixels from the top
  return Kept(c);
}

// A message above the speaker that holds the game until it is confirmed.
cFlowCmd Ask(const std::string& text) {
  cFlowCmd c = Say(text);
  c.m_vParam[0] = 1;  // above the running character
  c.m_nTime = 0;
  return Kept(c);
}

cFlowCmd Pause(int tenths) {
  cFlowCmd c = Cmd(kWait);
  c.m_nTime = static_cast<int16_t>(tenths);
  return c;
}

// ---- The mill ----

cCharaDef Board() {
  cCharaDef c = Machine("Board", kGfxBoard, kBoardTeam);
  // Six blocks right in two seconds, a rest, and back.
  c.m_vFlow = {Shuttle(kDirRight, kDirLeft, 16, 20, 8)};
  return c;
}

cCharaDef Lift() {
  cCharaDef c = Machine("Lift", kGfxBoard, kBoardTeam);
  // Six blocks up in two seconds, a rest at the top, down again.
  c.m_vFlow = {Shuttle(kDirUp, kDirDown, 16, 20, 15)};
  return c;
}

// Pressed when the hero stands on it: stage variable S1 raises the bridge.
cCharaDef Button() {
  cCharaDef c = Machine("Button", kGfxButton, kBoardTeam);
  c.m_vFlow = {Flow(16, {Together(Code("S1 = 1")), Now(Cmd(kChangeGraphic, {0, kGfxButtonDown, 0})),
                         Now(Cmd(kPlaySound, {kSoundDoor})), Word("Click! A bridge rises.", 20)})};
  c.m_vFlow[0].m_vCond = {StageVarIs(1, 0)};
  return c;
}

// Pulled by a touch: S2 opens the gate.
cCharaDef Lever() {
  cCharaDef c = Friendly("Lever", kGfxLeverOff);
  c.m_nGraphicKind = 0;
  c.m_vFlow = {Flow(4, {Together(Code("S2 = 1")), Now(Cmd(kChangeGraphic, {0, kGfxLeverOn, 0})),
                        Now(Cmd(kPlaySound, {kSoundDoor})), Word("The gate grinds open.", 20)})};
  c.m_vFlow[0].m_vCond = {StageVarIs(2, 0)};
  return c;
}

// One panel of the gate; the panels go together once S2 is 1.
cCharaDef Gate() {
  cCharaDef c = Machine("Gate", 16, kGateTeam);
  c.m_vFlow = {Flow(0, {Now(Cmd(kVanish, {0, kGateTeam, 1}))})};
  c.m_vFlow[0].m_vCond = {StageVarIs(2, 1)};
  return c;
}

// Tells what to do, once, as the hero comes near; the game goes on.
cCharaDef Miller() {
  cCharaDef c = Friendly("Miller", 9);
  c.m_vFlow = {Flow(0, {Together(Code("S5 = 1")),
                        Word("The mill! Ride the boards,\nstand on the button, take the lift\nand pull the lever.", 40)})};
  c.m_vFlow[0].m_vCond = {StageVarIs(5, 0), Cond(7, 0, 4)};
  return c;
}

// ---- The village ----

// Greets the hero once as he comes near.
cCharaDef Greeter() {
  cCharaDef c = Friendly("Greeter", 9);
  c.m_vFlow = {Flow(0, {Together(Code("S5 = 1")),
                        Word("Welcome to Millbrook, traveller!\nPress UP to talk to people.", 40)})};
  c.m_vFlow[0].m_vCond = {StageVarIs(5, 0), Cond(7, 0, 4)};
  return c;
}

// A question above the speaker that stays while the game goes on, until a
// word under the same message ID takes its place or it is closed.
cFlowCmd Offer(const std::string& text) {
  cFlowCmd c = Ask(text);
  c.m_vParam[6] = 1;  // shown until the stage ends, or replaced
  c.m_vParam[8] = 0;  // the game is not held: the answer keys reach the flows
  return c;
}

// Closes the window kept under the village's message ID.
cFlowCmd CloseWord() {
  cFlowCmd c = Kept(Now(Cmd(kMessage)));
  c.m_vParam[15] = 1;
  return c;
}

// A flow that starts on every frame on which `key` is up.
cFlow WhileUp(int key, std::initializer_list<cFlowCmd> cmds) {
  cFlow f = KeyFlow({}, cmds, true);
  f.m_vKeyStep[0].m_vKey[static_cast<size_t>(key)] = 2;  // released
  return f;
}

// Asks whether the hero buys a tonic, and acts on the answer: UP buys when
// the score (the HUD's second counter, this stage's points) pays for it,
// DOWN declines. The question does not hold the game, so the answer keys
// reach the flows; walking away takes it back. S2: 0 idle, 3 asked while UP
// is still down from the asking, 1 waiting for the answer, 2 answered.
cCharaDef Shopkeeper() {
  constexpr int kUp = 3, kDown = 4;
  cCharaDef c = Friendly("Shopkeeper", 9);
  cFlow ask = OnUp({Together(Code("S2 = 3")),
                    Offer("A tonic for 30 points?\n(the second counter up top)\nUP: yes, please\nDOWN: no, thanks")});
  ask.m_vCond.push_back(StageVarIs(2, 0));
  // The UP that asked is let go before an UP can answer.
  cFlow ready = WhileUp(kUp, {Code("S2 = 1")});
  ready.m_vCond = {StageVarIs(2, 3)};
  cFlow buy = KeyFlow({kUp}, {Together(Code("S2 = 2")), Now(Status(kSystem, kSysScore, 2, 30)),
                              Now(Cmd(kGetItem, {1, vTonic})), Word("Thank you! Drink it in good health.", 20),
                              Pause(20), Code("S2 = 0")});
  cCond rich = Cond(4, 2, 30);
  rich.m_nSubject = kSystem;  // the score of the system values
  rich.m_nIndex = kSysScore;
  buy.m_vCond = {StageVarIs(2, 1), rich};
  cFlow poor = KeyFlow({kUp}, {Together(Code("S2 = 2")),
                               Word("You need 30 points in this stage\n(the second counter up top).\n"
                                    "The coins here are worth 10.",
                                    20),
                               Pause(20), Code("S2 = 0")});
  cCond short_ = rich;
  short_.m_nCompare = 5;  // below 30
  poor.m_vCond = {StageVarIs(2, 1), short_};
  cFlow no = KeyFlow({kDown}, {Together(Code("S2 = 2")), Word("Come again!", 20), Pause(20), Code("S2 = 0")});
  no.m_vCond = {StageVarIs(2, 1)};
  cFlow away = Flow(0, {CloseWord(), Code("S2 = 0")});
  cCond far = Cond(7, 1, 5);  // the hero not within 5 half blocks
  away.m_vCond = {StageVarIs(2, 1), far};
  c.m_vFlow = {ask, ready, buy, poor, no, away};
  return c;
}

// What the juggler says as he shows each character effect, and what the
// weather stone rumbles as each screen effect sweeps the square.
const char* const kJugglerSays[17] = {"",
                                      "Hup! I burst like a firework!",
                                      "Now I split down the middle!",
                                      "And split from top to toe!",
                                      "I ripple like a flag!",
                                      "I ripple like rain!",
                                      "Now you see me...",
                                      "Round and round I go!",
                                      "And round again!",
                                      "A turn for the crowd!",
                                      "Round in a circle!",
                                      "Look how big I get!",
                                      "Through a looking glass!",
                                      "I go all dusky!",
                                      "I fade away...",
                                      "I break into little tiles!",
                                      "Too quick to see!"};
const char* const kStoneSays[14] = {"",
                                    "Rumble... the ground slides!",
                                    "The earth shakes!",
                                    "Now it quakes up and down!",
                                    "Shutters of sunlight!",
                                    "Curtains of rain!",
                                    "A heat haze rolls in.",
                                    "The rain runs down.",
                                    "Lightning!",
                                    "A whirlwind!",
                                    "Night falls on the square...",
                                    "A gust blows you close!",
                                    "A raindrop on your eye!",
                                    "Hail breaks the sky!"};

// Shows every character effect on himself, each with a word, when asked.
cCharaDef Juggler() {
  cCharaDef c = Friendly("Juggler", 9);
  c.m_nActArea = 1;
  cFlow show = OnUp({Together(Code("S3 = 1"))});
  for (int k = 1; k <= 16; ++k) {
    show.m_vCmd.push_back(Together(Word(kJugglerSays[k], 12)));
    show.m_vCmd.push_back(Cmd(kRunCharaEffect, {k}));
    show.m_vCmd.back().m_nTime = 15;
  }
  // The bow: a spin of his arms, sparkles, a hop, and he turns to the crowd.
  cFlowCmd hop = Cmd(kJump, {0, 40, 3, 30, 2});
  for (cFlowCmd& cmd : std::vector<cFlowCmd>{Cmd(kRunAnime, {1}), Effect(2), hop, Cmd(kFacing, {1}), Cmd(kFacing, {1})})
    show.m_vCmd.push_back(cmd);
  show.m_vCmd.push_back(Code("S3 = 0"));
  show.m_vCond.push_back(StageVarIs(3, 0));
  c.m_vFlow = {show};
  return c;
}

// Plays every screen effect, one every two seconds, each with a word.
cCharaDef Stone() {
  cCharaDef c = Friendly("Weather stone", 9);
  c.m_nActArea = 1;
  cFlow show = OnUp({Together(Code("S4 = 1"))});
  for (int k = 1; k <= 13; ++k) {
    show.m_vCmd.push_back(Together(Word(kStoneSays[k], 15)));
    show.m_vCmd.push_back(Cmd(kRunScrEffect, {k}));
    show.m_vCmd.back().m_nTime = 20;
  }
  // The weather clears: a warm light, the far hills hidden and shown again,
  // and a moment of calm.
  for (cFlowCmd& cmd : std::vector<cFlowCmd>{Tint(255, 220, 160, 40, 20), Cmd(kChangeBackground, {2, 2}), Pause(5),
                                             Cmd(kChangeBackground, {2, 2}), Now(Cmd(kGameWait, {5}))})
    show.m_vCmd.push_back(cmd);
  show.m_vCmd.push_back(Code("S4 = 0"));
  show.m_vCond.push_back(StageVarIs(4, 0));
  c.m_vFlow = {show};
  return c;
}

// The notice board shows its poster until the confirm key: the game waits
// while it is read, so it is never left over the clear's banner.
cCharaDef NoticeBoard() {
  cCharaDef c = Friendly("Notice board", 9);
  cFlowCmd poster = Picture(kPictureSign, 30);
  poster.m_vParam[8] = 0;   // until confirmed
  poster.m_vParam[10] = 1;  // the game waits
  c.m_vFlow = {OnUp({poster})};
  return c;
}

// Walks to and fro on the upper boards.
cCharaDef Hen() {
  cCharaDef c = Friendly("Hen", 5);
  c.m_nAnimeSet = 1;
  c.m_vFlow = {Shuttle(kDirRight, kDirLeft, 8, 15, 10)};
  return c;
}

// Circles over the square.
cCharaDef Swallow() {
  cCharaDef c = Friendly("Swallow", 5);
  c.m_nFlight = 1;
  c.m_nAnimeSet = 2;
  c.m_nActArea = 1;
  cFlowCmd circle = Move(kCircle, 2, 20, 40);
  MoveTimingMode(*circle.m_pMove) = 0;
  CircleRadius(*circle.m_pMove) = 2;
  CircleStartAngle(*circle.m_pMove) = 0;
  CircleEndAngle(*circle.m_pMove) = 360;
  c.m_vFlow = {Flow(0, {circle})};
  return c;
}

// Asked with UP: a swing of his torch, a spark, and a coin for the hero, once.
cCharaDef Fireworks() {
  cCharaDef c = Friendly("Fireworks maker", 9);
  cFlowCmd torch = Cmd(kSword);
  SwordType(*torch.m_pShot) = 1;
  ShotPower(*torch.m_pShot) = 0;
  torch.m_nTime = 3;
  cFlowCmd gift = Cmd(kSummonItem);
  SummonPalette(*gift.m_pShot) = 0;
  SummonIndex(*gift.m_pShot) = iCoin;
  cFlow show = OnUp({Together(Code("S6 = 1")), Word("A coin for the road!", 15), torch, Effect(1), gift});
  show.m_vCond.push_back(StageVarIs(6, 0));
  c.m_vFlow = {show};
  return c;
}

cItemDef Tonic() {
  return Item("Tonic", 6, 0, {Status(0, kStHP, 1, 5, 1), Cmd(ItemType(kRunCharaEffect), {13}, 1), Effect(2, 1),
                              Cmd(ItemType(kPlaySound), {kSoundHeal}, 1)});
}

// ---- Writing ----

std::vector<cBlockDef> Blocks() {
  std::vector<cBlockDef> v = CastBlocks();
  v.resize(vBlockCount);
  v[vBridge] = Block("Bridge", 14, 1);
  v[vBridge].m_vCond = {StageVarIs(1, 1)};  // there once the button is down
  return v;
}

std::vector<cCharaDef> Charas() {
  std::vector<cCharaDef> v = CastCharas();
  v.resize(vCharaCount);
  v[vBoard] = Board();
  v[vLift] = Lift();
  v[vButton] = Button();
  v[vLever] = Lever();
  v[vGate] = Gate();
  v[vMiller] = Miller();
  v[vGreeter] = Greeter();
  v[vShopkeeper] = Shopkeeper();
  v[vJuggler] = Juggler();
  v[vStone] = Stone();
  v[vBoard2] = NoticeBoard();
  v[vHen] = Hen();
  v[vSwallow] = Swallow();
  v[vFireworks] = Fireworks();
  return v;
}

std::vector<cItemDef> Items() {
  std::vector<cItemDef> v = CastItems();
  v.resize(vItemCount);
  v[vTonic] = Tonic();
  return v;
}

int BlockOf(char ch) {
  switch (ch) {
    case '#': return bGrass;
    case '=': return bEarth;
    case 'b': return bBrick;
    case 'w': return bWood;
    case 'j': return bSpring;
    case '~': return bWater;
    case '%': return vBridge;
    default: return bNone;
  }
}

int CharaOf(char ch) {
  switch (ch) {
    case 'P': return cHero;
    case 'M': return vBoard;
    case 'L': return vLift;
    case 'X': return vButton;
    case 'Q': return vLever;
    case 'D': return vGate;
    case 'A': return vMiller;
    case 'J': return vGreeter;
    case 'K': return vShopkeeper;
    case 'E': return vJuggler;
    case 'R': return vStone;
    case 'B': return vBoard2;
    case 'H': return vHen;
    case 'Y': return vSwallow;
    case 'F': return vFireworks;
    default: return cNone;
  }
}

int ItemOf(char ch) {
  if (ch == '1') return iCoin;
  if (ch == '2') return iHeart;
  if (ch == 'N') return iGoal;       // on to the village
  if (ch == 'G') return iGoalWorld;  // the world is cleared
  return iNone;
}


void WriteMillbrook(const char* file, const char* text, int back, const std::vector<std::string>& map) {
  const std::vector<cBlockDef> blocks = Blocks();
  const std::vector<cCharaDef> charas = Charas();
  const std::vector<cItemDef> items = Items();

  cStageData s;
  StageHeader(s, text, static_cast<int>(map[0].size()), static_cast<int>(map.size()), 5, 0, 12);
  s.m_vPalBlocks.assign(blocks.begin(), blocks.end());
  s.m_vPalCharas.assign(charas.begin(), charas.end());
  s.m_vPalItems.assign(items.begin(), items.end());
  InheritCommon(s.m_vPalBlocks, bBlockCount);
  InheritCommon(s.m_vPalCharas, cCharaCount);
  InheritCommon(s.m_vPalItems, iItemCount);
  PlainBackdrop(s, kBackImages[back]);
  // Characters far from the screen stay: the machines on the far side of
  // the mill must be there when the hero arrives. Only a fall removes one.
  s.m_vArea[0].Set(0, 0, 0, 1, 0, 0, 0, 2);
  s.m_vArea[1].Set(0, 0, 0, 1, 0, 0, 0, 2);
  s.m_vArea[2].Set(0, 0, 0, 1, 0, 0, 0, 2);
  s.m_vNames.resize(kStageNames);
  s.m_vNames[0].m_strName = "Hero";
  s.m_vNames[1].m_strName = "Coins";

  PlaceMap(s, map, {BlockOf, CharaOf, ItemOf}, blocks, charas, items);
  const std::string path = std::string("data\\stg4\\") + file;
  if (!s.SaveToFile(path.c_str())) Fail(path);
}

}  // namespace

void WriteVillageStages() {
  // The boards start flush with the left bank and stop two blocks short of
  // the right one; a fall lands on the floor of the pit, and the spring there
  // throws the hero back up. The lift shuttles in the shaft by the tower
  // between a block above the hero's head, when he stands at the shaft's
  // foot, and two above the tower: it never comes down where he can stand,
  // and he jumps onto it from the stones.
  WriteMillbrook("w04-1.stg4_816", "Millbrook: the mill.", 0,
                 {
                     "                                                  ",
                     "                                            D     ",
                     "                                            D     ",
                     "                                            D     ",
                     "                                            D     ",
                     "                                        Q   D  N  ",
                     "                                     bbbbbbbbbbbbb",
                     "                                     bbbbbbbbbbbbb",
                     "            1 1 1                    bbbbbbbbbbbbb",
                     "                                     bbbbbbbbbbbbb",
                     "                           1 1 1    Lbbbbbbbbbbbbb",
                     " P  A                  X             bbbbbbbbbbbbb",
                     "##########MMM        ######%%%%%#####bbbbbbbbbbbbb",
                     "==========         j ======    j=====bbbbbbbbbbbbb",
                     "==================================================",
                 });
  // In the village, the three coins stand in a column before the shop, the
  // lowest just over the hero's head and the highest within his jump
  // (about 104 pixels): one jump as he walks past takes all three, and
  // their 30 points buy the tonic.
  WriteMillbrook("w04-2.stg4_816", "Millbrook: the village.", 0,
                 {
                     "                                            ",
                     "                                            ",
                     "                                            ",
                     "                                            ",
                     "                                            ",
                     "                                            ",
                     "                    Y                       ",
                     "                                            ",
                     "        1                  H1 1 1           ",
                     "        1                  wwwwwww          ",
                     "        1                                   ",
                     " P   J     K     E     R     B    F 2     G ",
                     "############################################",
                     "============================================",
                     "============================================",
                 });
}

}  // namespace sample
