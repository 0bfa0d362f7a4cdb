// Vertex fetches (through an input attribute, a bound input or guest memory)
// and texture fetches (samples, filter weights, level-of-detail queries and
// the level-of-detail register).

#include <cstdio>

#include "shader_recompiler/instruction_bits.h"
#include "shader_recompiler/shader_recompiler.h"

namespace orvane::shader_recompiler {
namespace {

// Appends HLSL statements for fetch instructions to the shader text in out, while recording in
// members which inputs, memory slots and textures the shader needs. Both translators open a
// predicate block, print a masked assignment from a helper call or input, then write the constant
// components and close the block. The destination swizzle holds four 3-bit codes: 0 to 3 take a
// fetched component, 4 and 5 write 0.0 and 1.0, 6 and 7 leave the component untouched. Order
// matters, because vertex fetches reuse state left by an earlier full fetch and by texture fetches
// that write r0.
constexpr const char* kSwizzleLetters = "xyzw01__";

const char* TrueFalse(bool value) { return value ? "true" : "false"; }

// Fetch slot (fetch constant x 3 + selector) of a vertex fetch.
uint32_t FetchSlot(const InstructionWords& w) { return Bits(w[0], 20, 5) * 3 + Bits(w[0], 25, 2); }

// False when the codes are all 4 or above. The fetch must then be left out, since its assignment
// would have an empty mask.
bool TakesFetchedComponent(uint32_t swizzle) {
  for (uint32_t i = 0; i < 4; ++i) {
    if (Bits(swizzle, 3 * i, 3) <= 3) return true;
  }
  return false;
}

}  // namespace

// Must be paired with closePredicate under the same predicated value, or braces and indentation
// drift apart. The doubled brace is fmt's escape for a single one.
void ShaderRecompiler::openPredicate(bool predicated, bool condition) {
  if (!predicated) return;
  line("if ({}p0)", condition ? "" : "!");
  line("{{");
  ++indentation;
}

void ShaderRecompiler::closePredicate(bool predicated) {
  if (!predicated) return;
  --indentation;
  line("}}");
}

// Prints either side of the assignment from the same codes, so both sides have equal length. Codes
// 2, 4, 0, 7 give the mask "xz" and, as operand, "zx"; y is left to printConstantComponents and w
// keeps its value.
void ShaderRecompiler::printDestinationMask(uint32_t swizzle, bool asOperand) {
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t code = Bits(swizzle, 3 * i, 3);
    if (code <= 3) out += asOperand ? kSwizzleLetters[code] : kComponents[i];
  }
}

// Called after the fetch statement, because the fetch may read its index or coordinates from the
// same register: writing r1.w = 1.0 first would spoil an index held in r1.w.
void ShaderRecompiler::printConstantComponents(uint32_t registerIndex, uint32_t swizzle) {
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t code = Bits(swizzle, 3 * i, 3);
    if (code == 4 || code == 5) {
      line("r{}.{} = {};", registerIndex, kComponents[i], code == 4 ? "0.0" : "1.0");
    }
  }
}

// Tries three sources in turn: a bound input, an input attribute, then guest memory. The first two
// need an entry in vertexElements for this address.
void ShaderRecompiler::translateVertexFetch(const InstructionWords& w, uint32_t address) {
  const uint32_t destination = Bits(w[0], 12, 6);
  const uint32_t swizzle = Bits(w[1], 0, 12);
  const bool predicated = Bit(w[1], 31);
  const bool condition = Bit(w[2], 31);
  const uint32_t format = Bits(w[1], 16, 6);
  // Signed, -32 to 31, applied as a power of two to fixed-point formats: a field of 63 means -1
  // and halves the value.
  const int32_t exponentAdjust = SignedBits(w[1], 24, 6);
  const uint32_t offsetLow = Bits(w[2], 8, 16);

  // Bit 30 clear marks a full fetch. One with the bit set takes its slot, index register, rounding
  // and stride from the last full fetch, and follows the path flags set here, so a full fetch has
  // to come first.
  if (!Bit(w[1], 30)) {
    lastFullVertexFetch = w;
    const bool described = format != 0 && Bits(w[2], 0, 8) != 0;
    // The index is plain when it is r0.x, still holding the vertex index. A described layout with
    // a computed index sets neither path flag and so ends in guest memory; an undescribed one
    // needs a bound input.
    const bool plainIndex =
        Bits(w[0], 5, 6) == 0 && Bits(w[0], 30, 2) == 0 && !vertexIndexOverwritten;
    fetchLayoutDescribed = described;
    fetchUsesInputAttribute = !described || plainIndex;
    fetchNeedsBoundInput = !described && !plainIndex;
  }
  const InstructionWords& full = lastFullVertexFetch;
  const uint32_t slot = FetchSlot(full);
  const uint32_t indexRegister = Bits(full[0], 5, 6);
  const char indexComponent = kComponents[Bits(full[0], 30, 2)];
  const bool indexRounded = Bit(full[1], 15);

  std::string operand;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t code = Bits(swizzle, 3 * i, 3);
    if (code <= 3) operand += kSwizzleLetters[code];
  }

  const auto element = vertexElements.find(address);
  const bool hasElement = element != vertexElements.end();
  const uint8_t usage = hasElement ? Bits(element->second, 12, 4) : 0;
  const uint8_t usageIndex = hasElement ? Bits(element->second, 16, 4) : 0;
  // Returns the position in vertexInputs, or -1. The bound path prints that position into the
  // shader as the g_BoundFetch index, so records must not be reordered afterwards.
  auto findRecord = [&]() -> int32_t {
    for (size_t n = 0; n < vertexInputs.size(); ++n) {
      if (vertexInputs[n].usage == usage && vertexInputs[n].usageIndex == usageIndex) {
        return static_cast<int32_t>(n);
      }
    }
    return -1;
  };

  if (hasElement && fetchNeedsBoundInput) {
    int32_t n = findRecord();
    if (n < 0) {
      VertexInputRecord record;
      record.usage = usage;
      record.usageIndex = usageIndex;
      record.slot = static_cast<uint8_t>(slot);
      record.offset = static_cast<uint16_t>(offsetLow);
      vertexInputs.push_back(record);
      n = static_cast<int32_t>(vertexInputs.size() - 1);
    }
    if (static_cast<uint32_t>(n) < kMaxBoundInputs) {
      vertexInputs[n].flags |= kVertexInputBound;
      openPredicate(predicated, condition);
      if (!operand.empty()) {
        out.append(indentation, '\t');
        fmt::format_to(std::back_inserter(out), "r{}.", destination);
        printDestinationMask(swizzle, false);
        fmt::format_to(std::back_inserter(out),
                       " = vfetchBound(g_BoundFetch({0}), g_VertexFetchSlot(g_BoundFetch({0}).x), "
                       "r{1}.{2}, {3}, {4}, {5}).{6};\n",
                       n, indexRegister, indexComponent, TrueFalse(indexRounded),
                       TrueFalse(Bit(w[1], 14)), exponentAdjust, operand);
      }
      printConstantComponents(destination, swizzle);
      closePredicate(predicated);
      return;
    }
    std::fprintf(stderr, "vfetch by computed index from bound input %d beyond the %u described", n,
                 kMaxBoundInputs);
  }

  bool conflict = false;
  // One attribute can serve only one layout per usage pair. If the pair was recorded at offset 0
  // and this fetch reads offset 3, it goes to guest memory instead. Bound records are skipped, as
  // the bound path stores no format to compare.
  if (hasElement && fetchLayoutDescribed) {
    for (const VertexInputRecord& record : vertexInputs) {
      if ((record.flags & kVertexInputBound) == 0 && record.usage == usage &&
          record.usageIndex == usageIndex &&
          (record.offset != offsetLow || record.format != format)) {
        conflict = true;
      }
    }
  }

  if (hasElement && fetchUsesInputAttribute && !conflict) {
    // The first fetch of a usage pair defines the record; later ones that agree with it just read
    // the same input.
    if (findRecord() < 0) {
      VertexInputRecord record;
      record.usage = usage;
      record.usageIndex = usageIndex;
      record.slot = static_cast<uint8_t>(slot);
      record.stride = static_cast<uint8_t>(Bits(full[2], 0, 8));
      record.format = static_cast<uint8_t>(format);
      record.flags = static_cast<uint8_t>((Bit(w[1], 12) ? kVertexInputSigned : 0) |
                                          (Bit(w[1], 13) ? kVertexInputInteger : 0));
      record.offset = static_cast<uint16_t>(offsetLow);
      vertexInputs.push_back(record);
    }
    openPredicate(predicated, condition);
    if (!operand.empty()) {
      out.append(indentation, '\t');
      fmt::format_to(std::back_inserter(out), "r{}.", destination);
      printDestinationMask(swizzle, false);
      fmt::format_to(std::back_inserter(out), " = i{}{}.{};\n", UsageName(usage), usageIndex,
                     operand);
    }
    printConstantComponents(destination, swizzle);
    closePredicate(predicated);
    return;
  }

  openPredicate(predicated, condition);
  if (!operand.empty()) {
    // Slots 64 to 95 are the vertex fetch constants; a selector of 3 on
    // the last constant reaches 96, whose bit would lie past the 32-bit set
    // of memory-fetch slots: it is reported like a slot below the range.
    if (slot < 64 || slot >= 96) {
      std::fprintf(stderr, "vfetch from constant %u outside the vertex fetch range", slot);
    } else {
      memoryFetchSlots |= 1u << (slot - 64);
    }
    out.append(indentation, '\t');
    fmt::format_to(std::back_inserter(out), "r{}.", destination);
    printDestinationMask(swizzle, false);
    // Memory fetches take the whole 23-bit signed offset, in words, where the input records keep
    // only its low 16 bits. A field of 0x7FFFFF is -1, one word before the element.
    fmt::format_to(std::back_inserter(out),
                   " = vfetchMemory(g_VertexFetchSlot({}), r{}.{}, {}, {}, {}, {}, {}, {}, {}, {}"
                   ").{};\n",
                   slot, indexRegister, indexComponent, TrueFalse(indexRounded),
                   SignedBits(w[2], 8, 23), Bits(full[2], 0, 8), format,
                   TrueFalse(Bit(w[1], 12)), TrueFalse(Bit(w[1], 13)), TrueFalse(Bit(w[1], 14)),
                   exponentAdjust, operand);
  }
  printConstantComponents(destination, swizzle);
  closePredicate(predicated);
}

void ShaderRecompiler::translateTextureFetch(const InstructionWords& w) {
  const uint32_t opcode = Bits(w[0], 0, 5);
  const uint32_t source = Bits(w[0], 5, 6);
  const uint32_t destination = Bits(w[0], 12, 6);
  const uint32_t fetchConstant = Bits(w[0], 20, 5);
  const bool texelCoordinates = Bit(w[0], 25);
  const uint32_t swizzle = Bits(w[1], 0, 12);
  const bool useLodRegister = Bit(w[1], 29);
  const bool predicated = Bit(w[1], 31);
  const uint32_t dimension = Bits(w[2], 14, 2);
  const bool condition = Bit(w[2], 31);
  // Three 2-bit selectors start at bit 26 of the first word, so coordinate registers can be read
  // in any component order.
  auto coordinate = [&](uint32_t j) { return kComponents[Bits(w[0], 26 + 2 * j, 2)]; };

  textureFetchConstantsUsed |= 1u << fetchConstant;
  // Later full vertex fetches indexed by r0.x then count as computed. This is set even if the
  // swizzle spares r0.x; opcode 24 is exempt because it writes lod, not a register.
  if (!isPixelShader && destination == 0 && opcode != 24) vertexIndexOverwritten = true;

  if (opcode == 24) {
    out.append(indentation, '\t');
    if (predicated) fmt::format_to(std::back_inserter(out), "if ({}p0) ", condition ? "" : "!");
    fmt::format_to(std::back_inserter(out), "lod = r{}.{};\n", source, coordinate(0));
    return;
  }
  // The level-of-detail query relies on screen-space derivatives, which a vertex shader lacks, so
  // nothing is emitted.
  if (opcode == 17 && !isPixelShader) return;
  if (opcode != 1 && opcode != 17 && opcode != 19) return;

  // One-dimensional textures are bound as 2D ones and sampled at v = 0.5. The suffix completes
  // both the helper and the descriptor name: opcode 1 with dimension 2 in a vertex shader calls
  // tfetch3DLevel.
  static constexpr const char* kSuffixes[] = {"2D", "2D", "3D", "Cube"};
  const char* suffix = kSuffixes[dimension];
  const std::string sampler = samplerName(fetchConstant);

  openPredicate(predicated, condition);
  if (TakesFetchedComponent(swizzle)) {
    out.append(indentation, '\t');
    fmt::format_to(std::back_inserter(out), "r{}.", destination);
    printDestinationMask(swizzle, false);
    const char* helper = opcode == 19 ? "getWeights" : opcode == 17 ? "getCompTexLod" : "tfetch";
    // Vertex shaders cannot pick a mip level implicitly, so they need the explicit form, at level
    // 0.0 unless the lod register is selected.
    const bool level = opcode == 1 && (!isPixelShader || useLodRegister);
    fmt::format_to(std::back_inserter(out), " = {0}{2}{3}({1}_Texture{2}DescriptorIndex, "
                   "{1}_SamplerDescriptorIndex, ",
                   helper, sampler, suffix, level ? "Level" : "");
    std::string coordinates;
    const uint32_t count = dimension == 1 ? 2 : 3;
    if (dimension == 0) {
      coordinates = texelCoordinates
                        ? fmt::format("texelToUV1D({}_Texture2DDescriptorIndex, r{}.{})", sampler,
                                      source, coordinate(0))
                        : fmt::format("float2(r{}.{}, 0.5)", source, coordinate(0));
    } else {
      std::string letters;
      for (uint32_t j = 0; j < count; ++j) letters += coordinate(j);
      coordinates = fmt::format("r{}.{}", source, letters);
      // Cube coordinates are face positions plus a face number, not texels, and have no texelToUV
      // helper.
      if (texelCoordinates && dimension != 3) {
        coordinates = fmt::format("texelToUV{0}({1}_Texture{0}DescriptorIndex, {2})", suffix,
                                  sampler, coordinates);
      }
    }
    out += coordinates;
    // Offsets are 5-bit signed counts of half texels, -8.0 to 7.5: a field of 3 gives 1.5 and 31
    // gives -0.5.
    const float x = SignedBits(w[2], 16, 5) * 0.5f;
    const float y = SignedBits(w[2], 21, 5) * 0.5f;
    const float z = SignedBits(w[2], 26, 5) * 0.5f;
    switch (dimension) {
      case 0: fmt::format_to(std::back_inserter(out), ", float2({}, 0.0)", x); break;
      case 1: fmt::format_to(std::back_inserter(out), ", float2({}, {})", x, y); break;
      case 2: fmt::format_to(std::back_inserter(out), ", float3({}, {}, {})", x, y, z); break;
      // Cube helpers take the direction saved by cube() in place of an offset, so the offset
      // fields are ignored here.
      default: out += ", cubeMapData"; break;
    }
    if (level) out += useLodRegister ? ", lod" : ", 0.0";
    out += ").";
    printDestinationMask(swizzle, true);
    out += ";\n";
  }
  printConstantComponents(destination, swizzle);
  closePredicate(predicated);
}

}  // namespace orvane::shader_recompiler
