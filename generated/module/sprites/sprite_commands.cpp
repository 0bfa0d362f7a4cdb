// Sprite commands: the 52-byte records from which the display list's quads
// are made, the routines that fill and adjust them, and their emission,
// directly or from the frame's pool through deferred calls.

#include <algorithm>

#include "generated/module/render/display_list.h"
#include "generated/module/sprites/sprite_cache.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_pool.h"

namespace orvane::module {
namespace {

constexpr uint32_t kPoolOrigin = kDrawOrigin;
// The capture region of the texture page: the last three block columns of
// the first two block rows.
constexpr int32_t kCaptureLeft = 7'424;
// The first row below the region, so rows 0 to 511 belong to it.
constexpr int32_t kCaptureBottom = 512;
// Must stay a power of two that agrees with the masks of 255 in the splitting loop.
constexpr int32_t kBlockSide = 256;

// u and v are relative to the block of the cache entry, whose page position is added when the
// command is filled.
struct SpriteSheetEntry {
  be<uint32_t> cache_entry;  // 1-based, 0 = no picture
  be<int32_t> u, v, width, height;
  be<uint32_t> unused;
};
XRT_CHECK_SIZE(SpriteSheetEntry, kSpriteSheetEntrySize);

// Sets the header and colour afresh, so no mode bits or tint survive from an earlier use of the
// same record. The position is stored twice: x and y may be moved later, while the reference pair
// keeps the original point for anchoring.
void Fill(SpriteCommand& command, int32_t x, int32_t y, uint32_t u, uint32_t v, int32_t width,
          int32_t height) {
  command.header = kSpriteCommandHeader;
  command.x = static_cast<uint32_t>(x) << 16;
  command.reference_x = static_cast<uint32_t>(x) << 16;
  command.y = static_cast<uint32_t>(y);
  command.reference_y = static_cast<uint32_t>(y);
  command.u = u;
  command.v = v;
  command.width = static_cast<uint32_t>(width);
  command.height = static_cast<uint32_t>(height);
  command.zero = 0;
  command.colour = kNeutralSpriteColour;
}

// A quad is five words, with u, x and width in the upper halves. The size goes out less one: 64 x
// 32 becomes 0x003F001F. The command's v has to fit in 16 bits, or it would run into u.
void AppendQuad(GuestContext& c, const SpriteCommand& command, uint32_t position) {
  AppendDisplayWords(c, {command.header.get(), command.u.get() << 16 | command.v.get(), position,
                         (command.width.get() - 1) << 16 | (command.height.get() - 1),
                         command.colour.get()});
}

// The mask keeps a negative y out of the x half: y 10 with dy -20 gives 0xFFF6. x needs no mask,
// as its lower half is zero for whole pixels.
void EmitSpriteCommandAt(GuestContext& c, gp<SpriteCommand> command, int32_t dx, int32_t dy) {
  const uint32_t position = (command->x.get() + (static_cast<uint32_t>(dx) << 16)) |
                            ((command->y.get() + static_cast<uint32_t>(dy)) & 0xFFFF);
  AppendQuad(c, *command, position);
}

// Runs as the deferred call that QueuePoolCommand sets up, and finds the command again by its
// index from the pool's start. The drawing origin is added only here, so pooled commands hold
// positions without it.
void EmitPooledSpriteCommand(GuestContext& c, uint32_t index) {
  const gp<SpriteCommand> command(Word(c, sym::SpritePoolStart).get() + index * kSpriteCommandSize);
  EmitSpriteCommandAt(c, command, kPoolOrigin, kPoolOrigin);
}

// A single record shared by both build routines: each build overwrites the one before, so a
// command has to be used before the next is made.
gp<SpriteCommand> Scratch(const GuestContext& c) {
  return c.Data<SpriteCommand>(sym::ScratchSpriteCommand);
}

// Takes u and v as positions in the whole texture page, where BuildSpriteCommandForId adds the
// block of a cached sprite.
uint32_t BuildSpriteCommand(GuestContext& c, gp<const SpriteParameters> record) {
  Fill(*Scratch(c), record->x, record->y, static_cast<uint32_t>(record->u.get()),
       static_cast<uint32_t>(record->v.get()), record->width, record->height);
  return Scratch(c).address();
}

// When the sprite is not cached the result is 0 and the scratch command keeps its former contents.
uint32_t BuildSpriteCommandForId(GuestContext& c, uint32_t sprite,
                                 gp<const SpriteParameters> record) {
  BlockPosition block;
  if (!CachedSpritePosition(c, sprite, block)) return 0;
  Fill(*Scratch(c), record->x, record->y, block.x + static_cast<uint32_t>(record->u.get()),
       block.y + static_cast<uint32_t>(record->v.get()), record->width, record->height);
  return Scratch(c).address();
}

// The modes 0 to 8 form a grid of three columns and three rows. Mode 5 is column 2, row 1: a 40 x
// 30 sprite moves left by 40 and up by 15. Working from the reference point each time means
// repeated calls do not add up.
void SetSpriteAnchor(GuestContext&, gp<SpriteCommand> command, uint32_t mode) {
  if (!command || mode > 8) return;
  const uint32_t width = command->width;
  const uint32_t height = command->height;
  const uint32_t column = mode % 3;
  const uint32_t row = mode / 3;
  const uint32_t dx = column == 0 ? 0 : column == 1 ? width / 2 : width;
  const uint32_t dy = row == 0 ? 0 : row == 1 ? height / 2 : height;
  command->x = command->reference_x.get() - (dx << 16);
  command->y = command->reference_y.get() - dy;
}

void SetSpriteModeFields(GuestContext& c, gp<SpriteCommand> command, uint32_t a, uint32_t b,
                         uint32_t mode) {
  if (!command) return;
  // With a 2 and b 1 the pattern is 0x0221, which lands in bits 16 to 25, and the mode byte goes
  // in bits 8 to 15. The bits are ORed in, so a second call adds to the first pattern and does not
  // replace it.
  command->header = command->header.get() | ((a << 4 | 0x200 | b) << 16) | (mode & 0xFF) << 8;
  be<uint32_t>& tally = Word(c, sym::FrameTallies, kFlaggedSpriteTally);
  // Counts calls, not sprites: flagging one command twice raises the tally by two.
  tally = tally.get() + 1;
}

void SetSpriteColour(GuestContext&, gp<SpriteCommand> command, uint32_t colour) {
  if (command) command->colour = colour;
}

// The value starts at bit 26, so 1 sets the mirror bit; bits already set stay set.
void OrSpriteHeaderBits(GuestContext&, gp<SpriteCommand> command, uint32_t value) {
  if (command) command->header = command->header.get() | value << 26;
}

// The next pool command, or none when the frame's pool is used up.
gp<SpriteCommand> TakePoolCommand(const GuestContext& c) {
  // Only looks at the next record. QueuePoolCommand moves the pointer on, so a submission that
  // stops early uses up nothing.
  const uint32_t next = Word(c, sym::SpritePoolNext);
  if (next >= Word(c, sym::SpritePoolEnd).get()) return gp<SpriteCommand>();
  return gp<SpriteCommand>(next);
}

// Expects the command that TakePoolCommand just gave, since the pool pointer is set to the record
// behind it. The deferred call carries an index instead of an address: a command 156 bytes past
// the start is number 3. Only the low 16 bits of the level are used.
uint32_t QueuePoolCommand(GuestContext& c, gp<SpriteCommand> command, uint32_t level) {
  const uint32_t index = (command.address() - Word(c, sym::SpritePoolStart).get()) / kSpriteCommandSize;
  QueueDeferredCall(c, c.Address(sym::EmitPooledSpriteCommand), index, level & 0xFFFF);
  Word(c, sym::SpritePoolNext) = command.address() + kSpriteCommandSize;
  return command.address();
}

uint32_t SubmitSpriteById(GuestContext& c, uint16_t sprite, gp<const SpriteParameters> record) {
  const gp<SpriteCommand> command = TakePoolCommand(c);
  BlockPosition block;
  // Both checks come before the fill, so a full pool or an uncached sprite leaves the pool as it
  // was.
  if (!command || !CachedSpritePosition(c, sprite, block)) return 0;
  Fill(*command, record->x, record->y, block.x + static_cast<uint32_t>(record->u.get()),
       block.y + static_cast<uint32_t>(record->v.get()), record->width, record->height);
  // The returned command may still be changed, since its quad is read from the record only when
  // the deferred call runs.
  return QueuePoolCommand(c, command, static_cast<uint32_t>(record->level.get()));
}

uint32_t SubmitSpriteSheetEntry(GuestContext& c, uint16_t index, int32_t x, int16_t y,
                                uint32_t level) {
  if (index >= Word(c, sym::SpriteSheetCount).get()) return 0;
  const SpriteSheetEntry& entry = gp<SpriteSheetEntry>(Word(c, sym::SpriteSheetTable).get())[index];
  BlockPosition block;
  // A sheet entry with cache entry 0 has no picture and ends here, before the pool is looked at.
  if (!CacheEntryPosition(c, entry.cache_entry, block)) return 0;
  const gp<SpriteCommand> command = TakePoolCommand(c);
  if (!command) return 0;
  Fill(*command, x, y, block.x + static_cast<uint32_t>(entry.u.get()),
       block.y + static_cast<uint32_t>(entry.v.get()), entry.width, entry.height);
  return QueuePoolCommand(c, command, level);
}

int32_t Low16(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }

// Draws a command that touches the texture page's capture region in pieces
// that each stay inside one 256 x 256 block.
void EmitSpriteCommandSplit(GuestContext& c, gp<SpriteCommand> command) {
  // No command (a preparation that found no sprite) draws nothing.
  if (!command) return;
  const int32_t u = static_cast<int32_t>(command->u.get());
  const int32_t v = Low16(command->v.get());
  const int32_t x = static_cast<int16_t>(command->x.get() >> 16);
  const int32_t y = Low16(command->y.get());
  bool by_texture;
  // The texture position is tested first: a sprite that reads from the region is cut along the
  // texture's block edges. Otherwise one drawn into the region is cut along the edges of its
  // screen position, and one that does neither draws nothing.
  if (u >= kCaptureLeft && v <= kCaptureBottom - 1) {
    by_texture = true;
  } else if (x >= kCaptureLeft && y < kCaptureBottom) {
    by_texture = false;
  } else {
    return;
  }
  // The original size and position are kept in locals because the loop writes each piece into the
  // same command.
  const int32_t width = static_cast<int32_t>(command->width.get());
  const int32_t height = static_cast<int32_t>(command->height.get());
  if (height < 2) return;
  for (int32_t row = 0; row < height;) {
    const int32_t cut_row = by_texture ? v + row : y + row;
    // A band ends at the next block edge. With v 200 and height 100 the first takes 56 rows, up to
    // row 255, and the second the other 44. The result is at least 1, so the loop always moves on.
    const int32_t band = std::min(height - row, kBlockSide - (cut_row & 255));
    for (int32_t column = 0; column < width;) {
      const int32_t cut_column = by_texture ? u + column : x + column;
      const int32_t piece = std::min(width - column, kBlockSide - (cut_column & 255));
      command->x = static_cast<uint32_t>(x + column) << 16;
      command->y = static_cast<uint32_t>(y + row);
      command->u = static_cast<uint32_t>(u + column);
      command->v = static_cast<uint32_t>(v + row);
      command->width = static_cast<uint32_t>(piece);
      command->height = static_cast<uint32_t>(band);
      // Goes straight to the display list without the drawing origin that pooled commands get.
      // Afterwards the command still holds the last piece, while its reference point is unchanged.
      AppendQuad(c, *command, command->x.get() | (command->y.get() & 0xFFFF));
      column += piece;
    }
    row += band;
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::BuildSpriteCommand, BuildSpriteCommand);
XRT_GUEST_ROUTINE(sym::BuildSpriteCommandForId, BuildSpriteCommandForId);
XRT_GUEST_ROUTINE(sym::SetSpriteAnchor, SetSpriteAnchor);
XRT_GUEST_ROUTINE(sym::SetSpriteModeFields, SetSpriteModeFields);
XRT_GUEST_ROUTINE(sym::SetSpriteColour, SetSpriteColour);
XRT_GUEST_ROUTINE(sym::OrSpriteHeaderBits, OrSpriteHeaderBits);
XRT_GUEST_ROUTINE(sym::EmitSpriteCommandAt, EmitSpriteCommandAt);
XRT_GUEST_ROUTINE(sym::EmitPooledSpriteCommand, EmitPooledSpriteCommand);
XRT_GUEST_ROUTINE(sym::EmitSpriteCommandSplit, EmitSpriteCommandSplit);
XRT_GUEST_ROUTINE(sym::SubmitSpriteById, SubmitSpriteById);
XRT_GUEST_ROUTINE(sym::SubmitSpriteSheetEntry, SubmitSpriteSheetEntry);

}  // namespace orvane::module
