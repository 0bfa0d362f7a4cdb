#pragma once
// The body of `main` as a tree of lines and blocks, and its re-emission with
// every predicated block that holds only plain assignments turned into
// branch-free selects.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::shader_recompiler {

inline constexpr uint32_t kNodeLine = 0;
inline constexpr uint32_t kNodeBlock = 1;
inline constexpr uint32_t kNodePredicated = 2;

struct BlockNode {
  uint32_t kind = kNodeLine;
  std::string line;       // the line, or a predicated block's "if" line
  std::string openLine;   // the line with the opening brace
  std::string closeLine;  // the line with the closing brace; empty when the body ended first
  bool negated = false;          // the "if (!p0)" form
  bool followedByElse = false;   // the line after the closing brace begins with else
  std::vector<BlockNode> children;
};

struct PredicateRewriteState {
  std::string text;
  uint64_t blocksNamed = 0;
  uint64_t blocksRewritten = 0;
};

struct ConvertibleAssignment {
  std::string destination;
  std::string expression;
  std::string type;
};

std::string_view TrimLine(std::string_view line);

// Builds the tree of the lines from `index` on; inside a block, a line "}"
// ends the call and is stored in `closeLine`.
void ParseBlockLines(const std::vector<std::string_view>& lines, size_t& index,
                     std::vector<BlockNode>& nodes, bool insideBlock, std::string* closeLine);

void emitBlockTree(PredicateRewriteState& state, const std::vector<BlockNode>& nodes);
int countConvertibleStatements(const BlockNode& node);
std::optional<ConvertibleAssignment> parseConvertibleAssignment(std::string_view statement);
std::string stripMemoryFetchNames(std::string_view expression);
void rewritePredicatedBlock(PredicateRewriteState& state, const BlockNode& node,
                            std::string_view outerCondition);

}  // namespace orvane::shader_recompiler
