// The post-pass over the body of `main`: the body is re-read as lines, its
// blocks become a tree, and the re-emission of that tree (with predicated
// blocks rewritten where they can be) replaces it.

#include "shader_recompiler/predicated_rewrite.h"
#include "shader_recompiler/shader_recompiler.h"

namespace orvane::shader_recompiler {

uint64_t ShaderRecompiler::RewriteMainBody() {
  constexpr std::string_view kEntry = "\nvoid main(";
  if (out.size() < kEntry.size()) return 0;
  const size_t entry = out.find(kEntry);
  if (entry == std::string::npos || entry > out.size() - 3) return 0;
  const size_t brace = out.find("\n{\n", entry);
  if (brace == std::string::npos) return 0;
  const size_t bodyStart = brace + 3;

  const std::string body = out.substr(bodyStart);
  const bool endsWithLineFeed = !body.empty() && body.back() == '\n';
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < body.size();) {
    const size_t end = body.find('\n', at);
    if (end == std::string::npos) {
      lines.push_back(std::string_view(body).substr(at));
      break;
    }
    lines.push_back(std::string_view(body).substr(at, end - at));
    at = end + 1;
  }

  std::vector<BlockNode> tree;
  size_t index = 0;
  ParseBlockLines(lines, index, tree, false, nullptr);
  PredicateRewriteState state;
  emitBlockTree(state, tree);
  if (!endsWithLineFeed && !state.text.empty() && state.text.back() == '\n') state.text.pop_back();
  out.replace(bodyStart, std::string::npos, state.text);
  return state.blocksRewritten;
}

}  // namespace orvane::shader_recompiler
