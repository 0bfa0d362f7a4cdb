#pragma once
// XGetVideoMode(record): the 48-byte video mode record of the kernel's
// VdQueryVideoMode (width +0, height +4, wide screen +12).

namespace xrt::system::xam {

void RegisterVideoExports();
void RemoveVideoExports();

}  // namespace xrt::system::xam
