/*
 * Makes folders, copies a file and compares two files, for output that must stay clear of links.
 * The folder and copy functions return an empty string for success and otherwise the reason, so a
 * caller tests for emptiness. MakeOutputFolders stops at the first level that fails, and the
 * levels made before it stay. Copying and comparing both work in pieces of kCopyPiece, so a file's
 * size does not decide the memory used.
 */
#include "src/launcher/launcher_dialog/output_files.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "src/launcher/launcher_dialog/host_file.h"

namespace orvane::launcher {

namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyPiece = 1 << 20;

// The system's text for the error the last C runtime call left in errno.
std::string LastErrorText() {
  // Zero means that the call left no error code; EIO stands in, since the text for 0 would read
  // like success.
  const int error = errno;
  return std::error_code(error ? error : EIO, std::generic_category()).message();
}

}  // namespace

std::string MakeOutputFolder(const fs::path& path) {
  if (host::IsLink(path)) return kLinkInTheWay;
  std::error_code ec;
  fs::create_directory(path, ec);
  // Looked at again because create_directory reports no error for an existing link to a folder,
  // and one may have appeared since the first look.
  if (host::IsLink(path)) return kLinkInTheWay;
  if (ec) return ec.message();
  if (!fs::is_directory(path, ec))
    return std::make_error_code(std::errc::not_a_directory).message();
  return {};
}

std::string MakeOutputFolders(const fs::path& root, const fs::path& relative) {
  fs::path at = root;
  for (const fs::path& part : relative) {
    at /= part;
    if (std::string failure = MakeOutputFolder(at); !failure.empty()) return failure;
  }
  return {};
}

std::string CopyOutputFile(const fs::path& from, const fs::path& to) {
  errno = 0;
  host::File in = host::OpenForReading(from);
  if (!in) return LastErrorText();
  std::error_code error;
  host::File out = host::CreateForWriting(to, &error);
  if (!out) {
    return error == std::errc::too_many_symbolic_link_levels ? kLinkInTheWay : error.message();
  }
  std::vector<char> buffer(kCopyPiece);
  for (;;) {
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
    if (got == 0) break;
    errno = 0;
    if (std::fwrite(buffer.data(), 1, got, out.get()) != got) return LastErrorText();
  }
  // fread returns 0 at the end and on an error alike; only ferror tells a complete copy from one
  // that broke off.
  if (std::ferror(in.get())) return LastErrorText();
  errno = 0;
  // The last bytes may still sit in the stream's buffer, so a full disk can show up only here.
  // release() gives up ownership first, which keeps the file from being closed twice.
  if (std::fclose(out.release()) != 0) return LastErrorText();
  return {};
}

bool SameFileContent(const fs::path& a, const fs::path& b) {
  host::File first = host::OpenForReading(a);
  host::File second = host::OpenForReading(b);
  if (!first || !second) return false;
  std::vector<char> x(kCopyPiece), y(kCopyPiece);
  for (;;) {
    const size_t got_x = std::fread(x.data(), 1, x.size(), first.get());
    const size_t got_y = std::fread(y.data(), 1, y.size(), second.get());
    // The counts are compared first, so memcmp sees only bytes read in this round. Files of
    // different length differ at the latest in the piece where the shorter one ends.
    if (got_x != got_y || std::memcmp(x.data(), y.data(), got_x) != 0) return false;
    if (got_x == 0) return !std::ferror(first.get()) && !std::ferror(second.get());
  }
}

}  // namespace orvane::launcher
