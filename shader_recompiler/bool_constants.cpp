// Bool constants as SPIR-V specialization constants: every BOOL_BIT(n) test
// becomes DRUNE_BOOL_n, which a pipeline may fix to false or true through
// constant id 1000 + n; left at its default (2) it keeps the run-time test.

#include <set>

#include "shader_recompiler/env_switch.h"
#include "shader_recompiler/recompiler_stats.h"
#include "shader_recompiler/shader_recompiler.h"

namespace orvane::shader_recompiler {
namespace {

bool IsIdentifierCharacter(char c) {
  return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

uint32_t ShaderRecompiler::RewriteBoolSpecConstants() {
  constexpr std::string_view kTest = "BOOL_BIT(";
  constexpr std::string_view kEntry = "\nvoid main(";
  if (!EnvSwitchOn("DRUNE_PAVIK_BOOL_SPEC") || out.size() <= 10 ||
      out.find(kEntry) == std::string::npos) {
    return 0;
  }

  std::string text;
  text.reserve(out.size() + 256);
  std::set<uint32_t> numbers;
  size_t s = 0;
  while (out.size() > 8 && s <= out.size() - 9) {
    const size_t at = out.find(kTest, s);
    if (at == std::string::npos) break;
    size_t p = at + kTest.size();
    uint32_t value = 0;
    size_t digits = 0;
    // Reading stops once the value is past 255: such a test is never
    // rewritten, and a long run of digits would otherwise wrap the value
    // back into range and rewrite a test of a constant that doesn't exist.
    while (p < out.size() && out[p] >= '0' && out[p] <= '9' && value <= 255) {
      value = value * 10 + static_cast<uint32_t>(out[p] - '0');
      ++p;
      ++digits;
    }
    const bool accepted = digits > 0 && p < out.size() && out[p] == ')' && value <= 255 &&
                          (at == 0 || !IsIdentifierCharacter(out[at - 1]));
    text.append(out, s, at - s);
    if (accepted) {
      numbers.insert(value);
      fmt::format_to(std::back_inserter(text), "DRUNE_BOOL_{}", value);
      s = p + 1;
    } else {
      text.append(kTest);
      s = at + kTest.size();
    }
  }
  if (numbers.empty()) return 0;
  text.append(out, s);

  std::string block =
      "\n// drune: bool constants as specialization constants (drune_bool_spec.h)\n"
      "#ifdef __spirv__\n";
  for (uint32_t n : numbers) {
    fmt::format_to(std::back_inserter(block),
                   "[[vk::constant_id({0})]] const uint g_druneBool{1} = 2;\n"
                   "#define DRUNE_BOOL_{1} select(g_druneBool{1} == 2u, BOOL_BIT({1}), "
                   "g_druneBool{1} != 0u)\n",
                   1000 + n, n);
  }
  block += "#else\n";
  for (uint32_t n : numbers) fmt::format_to(std::back_inserter(block), "#define DRUNE_BOOL_{0} BOOL_BIT({0})\n", n);
  block += "#endif\n";
  text.insert(text.find(kEntry), block);

  out = std::move(text);
  g_boolSpecShaders.fetch_add(1, std::memory_order_relaxed);
  g_boolSpecConstants.fetch_add(numbers.size(), std::memory_order_relaxed);
  return static_cast<uint32_t>(numbers.size());
}

}  // namespace orvane::shader_recompiler
