/*
 * Checks a binary shader container and fills a ContainerView from it. ParseShaderContainer reads
 * the header first, then the shader description, the microcode, the vertex elements and
 * interpolators, the two optional tables, and last the exec ranges. Descriptions and tables lie in
 * the virtual part; the microcode and the float literals lie in the physical part behind it.
 * Offsets are tested with Reader::Inside before the unchecked reads that use them. The view keeps
 * pointers into the blob, so the blob must outlive it.
 */
#include "shader_recompiler/shader_container.h"

#include <fmt/format.h>

namespace orvane::shader_recompiler {
namespace {

// Entry n here and entry n of kUsageSemantics describe the same usage number, so the two tables
// must keep the same order.
constexpr const char* kUsageNames[kUsageCount] = {
    "Position", "BlendWeight", "BlendIndices", "Normal", "PointSize", "TexCoord", "Tangent",
    "Binormal", "TessFactor", "PositionT",  "Color",        "Fog",    "Depth",     "Sample"};
constexpr const char* kUsageSemantics[kUsageCount] = {
    "POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE", "TEXCOORD", "TANGENT",
    "BINORMAL", "TESSFACTOR",  "POSITIONT",    "COLOR",  "FOG",   "DEPTH",    "SAMPLE"};

constexpr uint32_t kShaderInfoSize = 32;  // the fixed words before the pixel interpolators
constexpr uint32_t kConstantDescriptionSize = 20;
constexpr uint32_t kDefinitionHeaderSize = 20;
constexpr uint32_t kIntegerRegisterBase = 8992;

// Reads big-endian words from one checked range of the blob.
class Reader {
 public:
  Reader(std::span<const uint8_t> blob, std::string& error) : blob_(blob), error_(error) {}

  // True when [offset, offset + size) lies inside [0, limit); else sets the
  // error to "<what> (...) runs past ...".
  bool Inside(uint64_t offset, uint64_t size, uint64_t limit, const char* what, const char* part) {
    // Comparing with `limit - offset` avoids the sum `offset + size`, which could wrap; the first
    // test keeps the subtraction from going below zero. Offset 0x30 with size 0x10 just fits a
    // limit of 0x40.
    if (offset <= limit && size <= limit - offset) return true;
    error_ = fmt::format("{} (offset 0x{:X}, 0x{:X} bytes) runs past the {} (0x{:X} bytes)", what,
                         offset, size, part, limit);
    return false;
  }
  // These accessors do no range check of their own; the caller must have established the range.
  uint32_t Word(uint64_t offset) const { return ReadBe32(blob_.data() + offset); }
  uint16_t Half(uint64_t offset) const { return ReadBe16(blob_.data() + offset); }
  const uint8_t* At(uint64_t offset) const { return blob_.data() + offset; }

 private:
  std::span<const uint8_t> blob_;
  std::string& error_;
};

bool ParseConstantTable(Reader& in, uint32_t tableOffset, uint32_t virtualSize, ContainerView& view,
                        std::string& error) {
  // Offsets stored in the table count from `base`, four bytes past its start. For a table at 0x40
  // the count is read at 0x50 and the offset of the descriptions at 0x54, both within the 24 bytes
  // checked below.
  const uint64_t base = uint64_t{tableOffset} + 4;
  if (!in.Inside(tableOffset, 4 + 20, virtualSize, "the constant table header", "virtual part")) {
    return false;
  }
  const uint32_t count = in.Word(base + 12);
  const uint64_t first = base + in.Word(base + 16);
  if (!in.Inside(first, uint64_t{count} * kConstantDescriptionSize, virtualSize,
                 "the constant descriptions", "virtual part")) {
    return false;
  }
  // Reserving after the range check bounds the allocation by the size of the virtual part,
  // whatever count the table claims.
  view.constants.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = first + uint64_t{i} * kConstantDescriptionSize;
    const uint64_t nameAt = base + in.Word(at);
    // A name offset at or past the end of the virtual part skips the loop and is reported as
    // unterminated.
    uint64_t end = nameAt;
    while (end < virtualSize && *in.At(end) != 0) ++end;
    if (end >= virtualSize) {
      error = fmt::format("the name of constant description {} (offset 0x{:X}) is not terminated "
                          "inside the virtual part (0x{:X} bytes)",
                          i, nameAt, virtualSize);
      return false;
    }
    ConstantDescription description;
    description.name.assign(reinterpret_cast<const char*>(in.At(nameAt)), end - nameAt);
    description.registerSet = in.Half(at + 4);
    description.firstRegister = in.Half(at + 6);
    description.registerCount = in.Half(at + 8);
    view.constants.push_back(std::move(description));
  }
  return true;
}

// The table holds two lists, float definitions and then integer definitions, and a zero word ends
// each. Float entries take 8 bytes and point to their values; integer entries carry their words
// inline.
bool ParseDefinitionTable(Reader& in, uint32_t tableOffset, uint32_t virtualSize,
                          uint32_t containerSize, bool isPixel, ContainerView& view) {
  uint64_t at = uint64_t{tableOffset} + kDefinitionHeaderSize;
  if (!in.Inside(tableOffset, kDefinitionHeaderSize, virtualSize, "the definition table header",
                 "virtual part")) {
    return false;
  }
  for (;;) {
    if (!in.Inside(at, 4, virtualSize, "the float definitions", "virtual part")) return false;
    const uint32_t head = in.Word(at);
    if (head == 0) {
      at += 4;
      break;
    }
    // The second check waits until the head is known to be non-zero, because the 4-byte terminator
    // may be the last word of the virtual part.
    if (!in.Inside(at, 8, virtualSize, "the float definitions", "virtual part")) return false;
    FloatDefinition definition;
    // Pixel shader registers are stored with 256 added: a stored 260 is register 4.
    definition.firstRegister = (head >> 16) - (isPixel ? 256u : 0u);
    // The low half counts components and is rounded up to whole registers: 6 components give (6 +
    // 3) / 4 = 2 registers, or 32 bytes of values.
    definition.registerCount = ((head & 0xFFFF) + 3) / 4;
    // The value offset counts from the start of the physical part, so the range is checked against
    // the whole container.
    const uint64_t values = uint64_t{virtualSize} + in.Word(at + 4);
    if (!in.Inside(values, uint64_t{definition.registerCount} * 16, containerSize,
                   "the values of a float definition", "container")) {
      return false;
    }
    definition.values = in.At(values);
    view.floatDefinitions.push_back(definition);
    at += 8;
  }
  for (;;) {
    if (!in.Inside(at, 4, virtualSize, "the integer definitions", "virtual part")) return false;
    const uint32_t head = in.Word(at);
    if (head == 0) break;
    const uint32_t count = head & 0xFFFF;
    if (!in.Inside(at + 4, uint64_t{count} * 4, virtualSize, "an integer definition",
                   "virtual part")) {
      return false;
    }
    if (count != 0) {
      IntegerDefinition definition;
      // The subtraction is signed, so a number below the base gives a negative value instead of
      // wrapping. A stored 8996 gives (8996 - 8992) / 4 = 1.
      definition.firstRegister = (static_cast<int32_t>(head >> 16) -
                                  static_cast<int32_t>(kIntegerRegisterBase)) / 4;
      for (uint32_t i = 0; i < count; ++i) definition.words.push_back(in.Word(at + 4 + 4 * i));
      view.integerDefinitions.push_back(std::move(definition));
    }
    // The step is at least 4 bytes even for a count of zero, so the loop ends at the range check
    // if no terminator comes.
    at += 4 + uint64_t{count} * 4;
  }
  return true;
}

bool CheckUsage(uint32_t usage, const char* what, uint32_t index, std::string& error) {
  if (usage < kUsageCount) return true;
  error = fmt::format("{} {} has usage {}, which names no vertex-data role", what, index, usage);
  return false;
}

// Slots are 12 bytes. With 12 slots, address 10 and length 2 cover slots 10 and 11 and pass, while
// length 3 is refused. A length of zero executes nothing, so its address is not checked.
bool CheckExecRanges(std::span<const uint8_t> microcode, std::string& error) {
  const uint32_t slots = static_cast<uint32_t>(microcode.size() / 12);
  const uint32_t count = ControlFlowLength(microcode);
  for (uint32_t k = 0; k < count; ++k) {
    const uint64_t instruction = ControlFlowInstruction(microcode, k);
    if (!IsExecOpcode(static_cast<uint32_t>(instruction >> 44) & 0xF)) continue;
    const uint32_t address = instruction & 0xFFF;
    const uint32_t length = (instruction >> 12) & 0x7;
    if (length != 0 && address + length > slots) {
      error = fmt::format("control-flow instruction {} executes slots {} to {}, past the end of "
                          "the microcode ({} slots)",
                          k, address, address + length - 1, slots);
      return false;
    }
  }
  return true;
}

}  // namespace

bool IsExecOpcode(uint32_t opcode) {
  return (opcode >= 1 && opcode <= 6) || opcode == 13 || opcode == 14;
}

const char* UsageName(uint32_t usage) { return usage < kUsageCount ? kUsageNames[usage] : ""; }
const char* UsageSemantic(uint32_t usage) {
  return usage < kUsageCount ? kUsageSemantics[usage] : "";
}

// Assembling the word from bytes works for any alignment and host byte order. Widening before the
// shift keeps a high first byte out of the sign bit of an int.
uint32_t ReadBe32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint16_t ReadBe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Two 48-bit instructions share a 12-byte slot. The even one takes w0 and the low half of w1 as
// its top 16 bits; the odd one takes the high half of w1 as its lowest 16 bits and w2 above them.
// The caller must keep `index` within the whole slots of the microcode.
uint64_t ControlFlowInstruction(std::span<const uint8_t> microcode, uint32_t index) {
  const uint8_t* slot = microcode.data() + (index / 2) * 12;
  const uint64_t w0 = ReadBe32(slot), w1 = ReadBe32(slot + 4), w2 = ReadBe32(slot + 8);
  if (index % 2 == 0) return w0 | (w1 & 0xFFFF) << 32;
  return (w1 >> 16) | w2 << 16;
}

// Control flow ends where the first executed slot begins, so the walk lowers `limit` to the
// smallest non-zero exec address it meets. In 120 bytes of microcode whose lowest exec address is
// 2, the limit drops to 24 and the result is 4 instructions. Without such an address, all whole
// slots count.
uint32_t ControlFlowLength(std::span<const uint8_t> microcode,
                           const std::function<void(uint32_t, uint64_t)>& visit) {
  uint64_t limit = microcode.size();
  for (uint64_t offset = 0; offset + 12 <= limit; offset += 12) {
    for (uint32_t half = 0; half < 2; ++half) {
      const uint32_t index = static_cast<uint32_t>(offset / 12 * 2 + half);
      const uint64_t instruction = ControlFlowInstruction(microcode, index);
      if (visit) visit(index, instruction);
      const uint32_t address = instruction & 0xFFF;
      // Address 0 is skipped, since it would pull the limit down to zero.
      if (IsExecOpcode(static_cast<uint32_t>(instruction >> 44) & 0xF) && address != 0 &&
          uint64_t{address} * 12 < limit) {
        limit = uint64_t{address} * 12;
      }
    }
  }
  return static_cast<uint32_t>(limit / 12 * 2);
}

// `view` is reset first and may be partly filled when the result is false; use it only after
// success.
bool ParseShaderContainer(std::span<const uint8_t> blob, ContainerView& view, std::string& error) {
  view = ContainerView{};
  Reader in(blob, error);
  if (blob.size() < kContainerHeaderSize) {
    error = fmt::format("the container is {} bytes, shorter than its {}-byte header", blob.size(),
                        kContainerHeaderSize);
    return false;
  }
  const uint32_t flags = in.Word(0);
  view.isVertexShader = (flags & 1) != 0;
  view.virtualSize = in.Word(4);
  view.physicalSize = in.Word(8);
  // The 64-bit sum of two 32-bit sizes cannot wrap. A blob longer than the sum is accepted, and
  // its extra bytes lie outside the limits used below.
  const uint64_t total = uint64_t{view.virtualSize} + view.physicalSize;
  if (view.virtualSize < kContainerHeaderSize || total > blob.size()) {
    error = fmt::format("the container's sizes (virtual 0x{:X}, physical 0x{:X}) do not fit its "
                        "0x{:X} bytes",
                        view.virtualSize, view.physicalSize, blob.size());
    return false;
  }
  const uint32_t size = static_cast<uint32_t>(total);
  const uint32_t constantTableOffset = in.Word(16);
  const uint32_t definitionTableOffset = in.Word(20);
  const uint32_t shaderOffset = in.Word(24);

  // The fixed part of a vertex shader's description is one word longer, 36 bytes against 32, which
  // is where its variable part starts below.
  if (!in.Inside(shaderOffset, kShaderInfoSize + (view.isVertexShader ? 4 : 0), view.virtualSize,
                 "the shader description", "virtual part")) {
    return false;
  }
  const uint32_t microcodeOffset = in.Word(shaderOffset);
  const uint32_t microcodeSize = in.Word(shaderOffset + 4);
  if (!in.Inside(microcodeOffset, microcodeSize, view.physicalSize, "the microcode",
                 "physical part")) {
    return false;
  }
  view.microcode = blob.subspan(uint64_t{view.virtualSize} + microcodeOffset, microcodeSize);
  view.pixelPositionInfo = in.Word(shaderOffset + 12);
  // The count is a 5-bit field, so it is at most 31; a word of 0x60 gives 3.
  const uint32_t interpolatorCount = (in.Word(shaderOffset + 20) >> 5) & 0x1F;

  uint64_t interpolatorsAt = 0;
  if (view.isVertexShader) {
    const uint32_t skip = in.Word(shaderOffset + 24);
    const uint32_t elementCount = in.Word(shaderOffset + 28);
    const uint64_t elementsAt = uint64_t{shaderOffset} + 36 + uint64_t{skip} * 4;
    // One check covers the skipped words, the elements and the interpolators behind them. With the
    // description at 0x100, 2 skipped words and 3 elements, the elements start at 0x12C and the
    // interpolators at 0x138.
    if (!in.Inside(uint64_t{shaderOffset} + 36,
                   (uint64_t{skip} + elementCount + interpolatorCount) * 4, view.virtualSize,
                   "the vertex elements and interpolators", "virtual part")) {
      return false;
    }
    for (uint32_t i = 0; i < elementCount; ++i) {
      const uint32_t word = in.Word(elementsAt + 4 * i);
      // The usage later becomes part of a generated identifier, and UsageName returns an empty
      // text for a number outside its table, so such a shader is refused here.
      if (!CheckUsage((word >> 12) & 0xF, "vertex element", i, error)) return false;
      view.vertexElements.push_back(word);
    }
    interpolatorsAt = elementsAt + uint64_t{elementCount} * 4;
  } else {
    view.pixelOutputs = in.Word(shaderOffset + 28);
    interpolatorsAt = uint64_t{shaderOffset} + 32;
    if (!in.Inside(interpolatorsAt, uint64_t{interpolatorCount} * 4, view.virtualSize,
                   "the interpolators", "virtual part")) {
      return false;
    }
  }
  for (uint32_t i = 0; i < interpolatorCount; ++i) {
    const uint32_t word = in.Word(interpolatorsAt + 4 * i);
    if (!CheckUsage((word >> 4) & 0xF, "interpolator", i, error)) return false;
    view.interpolators.push_back(word);
  }

  // An offset of zero means that the container has no such table, which is not an error.
  view.hasConstantTable = constantTableOffset != 0;
  if (view.hasConstantTable &&
      !ParseConstantTable(in, constantTableOffset, view.virtualSize, view, error)) {
    return false;
  }
  view.hasDefinitionTable = definitionTableOffset != 0;
  if (view.hasDefinitionTable &&
      !ParseDefinitionTable(in, definitionTableOffset, view.virtualSize, size,
                            !view.isVertexShader, view)) {
    return false;
  }
  return CheckExecRanges(view.microcode, error);
}

}  // namespace orvane::shader_recompiler
