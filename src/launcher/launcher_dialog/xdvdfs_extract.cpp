// Extracting an XDVDFS tree into a folder.

#include <cstdio>
#include <vector>

#include "src/launcher/launcher_dialog/format_thousands.h"
#include "src/launcher/launcher_dialog/host_file.h"
#include "src/launcher/launcher_dialog/output_files.h"
#include "src/launcher/launcher_dialog/xdvdfs.h"

namespace orvane::launcher {

namespace fs = std::filesystem;

namespace {

constexpr size_t kExtractPiece = 65536;

// A name that could leave its folder: empty, "." or "..", a path separator
// or a drive colon. A NUL byte counts too: the host's open would cut the
// name there, so "..\0x" would name the parent folder.
bool IsUnsafeName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return true;
  return name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos;
}

// Adds up file sizes with the same depth and loop limits as the extraction. It records visited
// tables in its own set, not in the context's; otherwise a count made first would leave the
// extraction seeing every folder as a loop.
uint64_t TreeBytes(const XdvdfsExtraction& context, uint32_t sector, uint32_t size, int depth,
                   std::set<uint32_t>& entered) {
  std::vector<XdvdfsEntry> entries;
  if (!ReadXdvdfsDirectory(*context.disc, context.volume_base, sector, size, &entries)) return 0;
  uint64_t total = 0;
  for (const XdvdfsEntry& entry : entries) {
    if (!entry.directory) {
      total += entry.size;
    } else if (depth < kMaxXdvdfsDepth &&
               (entry.size == 0 || entered.insert(entry.sector).second)) {
      total += TreeBytes(context, entry.sector, entry.size, depth + 1, entered);
    }
  }
  return total;
}

// Walks the tree depth first: Table lists one directory and hands each entry to EnterFolder, which
// calls Table again one level down, or to ExtractFile. A bad entry is recorded as a problem and
// the walk goes on with the next. The context's progress and problems must be set before
// construction, its disc before Table runs, and all must outlive the walk.
class TreeExtractor {
 public:
  explicit TreeExtractor(XdvdfsExtraction& context)
      : context_(context), progress_(*context.progress), problems_(*context.problems) {}

  void Table(uint32_t sector, uint32_t size, const fs::path& destination, const std::string& prefix,
             int depth) {
    std::vector<XdvdfsEntry> entries;
    if (!ReadXdvdfsDirectory(*context_.disc, context_.volume_base, sector, size, &entries)) {
      Problem(prefix.empty() ? "the root folder" : prefix,
              "directory table of " + FormatThousands(size) + " bytes is too large, skipped");
      return;
    }
    // Shared by this table's files. Being on the heap, it costs the recursion no stack.
    std::vector<char> buffer(kExtractPiece);
    for (const XdvdfsEntry& entry : entries) {
      // A cancel takes effect between entries, so a file already begun is finished. Each outer
      // level then stops at its own check. Nothing is returned to tell a cancelled walk from a
      // complete one; the caller has to ask the progress object.
      if (progress_.Cancelled()) return;
      const std::string rel = prefix.empty() ? entry.name : prefix + "/" + entry.name;
      // Tested before the name is joined to the destination, so a refused entry creates nothing.
      if (IsUnsafeName(entry.name)) {
        Problem(rel, "unsafe entry name in the directory table, skipped");
        progress_.AddLine("  SKIPPED    " + rel + "  (unsafe name - corrupt directory table?)");
        continue;
      }
      const fs::path target = destination / host::HostName(entry.name);
      if (entry.directory) {
        EnterFolder(entry, target, rel, depth);
      } else {
        ExtractFile(entry, target, rel, buffer);
      }
    }
  }

 private:
  void Problem(const std::string& rel, const std::string& what) {
    problems_.push_back(rel + ": " + what);
  }

  void EnterFolder(const XdvdfsEntry& entry, const fs::path& target, const std::string& rel,
                   int depth) {
    // The top table has depth 0, so a folder 64 levels below it is still entered and one at level
    // 65 is refused.
    if (depth >= kMaxXdvdfsDepth) {
      Problem(rel,
              "folders nested deeper than " + std::to_string(kMaxXdvdfsDepth) + " levels, skipped");
      progress_.AddLine("  SKIPPED    " + rel + "  (nested too deep - corrupt directory table?)");
      return;
    }
    // insert reports false for a sector that is already in the set. Empty folders are exempt: they
    // have no table that could loop, so several may carry the same sector number.
    if (entry.size != 0 && !context_.tables_entered.insert(entry.sector).second) {
      Problem(rel, "directory table already listed elsewhere (a loop in the tables), skipped");
      progress_.AddLine("  SKIPPED    " + rel + "  (loops back - corrupt directory table?)");
      return;
    }
    // Must come before the folder is made and filled, since files created beneath a link would
    // land wherever it points.
    if (host::IsLink(target)) {
      Problem(rel, std::string(kLinkInTheWay) + ", skipped");
      progress_.AddLine("  SKIPPED    " + rel + "  (a link in the assets folder)");
      return;
    }
    MakeOutputFolder(target);  // a failure shows when its files cannot be created
    Table(entry.sector, entry.size, target, rel, depth + 1);
  }

  void ExtractFile(const XdvdfsEntry& entry, const fs::path& target, const std::string& rel,
                   std::vector<char>& buffer) {
    std::error_code error;
    host::File out = host::CreateForWriting(target, &error);
    if (!out) {
      Problem(rel, error == std::errc::too_many_symbolic_link_levels
                       ? "cannot create the file (" + std::string(kLinkInTheWay) + ")"
                       : "cannot create the file");
      progress_.AddLine("  FAILED     " + rel + "  (cannot create)");
      return;
    }
    // Unbuffered: every piece reaches the file in its own write, so a failed
    // write is seen where it happens and closing has nothing left to lose.
    std::setvbuf(out.get(), nullptr, _IONBF, 0);
    // Widened before multiplying: sector 0x200000 is already 4 GiB in, which 32 bits cannot hold.
    // If the volume's base wrapped below 0, this unsigned addition wraps back to the right disc
    // offset.
    uint64_t source = context_.volume_base + uint64_t{entry.sector} * kXdvdfsSectorBytes;
    uint64_t remaining = entry.size;
    uint64_t written = 0;
    while (remaining > 0) {
      const uint64_t want = std::min<uint64_t>(remaining, buffer.size());
      const uint64_t got = context_.disc->Read(source, buffer.data(), want);
      // A short read only makes the loop go round again; a read of nothing or an incomplete write
      // ends it. Either way the written count stays below the entry's size, which is reported as
      // truncated further down.
      if (got == 0) break;
      if (std::fwrite(buffer.data(), 1, got, out.get()) != got) break;
      written += got;
      context_.bytes_written += got;
      source += got;
      remaining -= got;
    }
    out.reset();
    // Updated once per file. The test also keeps the division from having a zero divisor.
    if (context_.bytes_expected != 0) {
      progress_.SetFraction(static_cast<float>(static_cast<double>(context_.bytes_written) /
                                               static_cast<double>(context_.bytes_expected)));
    }
    // An empty file skips the loop and counts as extracted, 0 being equal to 0.
    if (written == entry.size) {
      ++context_.files_extracted;
      progress_.AddLine("  extracted  " + rel + "  (" + FormatThousands(entry.size) + " bytes)");
    } else {
      Problem(rel, "wrote " + FormatThousands(written) + " of " + FormatThousands(entry.size) +
                       " bytes (truncated)");
      progress_.AddLine("  TRUNCATED  " + rel + "  (" + FormatThousands(written) + " of " +
                        FormatThousands(entry.size) + " bytes)");
    }
  }

  XdvdfsExtraction& context_;
  SetupProgress& progress_;
  std::vector<std::string>& problems_;
};

}  // namespace

uint64_t XdvdfsTreeBytes(const XdvdfsExtraction& context, uint32_t sector, uint32_t size) {
  // The starting table counts as entered, so a folder that points back to it is not added up
  // again.
  std::set<uint32_t> entered = {sector};
  return TreeBytes(context, sector, size, 0, entered);
}

void ExtractXdvdfsTree(XdvdfsExtraction& context, uint32_t sector, uint32_t size,
                       const fs::path& destination, const std::string& prefix) {
  // Makes a folder that leads back to the starting table a loop. The result is ignored, so the
  // starting table itself is listed even if its sector was met before. The set stays in the
  // context: a second call with the same context refuses folders whose tables the first one
  // entered.
  context.tables_entered.insert(sector);
  TreeExtractor(context).Table(sector, size, destination, prefix, 0);
}

}  // namespace orvane::launcher
