// Texture resources: a texture description of a packed data file read,
// its stored texels decoded, and one surface object made per description and
// shared through the shared texture table.
//
// Index:
//   [SECTION] the stored layouts
//   [SECTION] the shared texture table
//   [SECTION] loading and releasing

#include "generated/default/graphics/texture_resources.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/draw_target.h"
#include "generated/default/graphics/texel_decoders.h"
#include "generated/default/graphics/texture_image.h"
#include "generated/default/text/guest_string.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

//-----------------------------------------------------------------------------
// [SECTION] the stored layouts
//-----------------------------------------------------------------------------

namespace {

using DirectDecoder = void (*)(GuestContext&, uint32_t, uint32_t, uint32_t, uint32_t);
using IndexedDecoder = void (*)(GuestContext&, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);

// A name the description's strings are compared with: its first `length`
// characters, or the whole zero-terminated text.
struct NameText {
  DataSymbol text;
  uint32_t length;  // kWholeText: the whole text
};
constexpr uint32_t kWholeText = 0;

// One stored layout: how its name reads, which keys of the description name
// its blocks and how its texels are decoded. The native layout has no
// decoder and no size key: its block is the image itself.
struct StoredLayout {
  std::optional<NameText> name;  // none: the family has one layout, its name unread
  const TexelLayout* texels;
  DirectDecoder direct;
  IndexedDecoder indexed;
  uint32_t palette_entry_bytes;
  DataSymbol data_key;
  std::optional<DataSymbol> palette_key;
  std::optional<DataSymbol> size_key;
};

struct StoredFamily {
  NameText name;
  const StoredLayout* layouts;
  size_t count;
};

constexpr StoredLayout kTiledLayouts[] = {
    {NameText{sym::TiledPlanarLayoutName, 5}, &kTiled32Planar, DecodeTiled32Planar, nullptr, 0,
     sym::TiledPlanarDataKey, std::nullopt, sym::TiledPlanarSizeKey},
    {NameText{sym::Tiled16LayoutName, 6}, &kTiled16, DecodeTiled16, nullptr, 0, sym::Tiled16DataKey, std::nullopt,
     sym::Tiled16SizeKey},
    {NameText{sym::TiledIndex8LayoutName, 3}, &kTiledIndex8, nullptr, DecodeTiledIndex8, 2,
     sym::TiledIndex8DataKey, sym::TiledIndex8PaletteKey, sym::TiledIndex8SizeKey},
    {NameText{sym::TiledIndex4LayoutName, 3}, &kTiledIndex4, nullptr, DecodeTiledIndex4, 2,
     sym::TiledIndex4DataKey, sym::TiledIndex4PaletteKey, sym::TiledIndex4SizeKey},
};

constexpr StoredLayout kBlockLayouts[] = {
    {NameText{sym::Block32LayoutName, 5}, &kBlock32, DecodeBlock32, nullptr, 0, sym::Block32DataKey, std::nullopt,
     sym::Block32SizeKey},
    {NameText{sym::BlockIndex8LayoutName, 3}, &kBlockIndex8, nullptr, DecodeBlockIndex8, 4,
     sym::BlockIndex8DataKey, sym::BlockIndex8PaletteKey, sym::BlockIndex8SizeKey},
    {NameText{sym::BlockIndex4LayoutName, 3}, &kBlockIndex4, nullptr, DecodeBlockIndex4, 4,
     sym::BlockIndex4DataKey, sym::BlockIndex4PaletteKey, sym::BlockIndex4SizeKey},
};

constexpr StoredLayout kLinearLayouts[] = {
    {std::nullopt, &kLinear32, CopyLinear32, nullptr, 0, sym::Linear32DataKey, std::nullopt, sym::Linear32SizeKey},
};

constexpr StoredLayout kRowLayouts[] = {
    {NameText{sym::RowReversedLayoutName, 5}, &kLinear32, DecodeLinear32Reversed, nullptr, 0,
     sym::RowReversedDataKey, std::nullopt, sym::RowReversedSizeKey},
    {NameText{sym::RowIndex8LayoutName, kWholeText}, &kLinearIndex8, nullptr, DecodeLinearIndex8, 4,
     sym::RowIndex8DataKey, sym::RowIndex8PaletteKey, sym::RowIndex8SizeKey},
    {NameText{sym::RowIndex4LayoutName, kWholeText}, &kLinearIndex4, nullptr, DecodeLinearIndex4, 4,
     sym::RowIndex4DataKey, sym::RowIndex4PaletteKey, sym::RowIndex4SizeKey},
};

constexpr StoredLayout kNativeLayouts[] = {
    {NameText{sym::NativeLayoutName, kWholeText}, nullptr, nullptr, nullptr, 0, sym::NativeDataKey, std::nullopt,
     std::nullopt},
};

// In the order the names are tried; the first family whose name matches
// decides, and only its layouts are tried after it.
constexpr StoredFamily kFamilies[] = {
    {{sym::TiledFamilyName, 4}, kTiledLayouts, std::size(kTiledLayouts)},
    {{sym::BlockFamilyName, 3}, kBlockLayouts, std::size(kBlockLayouts)},
    {{sym::LinearFamilyName, 3}, kLinearLayouts, std::size(kLinearLayouts)},
    {{sym::RowFamilyName, 3}, kRowLayouts, std::size(kRowLayouts)},
    {{sym::NativeFamilyName, kWholeText}, kNativeLayouts, std::size(kNativeLayouts)},
};

// The largest side of a texture the console makes; a description naming a
// larger one is refused, so the texel count always fits its 32-bit sizes.
constexpr uint32_t kLargestTextureSide = 8192;
constexpr uint32_t kTexelBytes = 4;

bool NameEquals(GuestContext& c, gp<GuestString> s, const NameText& name) {
  const uint32_t text = c.Address(name.text);
  if (name.length == kWholeText) return c.Call<uint32_t>(sym::std_string_find, s, text) != 0;
  return c.Call<int32_t>(sym::std_string_compare, s, s->size.get(), text, name.length) == 0;
}

// The locals whose addresses the library's routines are given.
struct LoadLocals {
  PackedNode description;
  PackedNode root;
  PackedNode found;
  GuestString family;
  GuestString layout;
  ImageRecord image;
};

// A data block that a key of the description names: its address and size.
struct DataBlock {
  uint32_t address;
  uint32_t size;
};

gp<PackedNode> FindKey(GuestContext& c, gp<LoadLocals> locals, gp<PackedNode> parent, DataSymbol key) {
  const gp<PackedNode> found = locals.at<PackedNode>(offsetof(LoadLocals, found));
  c.Call(sym::PackedTree_FindOrAbort, found, parent, c.Address(key));
  return found;
}

uint32_t BlockAddress(GuestContext& c, gp<LoadLocals> locals, DataSymbol key) {
  const gp<PackedNode> found = FindKey(c, locals, locals.at<PackedNode>(offsetof(LoadLocals, description)), key);
  const uint32_t index = c.Call<uint32_t>(sym::PackedTree_ReadIntD, found->node.get());
  return c.Call<uint32_t>(sym::PackedTree_BlobDataAt, locals->description.tree.get(), index);
}

uint32_t BlockSize(GuestContext& c, gp<LoadLocals> locals, DataSymbol key) {
  const gp<PackedNode> found = FindKey(c, locals, locals.at<PackedNode>(offsetof(LoadLocals, description)), key);
  return c.Call<uint32_t>(sym::PackedTree_GetBlobSize, found);
}

DataBlock Block(GuestContext& c, gp<LoadLocals> locals, DataSymbol key) {
  const uint32_t address = BlockAddress(c, locals, key);
  return {address, BlockSize(c, locals, key)};
}

// Copies the string that `key` of `parent` names into `out`.
void ReadName(GuestContext& c, gp<LoadLocals> locals, gp<PackedNode> parent, DataSymbol key, gp<GuestString> out) {
  const gp<PackedNode> found = FindKey(c, locals, parent, key);
  AssignTreeString(c, out, locals->description.tree, found->node);
}

// The key's value as a 32-bit integer, read with the reader's integer
// routine (an integer node's value, a real truncated and saturated), not
// with its float routine, which answers a float.
uint32_t ReadNumber(GuestContext& c, gp<LoadLocals> locals, DataSymbol key) {
  const gp<PackedNode> found = FindKey(c, locals, locals.at<PackedNode>(offsetof(LoadLocals, description)), key);
  return c.Call<uint32_t>(sym::PackedTree_GetInt, found);
}

const StoredLayout* ChooseLayout(GuestContext& c, gp<LoadLocals> locals) {
  const gp<GuestString> family = locals.at<GuestString>(offsetof(LoadLocals, family));
  const gp<GuestString> layout = locals.at<GuestString>(offsetof(LoadLocals, layout));
  for (const StoredFamily& f : kFamilies) {
    if (!NameEquals(c, family, f.name)) continue;
    for (size_t i = 0; i < f.count; ++i) {
      if (!f.layouts[i].name || NameEquals(c, layout, *f.layouts[i].name)) return &f.layouts[i];
    }
    return nullptr;
  }
  return nullptr;
}

// Decodes the layout's blocks into `texels`. The rows are the block's rows,
// as many as its size gives, but never more than the image has and only
// those whose stored texels (whole bands of tiles) lie inside the block.
void Decode(GuestContext& c, gp<LoadLocals> locals, const StoredLayout& layout, uint32_t texels, uint32_t width,
            uint32_t height) {
  const uint32_t data = BlockAddress(c, locals, layout.data_key);
  uint32_t palette = 0;
  uint32_t palette_entries = 0;
  if (layout.palette_key) {
    const DataBlock block = Block(c, locals, *layout.palette_key);
    palette = block.address;
    palette_entries = block.size / layout.palette_entry_bytes;
  }
  const uint32_t size = BlockSize(c, locals, *layout.size_key);
  const uint32_t rows = std::min(height, RowsInsideBlock(*layout.texels, width, size));
  if (layout.direct) {
    layout.direct(c, data, texels, width, rows);
  } else {
    layout.indexed(c, data, palette, texels, width, rows, palette_entries);
  }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] the shared texture table
//-----------------------------------------------------------------------------

namespace {

gp<GuestVector> Table(GuestContext& c) { return c.Data<GuestVector>(sym::SharedTextureTable); }

gp<SharedTextureRecord> RecordAt(uint32_t address) { return gp<SharedTextureRecord>(address); }

// Appends a record; the table grows as the library's vectors do. Without
// room for more storage the table stays as it is.
void AppendRecord(GuestContext& c, uint32_t surface, uint32_t tree, uint32_t node) {
  SharedTextureRecord record;
  record.surface = surface;
  record.tree = tree;
  record.node = node;
  record.count = 1;
  AppendElement(c, kImageHeap, Table(c),
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&record), sizeof(record)));
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] loading and releasing
//-----------------------------------------------------------------------------

namespace {

// Steps 6 on of a load, once the names and the size are read: the shared
// surface when the description has one, else a new one filled from the
// description's texels.
void ShareOrCreate(GuestContext& c, gp<LoadLocals> locals, gp<TextureResource> resource) {
  const uint32_t tree = locals->description.tree;
  const uint32_t node = locals->description.node;
  const uint32_t width = resource->width;
  const uint32_t height = resource->height;

  for (uint32_t at = Table(c)->first; at < Table(c)->last.get(); at += sizeof(SharedTextureRecord)) {
    const gp<SharedTextureRecord> record = RecordAt(at);
    if (record->tree.get() == tree && record->node.get() == node) {
      resource->surface = record->surface.get();
      record->count = record->count + 1;
      return;
    }
  }

  // A side no texture can have is refused before anything is sized from it:
  // the resource holds no surface, as one whose texture could not be made.
  if (width > kLargestTextureSide || height > kLargestTextureSide) {
    resource->surface = 0;
    return;
  }
  const uint32_t bytes = uint32_t(uint64_t{width} * height * kTexelBytes);
  uint32_t owned = GuestNewArray(c, bytes).address();
  uint32_t image = owned;

  const StoredLayout* layout = ChooseLayout(c, locals);
  if (layout && !layout->texels) {
    // The native block is used in place when it holds every texel the
    // texture is filled from; a shorter one leaves the texture unfilled.
    const DataBlock block = Block(c, locals, layout->data_key);
    if (block.size >= bytes) {
      GuestDeleteArray(c, owned);
      owned = 0;
      image = block.address;
    }
  } else if (layout && owned) {
    // Without a buffer there is nothing to decode into.
    Decode(c, locals, *layout, owned, width, height);
  }

  const gp<DrawTarget> owner = TheDrawContext(c)->draw_target.get();
  const gp<TextureRecord> surface(c.Call<uint32_t>(sym::CreateSurfaceObject, owner, uint64_t{width} << 32 | height,
                                                   uint32_t{1}, uint32_t{0}));
  resource->surface = surface.address();
  // A texture is filled only from texels that exist, and only a surface that
  // was made is shared.
  if (surface && image) {
    const gp<ImageRecord> record = locals.at<ImageRecord>(offsetof(LoadLocals, image));
    std::memcpy(record->tag, "MTPG", sizeof(record->tag));
    record->size = uint32_t(sizeof(ImageRecord));
    record->bits_per_texel = 32;
    record->zero12 = 0;
    record->zero14 = 0;
    record->width = uint16_t(width);
    record->height = uint16_t(height);
    record->texels = image;
    c.Call(sym::CreateTextureFromImage, surface->texture.get(), record, uint64_t{0});
  }
  if (owned) GuestDeleteArray(c, owned);
  if (surface) AppendRecord(c, surface.address(), tree, node);
}

}  // namespace

gp<TextureResource> LoadTexture(GuestContext& c, gp<TextureResource> resource, ByValue<PackedNode> description) {
  StackFrame frame(c.ctx, c.base, sizeof(LoadLocals));
  const gp<LoadLocals> locals = frame.Alloc<LoadLocals>();
  locals->description = description.value;
  const gp<PackedNode> handle = locals.at<PackedNode>(offsetof(LoadLocals, description));
  const gp<GuestString> family = locals.at<GuestString>(offsetof(LoadLocals, family));
  const gp<GuestString> layout = locals.at<GuestString>(offsetof(LoadLocals, layout));
  MakeEmpty(family);
  MakeEmpty(layout);

  resource->word0 = 0;
  resource->word4 = 0;

  const uint32_t tree = description.value.tree;
  locals->root.tree = tree;
  locals->root.node = gp<PackedTree>(tree)->root.get();
  ReadName(c, locals, locals.at<PackedNode>(offsetof(LoadLocals, root)), sym::TextureFamilyKey, family);
  ReadName(c, locals, handle, sym::TextureLayoutKey, layout);

  resource->width = ReadNumber(c, locals, sym::TextureWidthKey);
  resource->height = ReadNumber(c, locals, sym::TextureHeightKey);

  // The first load of a run starts the table afresh.
  uint8_t& cleared = *HostOf(c.Address(sym::SharedTextureTableCleared));
  if (cleared == 0) {
    EraseElements(c, Table(c), Table(c)->first, Table(c)->last);
    cleared = 1;
  }

  ShareOrCreate(c, locals, resource);

  c.Call(sym::std_string__Tidy_release, family);
  c.Call(sym::std_string__Tidy_release, layout);
  return resource;
}

void ReleaseTexture(GuestContext& c, gp<TextureResource> resource) {
  const uint32_t surface = resource->surface;
  for (uint32_t at = Table(c)->first; at < Table(c)->last.get(); at += sizeof(SharedTextureRecord)) {
    const gp<SharedTextureRecord> record = RecordAt(at);
    if (record->surface.get() != surface) continue;
    record->count = record->count - 1;
    if (record->count.get() > 0) return;
    const gp<DrawContext> dc = TheDrawContext(c);
    if (dc && dc->draw_target.get()) c.Call(sym::BindTextureStage, dc->draw_target.get(), surface);
    EraseElements(c, Table(c), at, at + uint32_t(sizeof(SharedTextureRecord)));
    return;
  }
}

uint32_t GetTextureHeight(GuestContext&, gp<TextureResource> resource) { return resource->height; }

XRT_GUEST_ROUTINE(sym::LoadTexture, LoadTexture);
XRT_GUEST_ROUTINE(sym::ReleaseTexture, ReleaseTexture);
XRT_GUEST_ROUTINE(sym::TextureResource_GetHeight, GetTextureHeight);

}  // namespace orvane::main_image
