#include "xrt/base/filesystem.h"

namespace xrt::filesystem {

std::filesystem::path GetExecutableFolder() { return GetExecutablePath().parent_path(); }

}  // namespace xrt::filesystem
