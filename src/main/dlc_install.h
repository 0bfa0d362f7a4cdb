#pragma once
// Downloadable content that comes with the program: the content packages in
// the "dlc" folder beside the executable, handed to the runtime's content
// manager at every start so that the game finds them installed.

#include <filesystem>

namespace xrt::system::xam {
class ContentManager;
}

namespace orvane {

// The folder of the packages: "dlc" beside the executable.
std::filesystem::path BundledDlcFolder();

// Installs every content package ("CON ", "LIVE" or "PIRS" file) directly in
// `folder` through `content_manager`, logging each result; other files and
// subfolders are passed over. Nothing happens without the folder or the
// content manager.
void InstallDlcPackages(const std::filesystem::path& folder,
                        xrt::system::xam::ContentManager* content_manager);

}  // namespace orvane
