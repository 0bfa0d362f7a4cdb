/*
 * Turns the body lines of `main` into a tree and writes it back, with predicated branches replaced
 * by selects where their statements allow it. ParseBlockLines builds the tree; emitBlockTree walks
 * it and asks countConvertibleStatements for a verdict on a predicated block, which in turn tests
 * the lines with parseConvertibleAssignment. An accepted block goes to rewritePredicatedBlock,
 * which parses the same lines again and relies on that verdict. One PredicateRewriteState carries
 * the output text and the block counters through the whole body.
 */
#include "shader_recompiler/predicated_rewrite.h"

#include <array>

#include <fmt/format.h>

#include "shader_recompiler/env_switch.h"
#include "shader_recompiler/recompiler_stats.h"

namespace orvane::shader_recompiler {
namespace {

constexpr int kMaxRewrittenStatements = 12;

// Texts that keep a statement out of a branch-free block: fetches and
// samples, kills, derivatives, address registers, outputs, side effects and
// anything that is not a single plain expression.
constexpr std::array<std::string_view, 38> kRefusedTexts = {
    "fetch", "Fetch", "Sample", "Load", "getTexture", "getCompTex", "getWeights", "texelToUV",
    "cubeMap", "clip", "discard", "ddx", "ddy", "fwidth", "a0", "aL", "oC", "oPos", "oD", "oT",
    "oKill", "oPts", "oFog", "emExport", "Interlocked", "?", "++", "--", "+=", "-=", "*=", "/=",
    "{", "}", "[", ";", "return", "break"};

// With it on, memory fetches may stay in a rewritten block in their clamped
// form; read once per process.
bool PredicatedFetchesAllowed() {
  static const bool on = EnvSwitchOn("DRUNE_PAVIK_PRED_FETCH");
  return on;
}

// The search resumes behind the inserted text. `from` must not be empty, as it would match at
// every position and the loop would not end. `count` is added to, not reset.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to, uint64_t* count) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    if (count != nullptr) ++*count;
  }
}

void AppendLine(std::string& text, std::string_view line) {
  text.append(line);
  text.push_back('\n');
}

// A block whose body ended before its closing brace has no close line.
void AppendCloseLine(std::string& text, std::string_view line) {
  if (!line.empty()) AppendLine(text, line);
}

BlockNode LineNode(std::string_view line) {
  BlockNode node;
  node.line = line;
  return node;
}

}  // namespace

// The result is a view into the caller's text. Carriage returns count as blank, so a `}` before a
// CRLF line end still matches.
std::string_view TrimLine(std::string_view line) {
  constexpr std::string_view kBlank = " \t\r";
  const size_t first = line.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(kBlank) - first + 1);
}

// All levels of the recursion share `index`: a nested call consumes its block's lines and leaves
// `index` on the line after the closing brace, or at the end of the lines.
void ParseBlockLines(const std::vector<std::string_view>& lines, size_t& index,
                     std::vector<BlockNode>& nodes, bool insideBlock, std::string* closeLine) {
  while (index < lines.size()) {
    const std::string_view line = lines[index];
    const std::string_view trimmed = TrimLine(line);
    if (trimmed.empty()) {
      nodes.push_back(LineNode(line));
      ++index;
    } else if ((trimmed == "if (p0)" || trimmed == "if (!p0)") && index + 1 < lines.size() &&
               TrimLine(lines[index + 1]) == "{") {
      BlockNode node;
      node.kind = kNodePredicated;
      node.line = line;
      // Position 4 is the character after `if (`: `!` in the negated form, `p` in the other.
      node.negated = trimmed[4] == '!';
      node.openLine = lines[index + 1];
      index += 2;
      ParseBlockLines(lines, index, node.children, true, &node.closeLine);
      node.followedByElse = index < lines.size() && TrimLine(lines[index]).starts_with("else");
      nodes.push_back(std::move(node));
    } else if (trimmed == "}" && insideBlock) {
      *closeLine = line;
      ++index;
      return;
    } else if (trimmed == "{") {
      BlockNode node;
      node.kind = kNodeBlock;
      node.openLine = line;
      ++index;
      ParseBlockLines(lines, index, node.children, true, &node.closeLine);
      nodes.push_back(std::move(node));
    } else {
      // A `}` outside a block lands here too, so a null `closeLine` at the top level is not
      // written through.
      nodes.push_back(LineNode(line));
      ++index;
    }
  }
}

// Both names contain a refused text (`fetch`, `Fetch`). Dropping them but keeping the parentheses
// leaves the arguments to be tested: `vfetchMemory(r0.x)` becomes `(r0.x)`.
std::string stripMemoryFetchNames(std::string_view expression) {
  std::string text(expression);
  ReplaceAll(text, "vfetchMemory(", "(", nullptr);
  ReplaceAll(text, "g_VertexFetchSlot(", "(", nullptr);
  return text;
}

std::optional<ConvertibleAssignment> parseConvertibleAssignment(std::string_view statement) {
  if (statement.size() < 6 || statement.back() != ';') return std::nullopt;
  const size_t equals = statement.find(" = ");
  if (equals == std::string_view::npos || equals + 3 > statement.size() - 1) return std::nullopt;
  ConvertibleAssignment result;
  result.destination = statement.substr(0, equals);
  result.expression = statement.substr(equals + 3, statement.size() - 1 - (equals + 3));
  if (result.expression.empty()) return std::nullopt;

  const std::string_view destination = result.destination;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (destination == "ps") {
    result.type = "float";
  } else if (destination == "p0") {
    result.type = "bool";
  } else if (destination.size() >= 2 && destination[0] == 'r' && isDigit(destination[1])) {
    // For `r12.xyz` the digits end at position 3, the letters are `xyz` and the type is float3;
    // `r12` alone gives float4, and `r12.` is refused.
    size_t at = 1;
    while (at < destination.size() && isDigit(destination[at])) ++at;
    if (at == destination.size()) {
      result.type = "float4";
    } else {
      const std::string_view letters = destination.substr(at + 1);
      if (destination[at] != '.' || letters.empty() || letters.size() > 4 ||
          letters.find_first_not_of("wxyz") != std::string_view::npos) {
        return std::nullopt;
      }
      result.type = letters.size() == 1 ? "float" : fmt::format("float{}", letters.size());
    }
  } else {
    return std::nullopt;
  }

  const std::string test =
      PredicatedFetchesAllowed() ? stripMemoryFetchNames(result.expression) : result.expression;
  // Matching is by substring, so a longer identifier that contains a refused text also keeps the
  // statement under its branch.
  for (std::string_view refused : kRefusedTexts) {
    if (test.find(refused) != std::string::npos) return std::nullopt;
  }
  const std::string_view expression = result.expression;
  // A lone `=` is a nested assignment, which would take effect whatever the predicate once the
  // branch is gone. `==` passes because its two signs vouch for each other, `>=` because of the
  // character before the sign.
  for (size_t i = 0; i < expression.size(); ++i) {
    if (expression[i] != '=') continue;
    const bool comparison =
        (i + 1 < expression.size() && expression[i + 1] == '=') ||
        (i > 0 && std::string_view("<=>!").find(expression[i - 1]) != std::string_view::npos);
    if (!comparison) return std::nullopt;
  }
  return result;
}

// Returns the number of assignments, nested predicated blocks included, or -1 when the branch must
// stay. An else cannot stand without its if, so such a block is refused, and a refused inner block
// refuses the outer one. A blank line is no assignment and gives -1 too.
int countConvertibleStatements(const BlockNode& node) {
  if (node.followedByElse) return -1;
  int sum = 0;
  for (const BlockNode& child : node.children) {
    if (sum > kMaxRewrittenStatements) return -1;
    if (child.kind == kNodeLine) {
      if (!parseConvertibleAssignment(TrimLine(child.line))) return -1;
      ++sum;
    } else if (child.kind == kNodePredicated) {
      const int inner = countConvertibleStatements(child);
      if (inner < 0) return -1;
      sum += inner;
    } else {
      return -1;
    }
  }
  // The sum is checked after the last statement as well as before each one:
  // checking only before each statement would let a block of exactly 13
  // through, and a block is rewritten only when it holds at most 12
  // statements in all.
  return sum > kMaxRewrittenStatements ? -1 : sum;
}

// Requires a block that countConvertibleStatements accepted, because the parse result below is
// dereferenced without a test.
void rewritePredicatedBlock(PredicateRewriteState& state, const BlockNode& node,
                            std::string_view outerCondition) {
  const std::string indent(node.line.substr(0, node.line.find_first_not_of('\t')));
  const std::string name = fmt::format("pb{}", ++state.blocksNamed);
  std::string condition = node.negated ? "!p0" : "p0";
  if (!outerCondition.empty()) condition = fmt::format("and({}, {})", outerCondition, condition);
  AppendLine(state.text, indent + "{");
  // The condition is copied once because the block may itself write p0. `if (p0)` around `p0 =
  // r0.x > 0.0;` and `r1 = r2;` becomes `const bool pb1 = p0;`, `p0 = select(pb1, (bool)(r0.x >
  // 0.0), p0);` and `r1 = select(pb1, (float4)(r2), r1);`, so the second select still sees the old
  // predicate.
  AppendLine(state.text, fmt::format("{}\tconst bool {} = {};", indent, name, condition));
  for (const BlockNode& child : node.children) {
    if (child.kind == kNodePredicated) {
      rewritePredicatedBlock(state, child, name);
      continue;
    }
    ConvertibleAssignment assignment = *parseConvertibleAssignment(TrimLine(child.line));
    uint64_t clamped = 0;
    // A select evaluates both values, so the fetch now runs even when the predicate is false;
    // hence the clamped form.
    ReplaceAll(assignment.expression, "vfetchMemory(", "vfetchMemoryClamped(", &clamped);
    g_predicatedMemoryFetches.fetch_add(clamped, std::memory_order_relaxed);
    AppendLine(state.text, fmt::format("{}\t{} = select({}, ({})({}), {});", indent,
                                       assignment.destination, name, assignment.type,
                                       assignment.expression, assignment.destination));
  }
  AppendLine(state.text, indent + "}");
  ++state.blocksRewritten;
}

void emitBlockTree(PredicateRewriteState& state, const std::vector<BlockNode>& nodes) {
  for (const BlockNode& node : nodes) {
    if (node.kind == kNodeLine) {
      AppendLine(state.text, node.line);
    } else if (node.kind == kNodeBlock) {
      AppendLine(state.text, node.openLine);
      emitBlockTree(state, node.children);
      AppendCloseLine(state.text, node.closeLine);
    } else if (countConvertibleStatements(node) < 0) {
      // A refused block keeps its branch, but its children are walked in their own right, so a
      // predicated block inside it can still be rewritten.
      AppendLine(state.text, node.line);
      AppendLine(state.text, node.openLine);
      emitBlockTree(state, node.children);
      AppendCloseLine(state.text, node.closeLine);
    } else {
      rewritePredicatedBlock(state, node, {});
    }
  }
}

}  // namespace orvane::shader_recompiler
