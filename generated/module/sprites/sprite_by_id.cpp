// Drawing a sprite by its id.
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {
namespace {

// One picture of the sprite table: the id its texture is cached under, and where the picture lies
// in that texture. The corner is held in single bytes, so it is always within a 256 x 256 block.
struct SpriteTableEntry {
  be<uint16_t> cache_sprite;
  uint8_t v;
  uint8_t u;
  be<uint16_t> height;
  be<uint16_t> width;
  uint8_t unused_8[2];
};
XRT_CHECK_SIZE(SpriteTableEntry, 10);

constexpr uint32_t kTextureSpan = 256;

// The command fields that centring reads and writes.
constexpr uint32_t kDrawX = 4, kDrawY = 8, kReferenceX = 12, kReferenceY = 16;
constexpr uint32_t kCommandWidth = 36, kCommandHeight = 40;

be<uint32_t>& CommandWord(uint32_t command, uint32_t offset) {
  return *gp<be<uint32_t>>(command + offset);
}

}  // namespace

// The record lives in the caller's frame, so the address is good only as long as that frame. For
// an id past the table nothing is allocated and cache_sprite is left as it was.
uint32_t FillSpriteParameters(GuestContext& c, StackFrame& frame, uint32_t id, uint32_t x, uint32_t y,
                              uint32_t level, uint32_t* cache_sprite) {
  if (id >= Build().sprite_table_entries) return 0;
  const gp<SpriteTableEntry> e(c.Address(sym::SpriteTable) + sizeof(SpriteTableEntry) * id);
  const gp<SpriteParameters> p = frame.Alloc<SpriteParameters>();
  // The playfield's x axis runs along the screen's y axis.
  p->x = static_cast<int32_t>(y >> 16);
  p->y = static_cast<int32_t>(x >> 16);
  p->level = static_cast<int32_t>(level);
  // The u axis is counted from the far edge of the block: with u 10 and width 30, columns 10 to 39
  // become 216 to 245, so u is 256 - 10 - 30 = 216.
  p->u = static_cast<int32_t>(kTextureSpan - e->u - e->width.get());
  p->v = e->v;
  p->width = e->width.get();
  p->height = e->height.get();
  *cache_sprite = e->cache_sprite.get();
  return p.address();
}

uint32_t DrawSpriteById(GuestContext& c, uint32_t id, uint32_t x, uint32_t y, uint32_t level) {
  StackFrame frame(c.ctx, c.base, sizeof(SpriteParameters));
  uint32_t sprite = 0;
  const uint32_t parameters = FillSpriteParameters(c, frame, id, x, y, level, &sprite);
  if (!parameters) return 0;
  // The command is already queued here, but its quad is made later by a deferred call, so the
  // corner can still be moved below.
  const uint32_t command = c.Call<uint32_t>(sym::SubmitSpriteById, sprite, parameters);
  if (command == 0) return 0;
  // Centred on the position.
  CommandWord(command, kDrawX) = CommandWord(command, kReferenceX).get() -
                                 ((CommandWord(command, kCommandWidth).get() & ~1u) << 15);
  // y is in whole pixels and x is 16.16. Clearing the width's low bit keeps a half pixel out of
  // x's lower half, which is ORed with y on emission: a width of 33 takes off 16 << 16.
  CommandWord(command, kDrawY) =
      CommandWord(command, kReferenceY).get() - (CommandWord(command, kCommandHeight).get() >> 1);
  return command;
}

namespace {

// Fills the one scratch command and queues nothing, so the result holds only until the next build.
// The sprite's corner stays at (x, y), without centring.
uint32_t DrawSpriteByIdB(GuestContext& c, uint32_t id, uint32_t x, uint32_t y) {
  StackFrame frame(c.ctx, c.base, sizeof(SpriteParameters));
  uint32_t sprite = 0;
  const uint32_t parameters = FillSpriteParameters(c, frame, id, x, y, 0, &sprite);
  if (!parameters) return 0;
  return c.Call<uint32_t>(sym::BuildSpriteCommandForId, sprite, parameters);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DrawSpriteById, DrawSpriteById);
XRT_GUEST_ROUTINE(sym::DrawSpriteByIdB, DrawSpriteByIdB);

}  // namespace orvane::module
