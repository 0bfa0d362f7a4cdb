#pragma once
// The module benchmarks run the build of the first library.

#include "generated/module/module_image.h"

namespace orvane::module::bench {

// The module image's description under the first library's build, which it
// makes the build in force.
inline PPCImageInfo FirstBuildImage() {
  SetBuild(kSelaRuzareraBuild);
  return ImageInfo();
}

}  // namespace orvane::module::bench
