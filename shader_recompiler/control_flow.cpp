// The control-flow program: nested if, if/else and for blocks when the
// program's jumps nest, otherwise a program-counter dispatch loop (a while
// loop around a switch over the instruction index) that reproduces any jump.

#include <functional>

#include "shader_recompiler/shader_recompiler.h"

namespace orvane::shader_recompiler {
namespace {

enum class Kind : uint8_t { kOther, kConditionalJump, kJump, kLoopStart, kLoopEnd };

struct Entry {
  Kind kind = Kind::kOther;
  uint32_t target = 0;
};

constexpr uint32_t kOpExec = 1, kOpExecEnd = 2, kOpBoolExec = 3, kOpBoolExecEnd = 4;
constexpr uint32_t kOpPredExec = 5, kOpPredExecEnd = 6, kOpLoopStart = 7, kOpLoopEnd = 8;
constexpr uint32_t kOpJump = 11, kOpBoolExecAlt = 13, kOpBoolExecEndAlt = 14;

// Deeper nesting than this is not followed; such a program takes the
// dispatch form. The analysis recurses once per nesting level, and a
// program from the game's data nested thousands deep would otherwise run
// the translating thread out of stack.
constexpr uint32_t kMaxAnalysisDepth = 256;

uint32_t Field(uint64_t instruction, uint32_t first, uint32_t count) {
  return static_cast<uint32_t>(instruction >> first) & ((1u << count) - 1);
}
uint32_t Opcode(uint64_t instruction) { return Field(instruction, 44, 4); }

struct Program {
  std::vector<Entry> entries;
  std::unordered_map<uint32_t, uint32_t> loopEnds;  // loop start -> its loop end
  uint32_t count = 0;
  uint32_t maxLoopDepth = 0;
  bool loopsBalanced = true;
  bool structurable = true;
};

// Pass 1: the program's length and what each instruction does to the flow.
Program ReadProgram(std::span<const uint8_t> microcode) {
  Program program;
  std::vector<uint32_t> loopStack;
  bool sawLoopEnd = false;
  program.count = ControlFlowLength(microcode, [&](uint32_t k, uint64_t instruction) {
    const uint32_t opcode = Opcode(instruction);
    Entry entry;
    if (opcode == kOpLoopStart) {
      loopStack.push_back(k);
      program.maxLoopDepth = std::max<uint32_t>(program.maxLoopDepth, loopStack.size());
      entry.kind = Kind::kLoopStart;
    } else if (opcode == kOpLoopEnd) {
      sawLoopEnd = true;
      if (loopStack.empty()) {
        program.structurable = false;
      } else {
        program.loopEnds[loopStack.back()] = k;
        loopStack.pop_back();
      }
      entry.kind = Kind::kLoopEnd;
    } else if (opcode == kOpJump) {
      entry.target = Field(instruction, 0, 13);
      // Jumps with bit 33 set and jumps that do not go forward cannot nest.
      if (Field(instruction, 33, 1) || entry.target <= k) program.structurable = false;
      entry.kind = Field(instruction, 13, 1) ? Kind::kJump : Kind::kConditionalJump;
    }
    program.entries.push_back(entry);
  });
  program.entries.resize(program.count);
  program.loopsBalanced = loopStack.empty();
  if (sawLoopEnd) program.maxLoopDepth = std::max<uint32_t>(program.maxLoopDepth, 1);
  return program;
}

}  // namespace

void ShaderRecompiler::translateControlFlow(const ContainerView& container) {
  const std::span<const uint8_t> microcode = container.microcode;
  const Program program = ReadProgram(microcode);
  const uint32_t n = program.count;
  const std::vector<Entry>& kinds = program.entries;

  uint32_t depth = 0;
  std::function<bool(uint32_t, uint32_t, uint32_t)> analyse =
      [&](uint32_t start, uint32_t end, uint32_t follow) -> bool {
    if (start >= end) return true;
    if (++depth > kMaxAnalysisDepth) return false;
    struct Leave {
      uint32_t& depth;
      ~Leave() { --depth; }
    } leave{depth};
    uint32_t i = start;
    for (;;) {
      uint32_t next = i + 1;
      const Entry& entry = kinds[i];
      switch (entry.kind) {
        case Kind::kConditionalJump: {
          const uint32_t t = entry.target;
          if (t > end) {
            if (t != follow) return false;
            ++blockCloseCounts[end];
            if (!analyse(next, end, follow)) return false;
            next = end;
          } else if (t == end || i >= t - 1 || kinds[t - 1].kind != Kind::kJump ||
                     kinds[t - 1].target == t) {
            ++blockCloseCounts[t];
            if (!analyse(next, t, t == end ? follow : t)) return false;
            next = t;
          } else {
            const uint32_t e = kinds[t - 1].target;
            if (e != follow && e != end) {
              if (e >= end) return false;
              elseLabels.insert(t);
              ++blockCloseCounts[e];
              if (!analyse(next, t - 1, e) || !analyse(t, e, e)) return false;
              next = e;
            } else {
              elseLabels.insert(t);
              ++blockCloseCounts[end];
              if (!analyse(next, t - 1, e == follow ? follow : end) || !analyse(t, end, follow)) {
                return false;
              }
              next = end;
            }
          }
          break;
        }
        case Kind::kJump:
          if (next != end || (entry.target != follow && entry.target != end)) return false;
          break;
        case Kind::kLoopStart: {
          const auto loopEnd = program.loopEnds.find(i);
          if (loopEnd == program.loopEnds.end() || loopEnd->second >= end) return false;
          if (!analyse(next, loopEnd->second, loopEnd->second)) return false;
          next = loopEnd->second + 1;
          break;
        }
        case Kind::kLoopEnd:
          return false;
        case Kind::kOther:
          break;
      }
      if (next >= end) return true;
      i = next;
    }
  };

  const bool structured = program.loopsBalanced && program.structurable && analyse(0, n, n);
  if (!structured) {
    blockCloseCounts.clear();
    elseLabels.clear();
  }

  auto indent = [this] { out.append(indentation, '\t'); };
  auto appendf = [this]<typename... Args>(fmt::format_string<Args...> format, Args&&... args) {
    fmt::format_to(std::back_inserter(out), format, std::forward<Args>(args)...);
  };
  auto closeBlocks = [&](uint32_t k) {
    const auto closes = blockCloseCounts.find(k);
    if (closes == blockCloseCounts.end()) return;
    for (uint32_t c = 0; c < closes->second; ++c) {
      --indentation;
      indent();
      out += "}\n";
    }
  };
  auto boolCondition = [&](const char* prefix, uint32_t address) {
    const auto named = boolConstants.find(address);
    if (named != boolConstants.end()) return fmt::format("if ({}{})", prefix, named->second.name);
    return fmt::format("if ({}BOOL_BIT({}))", prefix, address);
  };

  auto endOfShader = [&] {
    if (isPixelShader) {
      // Alpha test and blend skip read target 0, which is declared only when
      // the shader writes it: written for every pixel shader, as the plain
      // sequence would have it, they would keep a shader that writes only
      // depth (or nothing) from compiling. Such a shader gets neither.
      if (pixelOutputs & 1) {
        indent();
        out += "alphaTest(oC0.w, g_AlphaTestFunc, g_AlphaThreshold);\n";
        indent();
        out += "druneBlendSkip(oC0);\n";
      }
      for (uint32_t t = 0; t < 4; ++t) {
        if (pixelOutputs & (1u << t)) {
          indent();
          appendf("oC{0} = druneTrim(oC{0}, {0}u);\n", t);
        }
      }
    } else {
      out += "\tif (g_ScreenSpace != 0)\n\t{\n"
             "\t\tfloat2 pixel = oPos.xy * g_ScreenScale + g_ScreenOffset * oPos.w;\n"
             "\t\toPos.xy = pixel * float2(2.0, -2.0) / g_ViewportSize + float2(-1.0, 1.0) * "
             "oPos.w;\n"
             "\t}\n"
             "\toPointSize = oPts.z != 0.0 ? -1.0 : oPts.x;\n";
      if (pointKillWritten) {
        out += "#ifdef __spirv__\n\tif (oPts.z != 0.0) oPos = asfloat(0x7FC00000u).xxxx;\n"
               "#else\n\toKill = oPts.z != 0.0 ? -1.0 : 0.0;\n#endif\n";
      }
    }
    if (structured) {
      indent();
      out += "return;\n";
    } else {
      out += "\t\t\tbreak;\n";
    }
  };

  auto execInstructions = [&](uint64_t instruction) {
    const uint32_t address = Field(instruction, 0, 12);
    const uint32_t count = Field(instruction, 12, 3);
    const uint32_t sequence = Field(instruction, 16, 12);
    for (uint32_t j = 0; j < count; ++j) {
      const uint8_t* slot = microcode.data() + (address + j) * 12;
      const InstructionWords words = {ReadBe32(slot), ReadBe32(slot + 4), ReadBe32(slot + 8)};
      if (sequence & (1u << (2 * j))) {
        if ((words[0] & 0x1F) == 0) {
          translateVertexFetch(words, address + j);
        } else {
          translateTextureFetch(words);
        }
      } else {
        translateAlu(words);
      }
    }
  };

  uint32_t dispatchLoopDepth = 0;
  if (structured) {
    out += '\n';
    indentation = 1;
  } else {
    out += '\n';
    // Every loop level counts its own iterations and keeps the address
    // register of the level around it. The plain dispatch form would count
    // in aL itself, from 0 by 1, and run the body once before the first
    // test: aL would then not have the values the structured form gives it
    // (the loop constant's start, advanced by its step), a loop of no
    // iterations would still run once, and nested loops would share one
    // counter. The dispatch form runs loops as the structured form does.
    for (uint32_t d = 0; d < program.maxLoopDepth; ++d) {
      appendf("\tint loopCount{0} = 0;\n\tint aLSaved{0} = 0;\n", d);
    }
    out += "\tuint pc = 0;\n\twhile (true)\n\t{\n\t\tswitch (pc)\n\t\t{\n";
  }

  for (uint32_t k = 0; k < n; ++k) {
    if (structured) {
      closeBlocks(k);
      if (elseLabels.contains(k)) {
        --indentation;
        indent();
        out += "}\n";
        indent();
        out += "else\n";
        indent();
        out += "{\n";
        ++indentation;
      }
    } else {
      indentation = 3;
      appendf("\t\tcase {}:\n", k);
    }

    const uint64_t instruction = ControlFlowInstruction(microcode, k);
    const uint32_t opcode = Opcode(instruction);
    const char* prefix = Field(instruction, 42, 1) ? "" : "!";
    const uint32_t loopConstant = Field(instruction, 16, 5);
    switch (opcode) {
      case kOpExec:
      case kOpExecEnd:
        execInstructions(instruction);
        if (opcode == kOpExecEnd) endOfShader();
        break;
      case kOpBoolExec:
      case kOpBoolExecEnd:
      case kOpBoolExecAlt:
      case kOpBoolExecEndAlt:
      case kOpPredExec:
      case kOpPredExecEnd: {
        const bool onBool = opcode != kOpPredExec && opcode != kOpPredExecEnd;
        indent();
        out += onBool ? boolCondition(prefix, Field(instruction, 34, 8))
                      : fmt::format("if ({}p0)", prefix);
        out += '\n';
        indent();
        out += "{\n";
        ++indentation;
        execInstructions(instruction);
        if (opcode == kOpBoolExecEnd || opcode == kOpBoolExecEndAlt || opcode == kOpPredExecEnd) {
          endOfShader();
        }
        --indentation;
        indent();
        out += "}\n";
        break;
      }
      case kOpLoopStart:
        if (structured) {
          indent();
          out += "{\n";
          ++indentation;
          indent();
          appendf("int aLSaved{} = aL;\n", loopDepth);
          indent();
          appendf("aL = i{}.y;\n", loopConstant);
          indent();
          appendf("for (int loopIteration{0} = 0; loopIteration{0} < i{1}.x; "
                  "loopIteration{0}++, aL += i{1}.z)\n",
                  loopDepth, loopConstant);
          ++loopDepth;
          indent();
          out += "{\n";
          ++indentation;
        } else {
          const uint32_t d = dispatchLoopDepth++;
          appendf("\t\t\taLSaved{0} = aL;\n\t\t\taL = i{1}.y;\n\t\t\tloopCount{0} = 0;\n", d,
                  loopConstant);
          if (const auto loopEnd = program.loopEnds.find(k); loopEnd != program.loopEnds.end()) {
            appendf("\t\t\tif (i{}.x <= 0)\n\t\t\t{{\n\t\t\t\taL = aLSaved{};\n"
                    "\t\t\t\tpc = {};\n\t\t\t\tcontinue;\n\t\t\t}}\n",
                    loopConstant, d, loopEnd->second + 1);
          }
        }
        break;
      case kOpLoopEnd:
        if (structured) {
          if (Field(instruction, 21, 1)) {
            indent();
            appendf("if ({}p0) break;\n", prefix);
          }
          --indentation;
          indent();
          out += "}\n";
          --loopDepth;
          indent();
          appendf("aL = aLSaved{};\n", loopDepth);
          --indentation;
          indent();
          out += "}\n";
        } else {
          const uint32_t d = dispatchLoopDepth > 0 ? --dispatchLoopDepth : 0;
          appendf("\t\t\t++loopCount{};\n", d);
          // A predicated break ends the loop after this pass: the counter
          // reaches the iteration count, so control goes on after the loop
          // end (a plain break would leave the switch and the dispatch loop
          // with it).
          if (Field(instruction, 21, 1)) {
            appendf("\t\t\tif ({}p0) loopCount{} = i{}.x;\n", prefix, d, loopConstant);
          }
          appendf("\t\t\tif (loopCount{0} < i{1}.x)\n\t\t\t{{\n\t\t\t\taL += i{1}.z;\n"
                  "\t\t\t\tpc = {2};\n\t\t\t\tcontinue;\n\t\t\t}}\n\t\t\taL = aLSaved{0};\n",
                  d, loopConstant, Field(instruction, 0, 13));
        }
        break;
      case kOpJump:
        if (Field(instruction, 13, 1)) {
          if (!structured) {
            appendf("\t\t\tpc = {};\n\t\t\tcontinue;\n", Field(instruction, 0, 13));
          }
        } else {
          const bool conditionSet = Field(instruction, 42, 1) != 0;
          const char* jumpPrefix = (structured ? conditionSet : !conditionSet) ? "!" : "";
          indent();
          out += Field(instruction, 14, 1) ? fmt::format("if ({}p0)", jumpPrefix)
                                           : boolCondition(jumpPrefix, Field(instruction, 34, 8));
          out += '\n';
          if (structured) {
            indent();
            out += "{\n";
            ++indentation;
          } else {
            appendf("\t\t\t{{\n\t\t\t\tpc = {};\n\t\t\t\tcontinue;\n\t\t\t}}\n",
                    Field(instruction, 0, 13));
          }
        }
        break;
      default:
        break;
    }
  }

  if (structured) {
    closeBlocks(n);
  } else {
    out += "\t\t\tbreak;\n\t\t}\n\t\tbreak;\n\t}\n";
  }
}

}  // namespace orvane::shader_recompiler
