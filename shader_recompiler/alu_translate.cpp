// ALU instructions: a vector and a scalar operation that execute together,
// with their operands, destinations, exports and predication.

#include <cstdio>

#include "shader_recompiler/instruction_bits.h"
#include "shader_recompiler/shader_recompiler.h"

namespace orvane::shader_recompiler {
namespace {

// Opcodes and export registers that the code below tests by name; the other opcodes appear as
// plain numbers in the switches.
constexpr uint32_t kVectorMultiplyAdd = 11;
constexpr uint32_t kVectorCube = 18;
constexpr uint32_t kVectorDistance = 28;
constexpr uint32_t kScalarRetainPrevious = 50;
constexpr uint32_t kExportAddress = 32;
constexpr uint32_t kExportDepth = 61;

// Bit i of the mask selects component i, in ascending order: mask 0xA gives "yw", mask 0 an empty
// string.
std::string MaskLetters(uint32_t mask) {
  std::string letters;
  for (uint32_t i = 0; i < 4; ++i) {
    if (mask & (1u << i)) letters += kComponents[i];
  }
  return letters;
}

// The set holds 32 registers per word: index 37 sets bit 5 of word 1.
void SetBit(ConstantSet& set, uint32_t index) { set[index / 32] |= 1u << (index % 32); }

// The fields of one ALU instruction.
struct Alu {
  // Takes out the fields that translateAlu needs more than once. The operand fields are left to
  // formatAluOperand, which reads them from the raw words.
  explicit Alu(const InstructionWords& w)
      : vectorDest(Bits(w[0], 0, 6)),
        scalarDest(Bits(w[0], 8, 6)),
        exports(Bit(w[0], 15)),
        vectorMask(Bits(w[0], 16, 4)),
        scalarMask(Bits(w[0], 20, 4)),
        vectorSaturate(Bit(w[0], 24)),
        scalarSaturate(Bit(w[0], 25)),
        scalarOp(Bits(w[0], 26, 6)),
        predicateCondition(Bit(w[1], 27)),
        predicated(Bit(w[1], 28)),
        vectorOp(Bits(w[2], 24, 5)) {}
  // For an export, vectorDest is the number of the export register, and the scalar result goes to
  // that export too; scalarDest then plays no part.
  uint32_t vectorDest, scalarDest;
  bool exports;
  uint32_t vectorMask, scalarMask;
  bool vectorSaturate, scalarSaturate;
  uint32_t scalarOp;
  bool predicateCondition, predicated;
  uint32_t vectorOp;
};

// An operation with the same operand twice is just a move, so the call is dropped: max of r1.x and
// r1.x becomes r1.x. The test compares the formatted text.
std::string MaxOrMin(const char* function, const std::string& a, const std::string& b) {
  return a == b ? a : fmt::format("{}({}, {})", function, a, b);
}

}  // namespace

// Formats one operand of the instruction held in alu_, which translateAlu must have set. Kinds 0
// to 2 are the three vector sources. Kinds 3 and 4 are the two scalar operands, both taken from
// the third source; kinds 5 and 6 are their constant and temporary forms. A componentMask of 0
// lets the vector opcode decide which components are read. Formatting also marks float constants
// as used, so it has a side effect.
std::string ShaderRecompiler::formatAluOperand(uint32_t kind, uint32_t componentMask) {
  const uint32_t w0 = alu_[0], w1 = alu_[1], w2 = alu_[2];
  const uint32_t source = kind <= 1 ? kind : 2;  // 0, 1, 2 for sources 1, 2, 3
  // The first source has the highest byte: sources 0, 1 and 2 start at bits 16, 8 and 0, in both
  // words.
  const uint32_t swizzle = Bits(w1, 16 - 8 * source, 8);
  const uint32_t registerByte = Bits(w2, 16 - 8 * source, 8);
  const bool temporary1 = Bit(w2, 31), temporary2 = Bit(w2, 30), temporary3 = Bit(w2, 29);
  const bool isTemporary =
      kind == 6 || (kind != 5 && Bit(w2, 31 - source));
  const bool negate = Bit(w1, 26 - source);
  // A temporary needs only six bits for its number, so bit 7 of its byte can hold the absolute
  // flag. A constant uses the whole byte as its index, and its flag sits in the first word. Kind 6
  // uses that one as well, because the register byte there belongs to the constant operand.
  const bool absolute = isTemporary && kind != 6 ? Bit(registerByte, 7) : Bit(w0, 7);

  std::string text;
  if (isTemporary) {
    // In kind 6 the number is pieced together from spare bits: bits 2 to 5 of the swizzle, the
    // third temporary flag as bit 1 and the lowest opcode bit as bit 0. Swizzle 0x14, flag set and
    // opcode 43 give 20 + 2 + 1, so r23. The test for readsVectorDest in translateAlu repeats this
    // formula and must stay in step.
    const uint32_t number = kind == 6 ? (Bits(w1, 0, 8) & 0x3C) | (uint32_t{temporary3} << 1) |
                                            (Bits(w0, 26, 6) & 1)
                                      : registerByte & 0x3F;
    text = fmt::format("r{}", number);
  } else {
    const uint32_t index = registerByte;
    // The first constant operand of the instruction takes its relative flag from bit 31, later
    // ones from bit 30. Source 2 is the first only when sources 1 and 2 are both temporaries.
    const bool first = source == 0 || (source == 1 && temporary1) ||
                       (source == 2 && temporary1 && temporary2);
    const bool relative = Bit(w1, first ? 31 : 30);
    const char* suffix = !relative ? "" : (Bit(w1, 29) ? " + a0" : " + aL");
    if (relative) {
      // The register is known only when the shader runs, so every constant counts as used.
      usedFloatConstants.fill(0xFFFFFFFFu);
    }
    // Literal constants go by their own name and are not marked as used. A relative access can
    // land on other registers, so it never takes this path.
    if (!relative && literalConstants.contains(index)) {
      text = fmt::format("c{}", index);
    } else {
      if (!relative) SetBit(usedFloatConstants, index);
      const auto named = floatConstants.find(index);
      if (named != floatConstants.end() && named->second.registerCount > 1) {
        // The index is made relative to the start of the array: register 22 of an array that
        // starts at 20 becomes element 2, plus the address register if there is one.
        text = fmt::format("{}({}{})", named->second.name, index - named->second.firstRegister,
                           suffix);
      } else if (named != floatConstants.end() && !relative) {
        text = named->second.name;
      } else {
        // This also takes a relative access based on a single-register constant, since the offset
        // may lead to other registers.
        text = fmt::format("g_C({}{})", index, suffix);
      }
    }
  }

  std::string letters;
  if (kind <= 2) {
    uint32_t set = componentMask;
    // Dot products read a fixed number of components whatever they write: four, three, or two plus
    // one for the added operand. Other operations read as many as the vector mask writes. With an
    // empty mask one component is read, which the kill and predicate tests still need.
    if (set == 0) {
      const uint32_t vectorOp = Bits(w2, 24, 5);
      if (vectorOp == 15 || vectorOp == 19) {
        set = 0xF;
      } else if (vectorOp == 16) {
        set = 0x7;
      } else if (vectorOp == 17) {
        set = source == 2 ? 0x1 : 0x3;
      } else {
        set = Bits(w0, 16, 4) != 0 ? Bits(w0, 16, 4) : 0x1;
      }
    }
    for (uint32_t i = 0; i < 4; ++i) {
      // A swizzle field is an offset from the component's own position, so a zero swizzle means
      // xyzw. For the y position a field of 3 gives (1 + 3) % 4 = 0, so x.
      if (set & (1u << i)) letters += kComponents[(i + Bits(swizzle, 2 * i, 2)) % 4];
    }
  } else if (kind == 3 || kind == 5) {
    // The first scalar operand uses the top field, which counts from w: 0 gives w and 1 gives x.
    // The second uses the lowest field, where 0 gives x.
    letters = kComponents[(Bits(swizzle, 6, 2) + 3) % 4];
  } else {
    letters = kComponents[Bits(swizzle, 0, 2)];
  }
  return fmt::format("{}{}{}.{}{}", negate ? "-" : "", absolute ? "abs(" : "", text, letters,
                     absolute ? ")" : "");
}

// Appends the HLSL for one instruction to the output. Both halves must see the registers as they
// were before it, which fixes the order: vector kills, predicate and address updates, vector
// write, scalar result in ps, scalar write, export fill-up, scalar kills. The scalar computation
// moves ahead of the vector part when it reads what that part writes.
void ShaderRecompiler::translateAlu(const InstructionWords& instruction) {
  alu_ = instruction;
  const Alu in(instruction);
  const uint32_t w0 = instruction[0], w1 = instruction[1], w2 = instruction[2];

  // A depth export writes x only.
  if (isPixelShader && in.exports && in.vectorDest == kExportDepth &&
      ((in.vectorMask | in.scalarMask) & ~1u) != 0) {
    InstructionWords copy = instruction;
    // Clears y, z and w in both write masks, so 0xF becomes 0x1. The words themselves are changed
    // because formatAluOperand reads the mask from them. The second call finds nothing left to
    // clear and goes on.
    copy[0] &= ~((0xEu << 16) | (0xEu << 20));
    translateAlu(copy);
    return;
  }

  if (!isPixelShader && !in.exports &&
      (((in.vectorMask & 1) && Bits(w0, 0, 7) == 0) ||
       ((in.scalarMask & 1) && Bits(w0, 8, 7) == 0))) {
    // Set when either half writes x of r0 in a vertex shader, even under a predicate that may turn
    // out false.
    vertexIndexOverwritten = true;
  }

  // The block opened here covers all that the instruction emits, kills included, and is closed at
  // the end of the function.
  if (in.predicated) {
    line("if ({}p0)", in.predicateCondition ? "" : "!");
    line("{{");
    ++indentation;
  }

  if (in.vectorOp >= 24 && in.vectorOp <= 27) {
    static constexpr const char* kCompare[] = {"==", ">", ">=", "!="};
    shaderFlags |= kShaderKills;
    // clip() discards the pixel on a negative value, so one component that passes the comparison
    // is enough.
    line("clip(select(any({} {} {}), -1.0, 1.0));", formatAluOperand(0, 0),
         kCompare[in.vectorOp - 24], formatAluOperand(1, 0));
  }

  // The export's name. A pixel shader's colour and depth exports are named
  // only when the shader declares that output: naming oCn or oDepth by the
  // register number alone would write an output the signature doesn't
  // have, and the shader would not compile. An export without a name, there
  // or at a register no output stands for, keeps no result.
  std::string exportName;
  if (in.exports) {
    const uint32_t n = in.vectorDest;
    if (isPixelShader) {
      if (n < 4 && (pixelOutputs & (1u << n))) {
        exportName = fmt::format("oC{}", n);
      } else if (n == kExportDepth && (pixelOutputs & 0x10)) {
        exportName = "oDepth";
        shaderFlags |= kShaderWritesDepth;
      }
    } else if (n == kExportAddress) {
      exportName = "eA";
      const uint32_t reg3 = Bits(w2, 0, 8);
      const bool temporary3 = Bit(w2, 29);
      const bool relative3 = Bit(w1, Bit(w2, 31) && Bit(w2, 30) ? 31 : 30);
      // The stream constant can be recorded only when the added operand names it directly. A
      // temporary, a relative access or a literal gives no register number to record, so only a
      // message is printed and translation goes on.
      if (in.vectorOp == kVectorMultiplyAdd && !temporary3 && !relative3 &&
          !literalConstants.contains(reg3)) {
        SetBit(memExportStreamConstants, reg3);
      } else {
        std::fprintf(stderr, "eA not written from a stream constant register (opcode %u)",
                     in.vectorOp);
      }
    } else if (n >= 33 && n <= 37) {
      // Registers 33 to 37 become eM0 to eM4; 35, for example, is eM2.
      exportName = fmt::format("eM{}", n - 33);
    } else if (n == 62) {
      exportName = "oPos";
    } else if (n == 63) {
      exportName = "oPts";
      if ((in.vectorMask | in.scalarMask) & 0x4) pointKillWritten = true;
    } else if (const auto it = interpolators.find(n); it != interpolators.end()) {
      exportName = it->second;
    }
  }
  // Without a name only the writes are dropped. Kills, p0, a0 and ps are still produced, since
  // later instructions may read them.
  const bool keepResults = !in.exports || !exportName.empty();

  // Marks where the vector text begins, so that the scalar text can be moved in front of it.
  const size_t vectorStart = out.size();
  if (in.vectorOp >= 20 && in.vectorOp <= 23) {
    // HLSL 2021 takes && on scalars only, and the operands carry as many
    // components as the write mask: the two tests are combined with and()
    // per component and the predicate takes the first, as it would from a
    // one-component write.
    static constexpr const char* kCompare[] = {"==", "!=", ">", ">="};
    line("p0 = and({} == 0.0, {} {} 0.0).x;", formatAluOperand(0, 0), formatAluOperand(1, 0),
         kCompare[in.vectorOp - 20]);
  } else if (in.vectorOp >= 29) {
    // Reads only the operand's w position and rounds to the nearest integer: 2.7 gives 3. It comes
    // before the vector write, which may overwrite the source register.
    line("a0 = (int)clamp(floor({} + 0.5), -256.0, 255.0);", formatAluOperand(0, 0x8));
  }

  // In an export, a component in both masks is written by neither half but set to 1.0 below.
  // Vector mask 0x7 and scalar mask 0xC leave xy to the vector half, w to the scalar half, and z
  // becomes 1.0.
  const uint32_t vectorWrite = in.exports ? in.vectorMask & ~in.scalarMask : in.vectorMask;
  if (vectorWrite != 0 && keepResults) {
    const std::string letters = MaskLetters(vectorWrite);
    std::string expression;
    auto a = [&] { return formatAluOperand(0, 0); };
    auto b = [&] { return formatAluOperand(1, 0); };
    auto c = [&] { return formatAluOperand(2, 0); };
    switch (in.vectorOp) {
      case 0: expression = fmt::format("{} + {}", a(), b()); break;
      case 1: expression = fmt::format("{} * {}", a(), b()); break;
      case 2: case 29: expression = MaxOrMin("max", a(), b()); break;
      case 3: expression = MaxOrMin("min", a(), b()); break;
      case 4: expression = fmt::format("{} == {}", a(), b()); break;
      case 5: expression = fmt::format("{} > {}", a(), b()); break;
      case 6: expression = fmt::format("{} >= {}", a(), b()); break;
      case 7: expression = fmt::format("{} != {}", a(), b()); break;
      case 8: expression = fmt::format("frac({})", a()); break;
      case 9: expression = fmt::format("trunc({})", a()); break;
      case 10: expression = fmt::format("floor({})", a()); break;
      case 11: expression = fmt::format("{} * {} + {}", a(), b(), c()); break;
      case 12: expression = fmt::format("select({} == 0.0, {}, {})", a(), b(), c()); break;
      case 13: expression = fmt::format("select({} >= 0.0, {}, {})", a(), b(), c()); break;
      case 14: expression = fmt::format("select({} > 0.0, {}, {})", a(), b(), c()); break;
      case 15: case 16: expression = fmt::format("dot({}, {})", a(), b()); break;
      case 17: expression = fmt::format("dot({}, {}) + {}", a(), b(), c()); break;
      case kVectorCube: {
        // The helper returns all four components; the write takes its own.
        // Assigned whole, as the bare call would be, a narrower write would
        // keep the helper's first components instead of the ones its mask
        // names.
        const uint32_t reg1 = Bits(w2, 16, 8);
        const uint32_t swizzle1 = Bits(w1, 16, 8);
        std::string from;
        // The helper takes the components at positions z, w and x of the first source, with x
        // repeated to fill four: a zero swizzle gives zwxx. The source is written as a temporary
        // register here, without formatAluOperand.
        for (uint32_t i : {2u, 3u, 0u, 0u}) from += kComponents[(i + Bits(swizzle1, 2 * i, 2)) % 4];
        expression = fmt::format("cube({}{}r{}.{}{}, cubeMapData).{}", Bit(w1, 26) ? "-" : "",
                                 Bit(reg1, 7) ? "abs(" : "", reg1 & 0x3F, from,
                                 Bit(reg1, 7) ? ")" : "", letters);
        break;
      }
      case 19: expression = fmt::format("max4({})", a()); break;
      case 20: case 21: case 22: case 23:
        // Relies on p0 having been assigned just above: the result is 0 when the test passed,
        // otherwise the first operand plus one.
        expression = fmt::format("p0 ? 0.0 : {} + 1.0", a());
        break;
      case 24: expression = fmt::format("any({} == {})", a(), b()); break;
      case 25: expression = fmt::format("any({} > {})", a(), b()); break;
      case 26: expression = fmt::format("any({} >= {})", a(), b()); break;
      case 27: expression = fmt::format("any({} != {})", a(), b()); break;
      case kVectorDistance:
        // dst() takes whole four-component operands; with operands cut to
        // the write mask, as other operations have them, the shader would
        // not compile. The write takes its components of the result.
        expression = fmt::format("dst({}, {}).{}", formatAluOperand(0, 0xF),
                                 formatAluOperand(1, 0xF), letters);
        break;
      default: break;  // 30 and 31 compute no vector result
    }
    if (!expression.empty()) {
      line("{}{}{} = {}{}{};", exportName.empty() ? fmt::format("r{}", in.vectorDest) : exportName,
           ".", letters, in.vectorSaturate ? "saturate(" : "", expression,
           in.vectorSaturate ? ")" : "");
    }
  }

  const size_t scalarStart = out.size();
  // Retaining emits no computation, but the scalar write below still copies the ps left by an
  // earlier instruction.
  if (in.scalarOp != kScalarRetainPrevious) {
    // These opcodes combine a constant with a temporary, operand kinds 5 and 6. They come in pairs
    // with the same expression because the lowest opcode bit is part of the register number.
    const bool constantForm = in.scalarOp >= 42 && in.scalarOp <= 47;
    // An operand is formatted only where the expression reads it, so that
    // only the constants the text reads are marked as used.
    auto a = [&] { return constantForm ? formatAluOperand(5, 0) : formatAluOperand(3, 0); };
    auto b = [&] { return constantForm ? formatAluOperand(6, 0) : formatAluOperand(4, 0); };
    std::string predicate;
    std::string expression;
    switch (in.scalarOp) {
      case 0: expression = fmt::format("{} + {}", a(), b()); break;
      case 1: expression = fmt::format("{} + ps", a()); break;
      case 2: expression = fmt::format("{} * {}", a(), b()); break;
      case 3: case 4: expression = fmt::format("{} * ps", a()); break;
      case 5: case 23: case 24: expression = MaxOrMin("max", a(), b()); break;
      case 6: expression = MaxOrMin("min", a(), b()); break;
      case 7: case 35: expression = fmt::format("{} == 0.0", a()); break;
      case 8: case 36: expression = fmt::format("{} > 0.0", a()); break;
      case 9: case 37: expression = fmt::format("{} >= 0.0", a()); break;
      case 10: case 38: expression = fmt::format("{} != 0.0", a()); break;
      case 11: expression = fmt::format("frac({})", a()); break;
      case 12: expression = fmt::format("trunc({})", a()); break;
      case 13: expression = fmt::format("floor({})", a()); break;
      case 14: expression = fmt::format("exp2({})", a()); break;
      // The clamped forms turn infinities into the largest finite values of
      // their sign; negative results stay negative. Clamped from the
      // smallest positive float instead, every negative result (the log of
      // a value below 1, the reciprocal of a negative value) would become
      // that tiny positive number.
      case 15: case 16: expression = fmt::format("clamp(log2({}), -FLT_MAX, FLT_MAX)", a()); break;
      case 17: case 19: expression = fmt::format("clamp(rcp({}), -FLT_MAX, FLT_MAX)", a()); break;
      case 18: expression = fmt::format("rcpf({})", a()); break;
      case 20: case 22: expression = fmt::format("clamp(rsqrt({}), -FLT_MAX, FLT_MAX)", a()); break;
      case 21: expression = fmt::format("rsqf({})", a()); break;
      case 25: expression = fmt::format("{} - {}", a(), b()); break;
      case 26: expression = fmt::format("{} - ps", a()); break;
      // The predicate opcodes leave 0 in ps when the test passes. The select reads p0 after its
      // new value has been assigned.
      case 27: predicate = fmt::format("{} == 0.0", a()); expression = "select(p0, 0.0, 1.0)"; break;
      case 28: predicate = fmt::format("{} != 0.0", a()); expression = "select(p0, 0.0, 1.0)"; break;
      case 29: predicate = fmt::format("{} > 0.0", a()); expression = "select(p0, 0.0, 1.0)"; break;
      case 30: predicate = fmt::format("{} >= 0.0", a()); expression = "select(p0, 0.0, 1.0)"; break;
      case 31:
        predicate = fmt::format("{} == 1.0", a());
        // Inverts a stored predicate: 1 gives 0, 0 gives 1, and other values such as 3 pass
        // through unchanged.
        expression = fmt::format("select({0} == 1.0, 0.0, select({0} == 0.0, 1.0, {0}))", a());
        break;
      case 32:
        predicate = fmt::format("{} - 1.0 <= 0.0", a());
        // Counts down by one and stops at zero: 3 gives ps 2 with p0 false, 1 gives ps 0 with p0
        // true.
        expression = fmt::format("select(p0, 0.0, {} - 1.0)", a());
        break;
      case 33: predicate = "false"; expression = "FLT_MAX"; break;
      case 34:
        predicate = fmt::format("{} == 0.0", a());
        expression = fmt::format("select(p0, 0.0, {})", a());
        break;
      case 39: expression = fmt::format("{} == 1.0", a()); break;
      case 40: expression = fmt::format("sqrt({})", a()); break;
      case 42: case 43: expression = fmt::format("{} * {}", a(), b()); break;
      case 44: case 45: expression = fmt::format("{} + {}", a(), b()); break;
      case 46: case 47: expression = fmt::format("{} - {}", a(), b()); break;
      case 48: expression = fmt::format("sin({})", a()); break;
      case 49: expression = fmt::format("cos({})", a()); break;
      default: break;  // 41 and 51-63 compute nothing; ps keeps its value
    }
    if (!predicate.empty()) line("p0 = {};", predicate);
    if (!expression.empty()) {
      // Saturation applies to ps itself, so a later instruction that reads ps gets the clamped
      // value too.
      line("ps = {}{}{};", in.scalarSaturate ? "saturate(" : "", expression,
           in.scalarSaturate ? ")" : "");
    }
    // Opcode 23 rounds to the nearest integer and opcode 24 rounds down: 2.7 loads 3 or 2.
    if (in.scalarOp == 23) line("a0 = (int)clamp(floor({} + 0.5), -256.0, 255.0);", a());
    if (in.scalarOp == 24) line("a0 = (int)clamp(floor({}), -256.0, 255.0);", a());

    // A scalar operation that reads the register the vector part writes goes
    // first, so that it reads the value from before the instruction.
    if (!in.exports && in.vectorMask != 0) {
      const uint32_t swizzle3 = Bits(w1, 0, 8);
      const uint32_t field0 = Bits(swizzle3, 0, 2);
      const uint32_t field3Component = (Bits(swizzle3, 6, 2) + 3) % 4;
      bool readsVectorDest;
      if (constantForm) {
        const uint32_t number = (swizzle3 & 0x3C) | (uint32_t{Bit(w2, 29)} << 1) | (in.scalarOp & 1);
        // Only the temporary operand can clash with the vector write; the other one is a constant.
        readsVectorDest = number == in.vectorDest && (in.vectorMask & (1u << field0));
      } else {
        // Both operand components are checked, whether or not the opcode uses the second one.
        readsVectorDest = Bit(w2, 29) && (Bits(w2, 0, 8) & 0x3F) == in.vectorDest &&
                          (in.vectorMask & ((1u << field3Component) | (1u << field0)));
      }
      if (readsVectorDest && scalarStart > vectorStart) {
        // Moves the lines for p0, ps and a0. With a vector write to r3.x and a scalar frac of
        // r3.x, the ps line then comes before the r3.x line.
        std::string scalarPart = out.substr(scalarStart);
        out.resize(scalarStart);
        out.insert(vectorStart, scalarPart);
      }
    }
  }

  // The scalar register is written after the vector expression has read its operands, so the
  // vector half can't see the new value. If both halves write the same register component, this
  // later write stands.
  const uint32_t scalarWrite = in.exports ? in.scalarMask & ~in.vectorMask : in.scalarMask;
  if (scalarWrite != 0 && keepResults) {
    line("{}.{} = ps;", exportName.empty() ? fmt::format("r{}", in.scalarDest) : exportName,
         MaskLetters(scalarWrite));
  }

  if (!exportName.empty()) {
    const uint32_t components = exportName == "oDepth" ? 1 : 4;
    for (uint32_t i = 0; i < components; ++i) {
      const uint32_t bit = 1u << i;
      // With bit 14 set, components that neither mask covers are filled with 0.0. Components in
      // both masks get 1.0 whatever that bit says.
      if (Bit(w0, 14) && !((in.vectorMask | in.scalarMask) & bit)) {
        line("{}.{} = 0.0;", exportName, kComponents[i]);
      } else if (in.vectorMask & in.scalarMask & bit) {
        line("{}.{} = 1.0;", exportName, kComponents[i]);
      }
    }
    // The memory export is issued after the components have been written and filled in, and uses
    // the eA set earlier. The digit in the name is passed as the element number: eM2 passes 2.
    if (exportName.size() == 3 && exportName.starts_with("eM")) {
      line("memExport(eA, {}, {}, g_MemExportStream(0), g_MemExportStream(1), "
           "g_MemExportStream(2), g_MemExportStream(3));",
           exportName, exportName[2] - '0');
    }
  }

  // The scalar kills need ps, which holds 1 where the comparison held, so they follow the scalar
  // part; any nonzero value discards the pixel.
  if (in.scalarOp >= 35 && in.scalarOp <= 39) {
    shaderFlags |= kShaderKills;
    line("clip(select(ps != 0.0, -1.0, 1.0));");
  }

  if (in.predicated) {
    --indentation;
    line("}}");
  }
}

}  // namespace orvane::shader_recompiler
