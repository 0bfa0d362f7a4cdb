// The data root: the folder prefix put in front of every game-data file name.
// Set once by the video set-up, copied by whoever builds a path.

#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

void SetDataRootPath(GuestContext& c, gp<GuestString> path) {
  AssignString(c, c.Data<GuestString>(sym::DataRootPath), path);
  ReleaseString(c, path);
}

gp<GuestString> GetDataRootPath(GuestContext& c, gp<GuestString> out) {
  MakeEmpty(out);
  AssignString(c, out, c.Data<GuestString>(sym::DataRootPath));
  return out;
}

XRT_GUEST_ROUTINE(sym::SetDataRootPath, SetDataRootPath);
XRT_GUEST_ROUTINE(sym::GetDataRootPath, GetDataRootPath);

}  // namespace orvane::main_image
