/*
 * Replaces the file calls with handlers that serve reads from a byte vector and keep the arguments
 * of each open. The handlers look at the fixture's fields when they are called, so a test can
 * change contents, failures and limits between calls. An overlapped read copies its bytes at once
 * and leaves the count in a shared field, which the later result call reports.
 */
#pragma once
// Fixture of the archive tests: the file routines of the system library
// answered from bytes in host memory, one file open at a time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/archive/archive_records.h"
#include "generated/module/system/system_library.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class ArchiveFileTest : public ModuleTest {
 protected:
  static constexpr uint32_t kFile = 0x7100;
  static constexpr uint32_t kErrorIoPending = 997;
  static constexpr uint32_t kAlerted = 0xC0;

  ArchiveFileTest() {
    UseModuleRoutine(sym::CloseArchive);
    // A critical section must be initialised before anything enters it, so this is done before a
    // test can call archive code.
    Call(sym::__imp__RtlInitializeCriticalSection, Addr(sym::ArchiveLock));
    RegisterRoutine(ThisImage(), sym::CreateFile, [this](PPCContext& c, uint8_t*) {
      opened.push_back(reinterpret_cast<const char*>(HostOf(static_cast<uint32_t>(c.r3))));
      open_access = static_cast<uint32_t>(c.r4);
      open_share = static_cast<uint32_t>(c.r5);
      open_disposition = static_cast<uint32_t>(c.r7);
      open_flags = static_cast<uint32_t>(c.r8);
      c.r3 = open_fails ? kNoArchiveFile : kFile;
    });
    RegisterRoutine(ThisImage(), sym::GetFileSize, [this](PPCContext& c, uint8_t*) {
      c.r3 = static_cast<uint32_t>(file.size());
    });
    RegisterRoutine(ThisImage(), sym::ReadFile, [this](PPCContext& c, uint8_t*) {
      const auto destination = static_cast<uint32_t>(c.r4);
      const auto count = static_cast<uint32_t>(c.r5);
      const auto overlapped = static_cast<uint32_t>(c.r7);
      // The offset comes from the overlapped record, of which the low word alone is read. A plain
      // read has no kept position and starts at byte 0 every time.
      const uint32_t offset = overlapped ? Peek<uint32_t>(overlapped + 8) : 0;
      const uint32_t available =
          offset < file.size() ? static_cast<uint32_t>(file.size()) - offset : 0;
      // A read is cut to the bytes left and to read_limit: asking for 4 bytes at offset 8 of a
      // 10-byte file transfers 2.
      transferred = std::min({count, available, read_limit});
      if (start_fails) transferred = 0;
      std::memcpy(HostOf(destination), file.data() + offset, transferred);
      if (!overlapped) Poke<uint32_t>(static_cast<uint32_t>(c.r6), transferred);
      // A plain read succeeds unless start_fails is set. An overlapped one returns 0 by default,
      // as if pending, although its bytes are already in place.
      c.r3 = !start_fails && (!overlapped || completes_at_once) ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::GetLastError,
                    [this](PPCContext& c, uint8_t*) { c.r3 = last_error; });
    RegisterRoutine(ThisImage(), sym::WaitForSingleObjectEx, [this](PPCContext& c, uint8_t*) {
      // With alerts at 2, two waits return the alerted code and the third reports the object as
      // signalled, which exercises a caller's wait loop.
      c.r3 = alerts > 0 ? kAlerted : kWaitObject0;
      if (alerts > 0) --alerts;
    });
    RegisterRoutine(ThisImage(), sym::GetOverlappedResult, [this](PPCContext& c, uint8_t*) {
      // Reports the count of the latest read, whichever overlapped record is passed, so reads must
      // be finished one at a time.
      Poke<uint32_t>(static_cast<uint32_t>(c.r5), transferred);
      c.r3 = 1;
    });
  }

  // Big-endian words and bytes appended to the file.
  void AppendWord(uint32_t word) {
    // Takes the top byte first: 0x12345678 is appended as 12, 34, 56, 78, whatever the host's byte
    // order.
    for (int shift = 24; shift >= 0; shift -= 8) {
      file.push_back(static_cast<uint8_t>(word >> shift));
    }
  }
  void AppendBytes(const std::string& bytes) {
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  std::string Bytes(uint32_t address, uint32_t count) {
    return std::string(reinterpret_cast<const char*>(HostOf(address)), count);
  }

  std::vector<uint8_t> file;
  std::vector<std::string> opened;
  uint32_t open_access = 0;
  uint32_t open_share = 0;
  uint32_t open_disposition = 0;
  uint32_t open_flags = 0;
  bool open_fails = false;
  // Goes together with last_error: left at its default of 997, a failed start still looks like a
  // pending read to the caller.
  bool start_fails = false;
  bool completes_at_once = false;
  uint32_t read_limit = 0xFFFFFFFF;  // at most this many bytes per read
  uint32_t last_error = kErrorIoPending;
  int alerts = 0;
  uint32_t transferred = 0;
};

}  // namespace orvane::module
