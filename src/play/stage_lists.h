#pragma once
// The object lists of the stage in play. The lists are node-stable: team
// lists, links and flow states hold the addresses of their elements. Erase
// through the returned iterator and never cache end(): an element appended
// during a pass is reached in that same pass.
#include "play/hero.h"
#include "play/item_obj.h"
#include "play/map_block.h"
#include "play/stage_chara.h"
#include "records/containers.h"

extern cList<cHero> Players;        // element 0 is the hero
extern cList<cStageChara> Charas;   // the stage characters
extern cList<cItemObj> Items;       // items on the stage
