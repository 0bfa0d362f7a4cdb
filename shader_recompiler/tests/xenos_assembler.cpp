/*
 * Encodes instruction structs into three-word ALU and fetch instructions and 48-bit control-flow
 * words, then packs both into big-endian microcode and a shader container. A test builds control
 * flow with addresses counted from its first instruction; BuildMicrocode moves them past the
 * control-flow block. The resulting bytes go into a ContainerSpec, which BuildContainer lays out
 * with its tables and Translate hands to the recompiler. Values too wide for their field are cut
 * to its width rather than reported.
 */
#include "xenos_assembler.h"

#include <gtest/gtest.h>

namespace orvane::shader_recompiler::testing {
namespace {

uint32_t Bit(bool value, uint32_t bit) { return value ? 1u << bit : 0u; }
// The mask keeps an oversized value out of the neighbouring fields, and turns a negative number
// cast to unsigned into two's complement of the field's width: -1 in five bits becomes 0x1F.
// `count` must stay below 32, since a wider shift is undefined.
uint32_t Field(uint32_t value, uint32_t first, uint32_t count) {
  return (value & ((1u << count) - 1)) << first;
}
uint64_t Field64(uint64_t value, uint32_t first, uint32_t count) {
  return (value & ((uint64_t{1} << count) - 1)) << first;
}

// An unknown letter fails the running test without stopping it, and encoding goes on as if it were
// x.
uint32_t ComponentIndex(char letter) {
  switch (letter) {
    case 'x': return 0;
    case 'y': return 1;
    case 'z': return 2;
    case 'w': return 3;
    default: ADD_FAILURE() << "no component " << letter; return 0;
  }
}

// A temporary needs only six bits, which leaves bit 7 for its absolute flag: temporary 5 with
// absolute gives 0x85. A constant index takes the whole byte, so its absolute flag travels in word
// 0 instead.
uint32_t RegisterByte(const AluSource& source) {
  return source.temporary ? (source.reg & 0x3F) | Bit(source.absolute, 7) : source.reg & 0xFF;
}

void PutBe16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value);
}

void AppendBe32(std::vector<uint8_t>& bytes, uint32_t value) {
  bytes.resize(bytes.size() + 4);
  PutBe32(bytes, bytes.size() - 4, value);
}

// The count has three bits, so 8 would wrap to 0. The twelve sequence bits give two to each of six
// instructions.
uint64_t ExecForm(uint32_t opcode, uint32_t address, uint32_t count, uint32_t sequence) {
  return Field64(address, 0, 12) | Field64(count, 12, 3) | Field64(sequence, 16, 12) |
         Field64(opcode, 44, 4);
}

}  // namespace

void PutBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 24);
  bytes[at + 1] = static_cast<uint8_t>(value >> 16);
  bytes[at + 2] = static_cast<uint8_t>(value >> 8);
  bytes[at + 3] = static_cast<uint8_t>(value);
}

// Each field holds the distance from the component's own position, not the component itself, so
// "xyzw" encodes as 0. For "yyyy" the distances are 1, 0, 3 and 2, which pack to 0xB1. Positions
// past the end of a short string stay 0 and read their own component.
uint8_t SourceSwizzle(std::string_view letters) {
  uint8_t swizzle = 0;
  for (uint32_t i = 0; i < 4 && i < letters.size(); ++i) {
    swizzle |= static_cast<uint8_t>(((ComponentIndex(letters[i]) + 4 - i) % 4) << (2 * i));
  }
  return swizzle;
}

InstructionWords Encode(const Alu& a) {
  InstructionWords w{};
  w[0] = Field(a.vectorDest, 0, 6) | Bit(a.constantAbsolute, 7) | Field(a.scalarDest, 8, 6) |
         Bit(a.zeroUnwritten, 14) | Bit(a.exports, 15) | Field(a.vectorMask, 16, 4) |
         Field(a.scalarMask, 20, 4) | Bit(a.vectorSaturate, 24) | Bit(a.scalarSaturate, 25) |
         Field(a.scalarOp, 26, 6);
  // Operands are packed in reverse, src3 in the lowest bits and src1 in the highest, and word 2
  // keeps the same order.
  w[1] = Field(a.src3.swizzle, 0, 8) | Field(a.src2.swizzle, 8, 8) | Field(a.src1.swizzle, 16, 8) |
         Bit(a.src3.negate, 24) | Bit(a.src2.negate, 25) | Bit(a.src1.negate, 26) |
         Bit(a.predicateCondition, 27) | Bit(a.predicated, 28) | Bit(a.relativeA0, 29) |
         Bit(a.relativeSecond, 30) | Bit(a.relativeFirst, 31);
  // The top three bits tell temporaries from float constants; a clear bit makes the register byte
  // a constant index.
  w[2] = Field(RegisterByte(a.src3), 0, 8) | Field(RegisterByte(a.src2), 8, 8) |
         Field(RegisterByte(a.src1), 16, 8) | Field(a.vectorOp, 24, 5) |
         Bit(a.src3.temporary, 29) | Bit(a.src2.temporary, 30) | Bit(a.src1.temporary, 31);
  return w;
}

// Codes take three bits each, and letters missing at the end count as '_'. "xyz_" gives 0, 1, 2
// and 7, packed as 0xE88.
uint32_t DestSwizzle(std::string_view letters) {
  uint32_t swizzle = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    const char letter = i < letters.size() ? letters[i] : '_';
    const uint32_t code = letter == '0' ? 4 : letter == '1' ? 5 : letter == '_' ? 7
                                                                : ComponentIndex(letter);
    swizzle |= code << (3 * i);
  }
  return swizzle;
}

// Bits 0 to 4 of word 0, where the texture form puts its opcode, stay zero here. `expAdjust` and
// `offset` are signed and are cut to 6 and 23 bits in two's complement.
InstructionWords Encode(const VertexFetch& f) {
  InstructionWords w{};
  w[0] = Field(f.indexReg, 5, 6) | Field(f.dest, 12, 6) | Field(f.fetchConstant, 20, 5) |
         Field(f.selector, 25, 2) | Field(f.indexComponent, 30, 2);
  w[1] = Field(f.swizzle, 0, 12) | Bit(f.isSigned, 12) | Bit(f.isInteger, 13) |
         Bit(f.signedRange, 14) | Bit(f.rounded, 15) | Field(f.format, 16, 6) |
         Field(static_cast<uint32_t>(f.expAdjust), 24, 6) | Bit(f.mini, 30) | Bit(f.predicated, 31);
  w[2] = Field(f.stride, 0, 8) | Field(static_cast<uint32_t>(f.offset), 8, 23) |
         Bit(f.predicateCondition, 31);
  return w;
}

// Coordinates take two bits each, so "xyz" packs to 0x24. The offsets are signed five-bit numbers
// of half texels, which limits them to -16 through 15.
InstructionWords Encode(const TextureFetch& f) {
  InstructionWords w{};
  uint32_t coordinates = 0;
  for (uint32_t j = 0; j < 3 && j < f.coordinates.size(); ++j) {
    coordinates |= ComponentIndex(f.coordinates[j]) << (2 * j);
  }
  w[0] = Field(f.opcode, 0, 5) | Field(f.src, 5, 6) | Field(f.dest, 12, 6) |
         Field(f.fetchConstant, 20, 5) | Bit(f.texelCoordinates, 25) | Field(coordinates, 26, 6);
  w[1] = Field(f.swizzle, 0, 12) | Bit(f.useLod, 29) | Bit(f.predicated, 31);
  w[2] = Field(f.dimension, 14, 2) | Field(static_cast<uint32_t>(f.offsetX), 16, 5) |
         Field(static_cast<uint32_t>(f.offsetY), 21, 5) |
         Field(static_cast<uint32_t>(f.offsetZ), 26, 5) | Bit(f.predicateCondition, 31);
  return w;
}

uint64_t Exec(uint32_t address, uint32_t count, bool end, uint32_t sequence) {
  return ExecForm(end ? 2 : 1, address, count, sequence);
}

// Bit 42 holds the value the bool must have for the block to run; PredExec uses the same bit for
// the predicate.
uint64_t BoolExec(uint32_t address, uint32_t count, uint32_t boolAddress, bool condition, bool end,
                  uint32_t sequence) {
  return ExecForm(end ? 4 : 3, address, count, sequence) | Field64(boolAddress, 34, 8) |
         Field64(condition, 42, 1);
}

uint64_t PredExec(uint32_t address, uint32_t count, bool condition, bool end, uint32_t sequence) {
  return ExecForm(end ? 6 : 5, address, count, sequence) | Field64(condition, 42, 1);
}

uint64_t LoopStart(uint32_t loopConstant) {
  return Field64(loopConstant, 16, 5) | Field64(7, 44, 4);
}

// BuildMicrocode leaves the loop and jump opcodes alone, so `continueIndex` and the jump targets
// are stored exactly as given, unlike exec addresses.
uint64_t LoopEnd(uint32_t continueIndex, uint32_t loopConstant, bool predicatedBreak,
                 bool condition) {
  return Field64(continueIndex, 0, 13) | Field64(loopConstant, 16, 5) |
         Field64(predicatedBreak, 21, 1) | Field64(condition, 42, 1) | Field64(8, 44, 4);
}

// All three jump forms share opcode 11. Bits 13 and 14 tell them apart: both clear tests a bool,
// bit 14 tests the predicate and bit 13 jumps unconditionally.
uint64_t Jump(uint32_t target, bool condition, uint32_t boolAddress) {
  return Field64(target, 0, 13) | Field64(boolAddress, 34, 8) | Field64(condition, 42, 1) |
         Field64(11, 44, 4);
}

uint64_t PredJump(uint32_t target, bool condition) {
  return Field64(target, 0, 13) | Field64(1, 14, 1) | Field64(condition, 42, 1) |
         Field64(11, 44, 4);
}

uint64_t Goto(uint32_t target) {
  return Field64(target, 0, 13) | Field64(1, 13, 1) | Field64(11, 44, 4);
}

// Two 48-bit control-flow instructions fill three words, the size of one ALU or fetch instruction,
// so the number of pairs is also the address of the first instruction. Three control-flow entries
// are padded to four, `base` becomes 2, and an exec address of 0 turns into 2, byte 24 of the
// microcode.
std::vector<uint8_t> BuildMicrocode(std::vector<uint64_t> controlFlow,
                                    const std::vector<InstructionWords>& instructions) {
  if (controlFlow.size() % 2) controlFlow.push_back(kNop);
  const uint32_t base = static_cast<uint32_t>(controlFlow.size() / 2);
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < controlFlow.size(); i += 2) {
    uint64_t pair[2] = {controlFlow[i], controlFlow[i + 1]};
    for (uint64_t& instruction : pair) {
      const uint32_t opcode = static_cast<uint32_t>(instruction >> 44) & 0xF;
      // The address lies in the lowest bits, so a plain addition moves it. The sum must stay below
      // 4096, or it carries into the count field.
      if ((opcode >= 1 && opcode <= 6) || opcode == 13 || opcode == 14) instruction += base;
    }
    AppendBe32(bytes, static_cast<uint32_t>(pair[0]));
    // The middle word is shared: its low half ends the first instruction and its high half starts
    // the second.
    AppendBe32(bytes, static_cast<uint32_t>((pair[0] >> 32) & 0xFFFF) |
                          static_cast<uint32_t>(pair[1] & 0xFFFF) << 16);
    AppendBe32(bytes, static_cast<uint32_t>(pair[1] >> 16));
  }
  for (const InstructionWords& words : instructions) {
    for (uint32_t word : words) AppendBe32(bytes, word);
  }
  return bytes;
}

// Here the usage lies below the usage index; InterpolatorWord has them the other way round.
uint32_t VertexElement(uint32_t fetchAddress, uint32_t usage, uint32_t usageIndex) {
  return (fetchAddress & 0xFFF) | (usage & 0xF) << 12 | (usageIndex & 0xF) << 16;
}

uint32_t InterpolatorWord(uint32_t usage, uint32_t usageIndex, uint32_t reg) {
  return (usageIndex & 0xF) | (usage & 0xF) << 4 | (reg & 0xF) << 8;
}

// Writes a 36-byte header, the shader info and the optional tables, then the physical part. Header
// offsets are filled in as each piece is placed, and an offset left at 0 means that the table is
// absent.
BuiltContainer BuildContainer(const ContainerSpec& spec) {
  BuiltContainer built;
  std::vector<uint8_t>& v = built.bytes;
  v.assign(36, 0);
  PutBe32(v, 0, 0x102A1100u | (spec.vertex ? 1 : 0));

  // Physical part: the microcode, then the float literal values.
  std::vector<uint8_t> physical = spec.microcode;
  std::vector<uint32_t> valueOffsets;
  for (const FloatLiteral& literal : spec.floats) {
    // Taken before the values are appended, so it is the literal's start, counted from the
    // beginning of the physical part: after 24 bytes of microcode the first literal is at 24.
    valueOffsets.push_back(static_cast<uint32_t>(physical.size()));
    for (uint32_t value : literal.values) AppendBe32(physical, value);
  }

  built.shaderInfoOffset = static_cast<uint32_t>(v.size());
  PutBe32(v, 24, built.shaderInfoOffset);
  // The interpolator count starts at bit 5, so two interpolators give 0x40.
  const uint32_t interpolatorInfo = static_cast<uint32_t>(spec.interpolators.size()) << 5;
  for (uint32_t word : {0u, static_cast<uint32_t>(spec.microcode.size()), 0u,
                        spec.pixelPositionInfo, 0u, interpolatorInfo}) {
    AppendBe32(v, word);
  }
  if (spec.vertex) {
    AppendBe32(v, 0);  // element skip
    AppendBe32(v, static_cast<uint32_t>(spec.vertexElements.size()));
    AppendBe32(v, 0);
    for (uint32_t element : spec.vertexElements) AppendBe32(v, element);
  } else {
    AppendBe32(v, 0);
    AppendBe32(v, spec.pixelOutputs);
  }
  for (uint32_t word : spec.interpolators) AppendBe32(v, word);

  if (spec.constantTable || !spec.constants.empty()) {
    built.constantTableOffset = static_cast<uint32_t>(v.size());
    PutBe32(v, 16, built.constantTableOffset);
    // Offsets inside the table count from `base`, one word past the offset stored in the header.
    // All records are reserved at once so that the names can follow them: with two constants the
    // first name starts at `base` + 60.
    const size_t base = v.size() + 4;
    v.resize(base + 20 + 20 * spec.constants.size(), 0);
    PutBe32(v, base + 12, static_cast<uint32_t>(spec.constants.size()));
    PutBe32(v, base + 16, 20);
    for (size_t i = 0; i < spec.constants.size(); ++i) {
      const ConstantEntry& entry = spec.constants[i];
      const size_t at = base + 20 + 20 * i;
      // The name is appended further down, so the current end of `v` is where it will start.
      PutBe32(v, at, static_cast<uint32_t>(v.size() - base));
      PutBe16(v, at + 4, entry.registerSet);
      PutBe16(v, at + 6, entry.firstRegister);
      PutBe16(v, at + 8, entry.registerCount);
      v.insert(v.end(), entry.name.begin(), entry.name.end());
      v.push_back(0);
    }
    while (v.size() % 4) v.push_back(0);
  }

  if (spec.definitionTable || !spec.floats.empty() || !spec.integers.empty()) {
    built.definitionTableOffset = static_cast<uint32_t>(v.size());
    PutBe32(v, 20, built.definitionTableOffset);
    v.resize(v.size() + 20, 0);
    for (size_t i = 0; i < spec.floats.size(); ++i) {
      const FloatLiteral& literal = spec.floats[i];
      // Register 250 of a pixel shader is stored as 506; with four values the entry's first word
      // is 0x01FA0004.
      const uint32_t stored = literal.reg + (spec.vertex ? 0 : 256);
      AppendBe32(v, stored << 16 | static_cast<uint32_t>(literal.values.size()));
      AppendBe32(v, valueOffsets[i]);
    }
    // A zero word closes the float entries, and another closes the integers. Integer words stand
    // inline in their entry, whereas a float entry only points at values in the physical part.
    AppendBe32(v, 0);
    for (const IntegerLiteral& literal : spec.integers) {
      AppendBe32(v, (8992 + 4 * literal.reg) << 16 | static_cast<uint32_t>(literal.words.size()));
      for (uint32_t word : literal.words) AppendBe32(v, word);
    }
    AppendBe32(v, 0);
  }

  // Both sizes have to be written before the physical part is appended, as `v` still holds only
  // the first part.
  PutBe32(v, 4, static_cast<uint32_t>(v.size()));
  PutBe32(v, 8, static_cast<uint32_t>(physical.size()));
  v.insert(v.end(), physical.begin(), physical.end());
  return built;
}

// One exec runs everything, so the instruction count must fit its three-bit field.
ContainerSpec SimpleShader(bool vertex, const std::vector<InstructionWords>& instructions,
                           uint32_t sequence) {
  ContainerSpec spec;
  spec.vertex = vertex;
  spec.microcode = BuildMicrocode(
      {Exec(0, static_cast<uint32_t>(instructions.size()), true, sequence)}, instructions);
  return spec;
}

// A refusal is a non-fatal failure: the test goes on with whatever text `out` holds. Passing a
// recompiler lets the caller inspect its state afterwards.
std::string Translate(const ContainerSpec& spec, ShaderRecompiler* recompiler) {
  ShaderRecompiler local;
  ShaderRecompiler& target = recompiler != nullptr ? *recompiler : local;
  std::string error;
  const std::vector<uint8_t> bytes = BuildContainer(spec).bytes;
  EXPECT_TRUE(target.recompile(bytes, "", error)) << error;
  return target.out;
}

}  // namespace orvane::shader_recompiler::testing
