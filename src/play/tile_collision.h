#pragma once
// Tile collision: how bodies meet the map's blocks. Each check snaps the body
// out of a solid cell, sets its contact flags and raises its block triggers;
// it returns 2 when the object is killed (a deadly block, or a body flying in
// the mode that dies on blocks), else 0. A body flying through blocks is never
// tested.
class cChara;
class cHero;
class cStageObj;
class cMapBlock;
class cItemDef;

// Strongest cell on a vertical (x1 == x2) or horizontal (y1 == y2) edge of the
// body, sampled scale + 1 times; null for any other pair.
cMapBlock* FindStrongCellOnEdge(const cChara& c, int x1, int y1, int x2, int y2);
// The strongest cell under the bottom edge, ties nearest the centre.
cMapBlock* FindFloorCell(const cChara& c);
// Strongest of the four corner cells of a cell box.
cMapBlock* FindStrongCellInBox(int nLeft, int nTop, int nRight, int nBottom, int nTeam);

int CheckWallLeft(cChara& c);
int CheckWallRight(cChara& c);
int CheckWallsX(cChara& c);
int CheckWallsBothX(cChara& c);
int CheckCeiling(cChara& c);
int CheckFloor(cChara& c);
int CheckWallsY(cChara& c);
int CheckWallsBothY(cChara& c);
void ClampToViewX(cHero& h);
int ClampToViewY(cHero& h);
void StickToGround(cChara& c);
int ApplySpecialBlock(cHero& h);
int CheckItemBlock(cHero& h);
// How the item of an item block is given to the hero (1 stage cleared, 2 the
// hero died, else 0): the item code's GiveItemAtOnce. Without it an item
// block only runs its cooldown.
extern int (*gApplyBlockItem)(cHero& hero, const cItemDef& item);
// 1 when the body's corners touch a non-empty cell (or a solid character).
int IsBlockedAt(cChara& c);
