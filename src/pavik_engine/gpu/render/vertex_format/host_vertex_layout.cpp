/*
 * Turns a packed guest vertex declaration into the layout of the host vertex.
 * BuildHostVertexLayout decodes each 12-byte record, maps its usage pair to a fixed shader
 * location, and picks either a host format that can read the data as stored or a widening to four
 * floats. A second pass packs the elements of each stream and gives each shader location one
 * attribute, from the declaration or from the default stream. The type word helpers keep the
 * component selects in the one bit layout that this decoding expects.
 */
#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

#include <optional>

#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {
namespace {

using rhi::RenderFormat;

constexpr const char* kSemanticNames[14] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",   "PSIZE",
                                            "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                            "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};

// A usage of 14 or above has no entry in the table, so it takes a fallback name instead of reading
// past the end.
const char* SemanticName(uint32_t usage) { return usage < 14 ? kSemanticNames[usage] : "TEXCOORD"; }

enum Usage : uint8_t { kPosition = 0, kBlendWeight = 1, kBlendIndices = 2, kNormal = 3, kTexcoord = 5,
                       kTangent = 6, kBinormal = 7, kColor = 10 };

// The rows of the location table in location order.
struct LocationRow {
  uint8_t usage;
  uint8_t index;
};
// The row number is the shader location, so moving a row renumbers the inputs: TEXCOORD3 is
// location 11, but TEXCOORD4 follows the colour and blend rows at 16. Each pair occurs once. A row
// left out would be zero-filled and read as another POSITION0.
constexpr LocationRow kLocations[kVertexInputLocationCount] = {
    {kPosition, 0}, {kPosition, 1}, {kPosition, 2}, {kPosition, 3}, {kPosition, 4}, {kNormal, 0},
    {kTangent, 0},  {kBinormal, 0}, {kTexcoord, 0}, {kTexcoord, 1}, {kTexcoord, 2}, {kTexcoord, 3},
    {kColor, 0},    {kColor, 1},    {kBlendWeight, 0}, {kBlendIndices, 0}, {kTexcoord, 4}, {kTexcoord, 5},
    {kTexcoord, 6}, {kTexcoord, 7}, {kTexcoord, 8}, {kTexcoord, 9}, {kTexcoord, 10}};

// A pair outside the table, such as TEXCOORD11, has no shader input; the caller drops its element.
std::optional<uint32_t> LocationOf(uint8_t usage, uint8_t index) {
  for (uint32_t location = 0; location < kVertexInputLocationCount; ++location) {
    if (kLocations[location].usage == usage && kLocations[location].index == index) return location;
  }
  return std::nullopt;
}

// The natural selects keep the components in stored order, with a missing Y or Z read as zero and
// a missing W as one. The byte count becomes the host size when the element is read directly.
struct VertexFormatRow {
  uint32_t code;
  uint32_t components;
  uint32_t bytes;
  std::array<uint8_t, 4> natural;
};

constexpr uint8_t X = 0, Y = 1, Z = 2, W = 3, kZero = 4, kOne = 5;

// Codes 7, 16, 17, 33, 34 and 35 are known here but have no direct host format in DirectFormat, so
// their elements are widened.
constexpr VertexFormatRow kVertexFormats[] = {
    {6, 4, 4, {X, Y, Z, W}},     {7, 4, 4, {X, Y, Z, W}},     {16, 3, 4, {X, Y, Z, kOne}},
    {17, 3, 4, {X, Y, Z, kOne}}, {25, 2, 4, {X, Y, kZero, kOne}}, {26, 4, 8, {X, Y, Z, W}},
    {31, 2, 4, {X, Y, kZero, kOne}}, {32, 4, 8, {X, Y, Z, W}}, {33, 1, 4, {X, kZero, kZero, kOne}},
    {34, 2, 8, {X, Y, kZero, kOne}}, {35, 4, 16, {X, Y, Z, W}}, {36, 1, 4, {X, kZero, kZero, kOne}},
    {37, 2, 8, {X, Y, kZero, kOne}}, {38, 4, 16, {X, Y, Z, W}}, {57, 3, 12, {X, Y, Z, kOne}}};

const VertexFormatRow* FindFormat(uint32_t code) {
  for (const VertexFormatRow& row : kVertexFormats) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// The host format that reads the element directly, or UNKNOWN.
RenderFormat DirectFormat(uint32_t code, bool isSigned, bool isInteger, bool natural,
                          const std::array<uint8_t, 4>& selectors) {
  switch (code) {
    case 6:
      if (isInteger) return RenderFormat::UNKNOWN;
      if (natural) return isSigned ? RenderFormat::R8G8B8A8_SNORM : RenderFormat::R8G8B8A8_UNORM;
      // Selects with X and Z exchanged match a host format stored in B, G, R, A order, which saves
      // the widening. Only the unsigned form is mapped this way.
      if (!isSigned && selectors == std::array<uint8_t, 4>{Z, Y, X, W}) return RenderFormat::B8G8R8A8_UNORM;
      return RenderFormat::UNKNOWN;
    case 25:
      if (!natural || isInteger) return RenderFormat::UNKNOWN;
      return isSigned ? RenderFormat::R16G16_SNORM : RenderFormat::R16G16_UNORM;
    case 26:
      if (!natural || isInteger) return RenderFormat::UNKNOWN;
      return isSigned ? RenderFormat::R16G16B16A16_SNORM : RenderFormat::R16G16B16A16_UNORM;
    default:
      break;
  }
  // The float codes below depend on the selects alone; the sign and integer flags do not affect
  // their format.
  if (!natural) return RenderFormat::UNKNOWN;
  switch (code) {
    case 31: return RenderFormat::R16G16_FLOAT;
    case 32: return RenderFormat::R16G16B16A16_FLOAT;
    case 36: return RenderFormat::R32_FLOAT;
    case 37: return RenderFormat::R32G32_FLOAT;
    case 38: return RenderFormat::R32G32B32A32_FLOAT;
    case 57: return RenderFormat::R32G32B32_FLOAT;
    default: return RenderFormat::UNKNOWN;
  }
}

uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

uint32_t NormalizeElementTypeWord(uint32_t type) {
  if (((type >> 6) & 3) != 1) return type;
  // Bits 6-7 = 01: the X/Y and Z/W selects are exchanged; the word is given
  // its plain selects and the mark is cleared.
  uint32_t normalized = type & ~((3u << 6) | (0xFFFu << 10));
  for (uint32_t c = 0; c < 4; ++c) {
    uint32_t select = (type >> (10 + 3 * c)) & 7;
    // Flipping the low bit exchanges 0 with 1 and 2 with 3, so selects 1 0 3 2 come back as 0 1 2
    // 3. Values from 4 up are constants and must stay, or zero would turn into one.
    if (select < 4) select ^= 1;
    normalized |= select << (10 + 3 * c);
  }
  return normalized;
}

HostVertexLayout BuildHostVertexLayout(const uint8_t* elements, uint32_t count) {
  HostVertexLayout layout;
  bool locationTaken[kVertexInputLocationCount] = {};
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = elements + 12 * size_t{i};
    const uint32_t stream = Be16(e);
    const uint32_t rawType = Be32(e + 4);
    // Such a record is skipped and does not end the list, so the records after it are still read.
    // The stream check also keeps the array index and the mask shift below in range.
    if (stream >= kVertexStreamCount || rawType == 0xFFFFFFFF) continue;
    const uint32_t type = NormalizeElementTypeWord(rawType);
    const uint8_t usage = e[9];
    const uint8_t usageIndex = e[10];
    const std::optional<uint32_t> location = LocationOf(usage, usageIndex);
    // The first element to claim a location keeps it, and later duplicates are dropped.
    if (!location || locationTaken[*location]) continue;

    std::array<uint8_t, 4> selectors;
    for (int c = 0; c < 4; ++c) selectors[c] = uint8_t((type >> (10 + 3 * c)) & 7);
    const uint32_t code = type & 63;
    const VertexFormatRow* row = FindFormat(code);
    // The location is not marked as taken yet, so a later element can still claim it; failing
    // that, the default stream supplies it.
    if (row == nullptr) {
      PAVIK_LOG_WARN("Vertex element {}{} uses unhandled vertex format {} (type {:08X})", SemanticName(usage),
                     usageIndex, code, rawType);
      continue;
    }
    VertexStreamElement element;
    element.isSigned = ((type >> 8) & 1) != 0;
    element.isInteger = ((type >> 9) & 1) != 0;
    bool fold = false;
    // Selects that only exchange the 16-bit halves of each word, such as Y X 0 1 for code 25,
    // count as natural. The copy exchanges the halves, and the host format then reads the result
    // directly.
    if (code == 25 || code == 31) fold = selectors == std::array<uint8_t, 4>{Y, X, kZero, kOne};
    if (code == 26 || code == 32) fold = selectors == std::array<uint8_t, 4>{Y, X, W, Z};
    const bool natural = fold || selectors == row->natural;
    const RenderFormat direct = DirectFormat(code, element.isSigned, element.isInteger, natural, selectors);
    if (direct != RenderFormat::UNKNOWN) {
      element.hostFormat = direct;
      element.hostSize = row->bytes;
      element.components = row->components;
      element.swapHalves = fold;
    } else {
      // The fold flag is not passed on here, because the converter applies the selects itself. A
      // folded pair with the integer flag set ends up on this path.
      element.convert = true;
      element.hostFormat = RenderFormat::R32G32B32A32_FLOAT;
      element.hostSize = 16;
      element.components = 4;
    }
    element.guestOffset = Be16(e + 2);
    element.format = code;
    element.selectors = selectors;
    element.usage = usage;
    element.usageIndex = usageIndex;
    element.location = *location;
    locationTaken[*location] = true;
    layout.streams[stream].elements.push_back(element);
    layout.streams[stream].used = true;
    layout.streamMask |= 1u << stream;
  }

  // Host offsets follow declaration order without gaps. A widened element of 16 bytes followed by
  // a direct one of 4 gives offsets 0 and 16 and a stride of 20.
  for (uint32_t s = 0; s < kVertexStreamCount; ++s) {
    HostVertexLayout::Stream& stream = layout.streams[s];
    uint32_t offset = 0;
    for (VertexStreamElement& element : stream.elements) {
      element.hostOffset = offset;
      layout.attributes.push_back(
          {SemanticName(element.usage), element.usageIndex, element.location, element.hostFormat, s, offset});
      offset += element.hostSize;
    }
    stream.stride = offset;
  }
  // Locations without an element still get an attribute, so the list has exactly one for each of
  // the 23 locations.
  for (uint32_t location = 0; location < kVertexInputLocationCount; ++location) {
    if (locationTaken[location]) continue;
    layout.attributes.push_back({SemanticName(kLocations[location].usage), kLocations[location].index, location,
                                 RenderFormat::R32G32B32A32_FLOAT, kDefaultAttributeStream, 0});
  }
  return layout;
}

uint32_t MakeFetchFormatWord(uint32_t format, uint8_t isSigned, uint8_t isInteger) {
  uint32_t selectors;
  switch (format) {
    // Each constant holds the natural selects of its formats at bits 10 to 21 and must agree with
    // kVertexFormats: 0x1A2000 is 0 1 2 3, and 0x2A2000 is 0 1 2 5. Bits 6-7 stay clear, so
    // NormalizeElementTypeWord leaves the word alone. Format 57 with the sign flag gives 0x2A2139.
    case 6: case 7: case 26: case 32: case 35: case 38: selectors = 0x1A2000; break;
    case 16: case 17: case 57: selectors = 0x2A2000; break;
    case 25: case 31: case 34: case 37: selectors = 0x2C2000; break;
    case 33: case 36: selectors = 0x2C8000; break;
    // BuildHostVertexLayout skips an element with this type word.
    default: return 0xFFFFFFFF;
  }
  return format | (isSigned ? 0x100u : 0u) | (isInteger ? 0x200u : 0u) | selectors;
}

}  // namespace pavik::gpu
