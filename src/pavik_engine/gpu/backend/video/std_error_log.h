#pragma once
// The render interface writes its native failures to the standard error
// stream. A program without a console has none; its lines then go to
// logs/rhi_stderr.log instead.

#include <filesystem>

namespace pavik::gpu {

// True when the process's standard error has a valid descriptor.
bool StdErrorAttached();

// Sends standard error to <folder>/rhi_stderr.log (creating the folder) and
// makes it unbuffered; false when that could not be done.
bool RedirectStdErrorTo(const std::filesystem::path& folder);

// When standard error is not attached, sends it to logs/rhi_stderr.log and
// logs so; nothing otherwise. A failure is not reported.
void RedirectStdErrorWhenDetached();

}  // namespace pavik::gpu
