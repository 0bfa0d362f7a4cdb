#pragma once
// The few file operations of the launcher that differ between hosts
// (host_file_posix.cpp, host_file_win.cpp): opening files by their wide
// paths, 64-bit seeks, telling links apart, and turning a name from a disc's
// directory table into a host file name.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace orvane::launcher::host {

// The size the launcher records for a file whose size can't be read.
inline constexpr uint64_t kUnreadableSize = ~uint64_t{0};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens an existing file for reading in binary mode ("rb"); null when it
// cannot be opened.
File OpenForReading(const std::filesystem::path& path);

// Creates `path`, or cuts an existing file there to zero length, and opens it
// for writing in binary mode ("wb"); others may read and write it meanwhile.
// A link at `path` is followed, as by any program's own open. Null when it
// cannot be opened.
File OpenForWriting(const std::filesystem::path& path);

// OpenForWriting for the files the launcher writes inside the game data and
// DLC folders: a link at `path` is never followed, and the open fails with
// std::errc::too_many_symbolic_link_levels. Null on failure, `*error` set.
File CreateForWriting(const std::filesystem::path& path, std::error_code* error);

// Moves to `offset` bytes from the start of the file.
bool SeekTo(std::FILE* file, uint64_t offset);

// The length of an open file in bytes; 0 when the host cannot tell.
uint64_t FileSize(std::FILE* file);

// True when `path` itself is a symbolic link or, on Windows, a junction or
// another reparse point.
bool IsLink(const std::filesystem::path& path);

// A name from a disc's directory table as a host file name: its bytes taken
// as text in the system's narrow character set.
std::filesystem::path HostName(std::string_view disc_name);

// Moves the file `from` over `to`, replacing a file there (across volumes
// too). Empty on success, else the system's text for the error.
std::string ReplaceWithFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace orvane::launcher::host
