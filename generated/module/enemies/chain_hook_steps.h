#pragma once
// The steps of the chain-hook enemy's frame that its update runs after the
// tint, the death sequence and the debris: the body with its segments, the
// screen bounds, the body points, gun mounts, core shield and cover
// (chain_hook_body.cpp), and the hook with its chain (chain_hook_hook.cpp).

#include <cstdint>

#include "generated/module/enemies/chain_hook_enemy.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The scroll of the field the body rides on (the debris tag names it),
// none while the module is paused.
inline int32_t ChainHookFieldScroll(const GuestContext& c, const ChainHookEnemyWork& w) {
  if (ModulePaused(c)) return 0;
  return GameBlock::Current(c).layer_step(static_cast<uint32_t>(w.debris_tag.get())).get();
}

// Moves the body by its anim words and the field scroll, keeps its
// position history and lets the segments sway; segment 5 follows the cover.
void MoveChainHookBody(const GuestContext& c, ChainHookEnemyWork& w, int32_t scroll);
// Once the body has been inside the screen, leaving it takes the body's hit
// entry out of play and enlists the object: true then, and the frame ends.
bool ChainHookLeavesScreen(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w);
// Places the body points and gun mounts on the body, aims the mounts, runs
// down the core shield and steps the cover.
void PlaceChainHookParts(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w);
// Moves and aims the hook, strings the chain's links after it and steps the
// hook's mode.
void StepChainHook(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w, int32_t scroll);

}  // namespace orvane::module
