// The system library's file routines that the module core calls: opening,
// sizing and reading a file (with or without an OVERLAPPED record), the
// result of an overlapped read and the calling thread's last error, as the
// runtime provides them.

#include "generated/module/module_image.h"

namespace orvane::module {
namespace {

uint32_t CreateFileRoutine(GuestContext& c, uint32_t path, uint32_t access, uint32_t share,
                    uint32_t security, uint32_t disposition, uint32_t flags, uint32_t model) {
  return c.Import<uint32_t>("CreateFile", path, access, share, security, disposition, flags,
                            model);
}

uint32_t GetFileSizeRoutine(GuestContext& c, uint32_t file, uint32_t high_out) {
  return c.Import<uint32_t>("GetFileSize", file, high_out);
}

uint32_t ReadFileRoutine(GuestContext& c, uint32_t file, uint32_t buffer, uint32_t count,
                  uint32_t transferred_out, uint32_t overlapped) {
  return c.Import<uint32_t>("ReadFile", file, buffer, count, transferred_out, overlapped);
}

uint32_t GetOverlappedResultRoutine(GuestContext& c, uint32_t file, uint32_t overlapped,
                             uint32_t transferred_out, uint32_t wait) {
  return c.Import<uint32_t>("GetOverlappedResult", file, overlapped, transferred_out, wait);
}

uint32_t GetLastErrorRoutine(GuestContext& c) { return c.Import<uint32_t>("GetLastError"); }

}  // namespace

XRT_GUEST_ROUTINE(sym::CreateFile, CreateFileRoutine);
XRT_GUEST_ROUTINE(sym::GetFileSize, GetFileSizeRoutine);
XRT_GUEST_ROUTINE(sym::ReadFile, ReadFileRoutine);
XRT_GUEST_ROUTINE(sym::GetOverlappedResult, GetOverlappedResultRoutine);
XRT_GUEST_ROUTINE(sym::GetLastError, GetLastErrorRoutine);

}  // namespace orvane::module
