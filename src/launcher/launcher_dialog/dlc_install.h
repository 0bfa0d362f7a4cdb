#pragma once
// Installing DLC packages into the DLC folder, where the application later
// hands every package it finds to the runtime's content store.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "src/launcher/launcher_dialog/setup_progress.h"

namespace orvane::launcher {

// Places the packages flat in `dlc_dir` under their own names. A file there
// with the same bytes counts as present and is not copied again; a name that
// an earlier, different package of the same call took gets a numbered form
// ("<name>_2"). A file of the same size only, or a package copied over an
// earlier one of the same name, would count as in place while other bytes
// stand under its name. Returns the packages in place afterwards.
uint64_t InstallDlcPackages(const std::vector<std::filesystem::path>& packages,
                            const std::filesystem::path& dlc_dir, SetupProgress& progress,
                            std::vector<std::string>& problems);

}  // namespace orvane::launcher
