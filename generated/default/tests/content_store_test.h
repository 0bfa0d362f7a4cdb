/*
 * Builds the guest objects from which package code reads its user and storage device, and replaces
 * the system imports with lambdas. A lambda logs its name, takes its arguments from the guest
 * registers and answers from the members a test has set. Calls that finish later go through Start,
 * which records what is pending; XGetOverlappedResult counts the polls down and then asks Outcome
 * for the result and its side effects. Tests change the script members between updates and
 * afterwards read the log, the files and the open handles.
 */
#pragma once
// Fixture of the saved-game package tests: the services chain with an
// active user and a chosen storage device, and a fake content store behind
// the system's package, overlapped and file calls. The store's packages are
// enumerated in order; every asynchronous call answers "still running" for
// a scripted number of polls, then its scripted outcome.

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/services/content_task.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {

class ContentStoreTest : public MainImageTest {
 protected:
  struct Package {
    std::string file_name;
    std::u16string display_name;
  };

  ContentStoreTest() {
    SeedTaskModel();
    root_ = Alloc(sizeof(ServiceHub));
    hub_ = Alloc(sizeof(ConsoleServices));
    user_ = Alloc(sizeof(UserState));
    device_ = Alloc(sizeof(StorageDevice));
    // Guest code reaches the user and the device by following these pointers from the global one,
    // so a test alters what it sees by writing to the last objects.
    Poke<uint32_t>(Addr(sym::ServiceHubPointer), root_);
    Poke<uint32_t>(root_ + offsetof(ServiceHub, console), hub_);
    Poke<uint32_t>(hub_ + offsetof(ConsoleServices, user_state), user_);
    Poke<uint32_t>(hub_ + offsetof(ConsoleServices, storage_device), device_);
    SetUser(0);
    SetDevice(kStorageDeviceChosen, kDevice);
    FakeStore();
  }

  void SetUser(uint32_t user) { Poke<uint32_t>(user_ + offsetof(UserState, active_user), user); }
  void SetDevice(uint32_t state, uint32_t id) {
    Poke<uint32_t>(device_ + offsetof(StorageDevice, state), state);
    Poke<uint32_t>(device_ + offsetof(StorageDevice, device_id), id);
  }
  // The hub as it is when its storage-device part could not be made.
  void DropDevicePart() { Poke<uint32_t>(hub_ + offsetof(ConsoleServices, storage_device), 0); }
  uint32_t DeviceState() { return Peek<uint32_t>(device_ + offsetof(StorageDevice, state)); }
  uint32_t DeviceId() { return Peek<uint32_t>(device_ + offsetof(StorageDevice, device_id)); }
  uint32_t SelectorFlags() { return Peek<uint32_t>(device_ + offsetof(StorageDevice, selector_flags)); }

  // A package with one file in it.
  void AddPackage(const std::string& file_name, const std::u16string& display_name = u"Saved game") {
    // Equal names are kept, and enumeration hands packages out in the order they were added. The
    // files are a separate list that belongs to no particular package.
    packages_.push_back({file_name, display_name});
  }
  // Keyed by the full guest path, so data.bin is stored under save:\data.bin. Adding a path again
  // replaces its contents.
  void AddFile(const std::string& path, const std::string& contents) { files_[kPrefix + path] = contents; }

  // Calls of the system, in order, by name.
  bool Called(const std::string& name) const {
    for (const std::string& call : log_) {
      if (call == name) return true;
    }
    return false;
  }
  size_t CallCount(const std::string& name) const {
    size_t count = 0;
    for (const std::string& call : log_) count += call == name ? 1 : 0;
    return count;
  }
  bool NoOpenHandles() const { return open_handles_.empty(); }

  static constexpr uint32_t kDevice = 1;
  static constexpr const char* kPrefix = "save:\\";

  // Polls answered "still running" before each asynchronous outcome.
  uint32_t pending_polls_ = 0;
  // The enumeration's end: 0 with no item, or an error such as 1627.
  uint32_t enumeration_end_ = kCallSucceeded;
  uint32_t enumerator_result_ = kCallSucceeded;
  // XContentCreate's answer, and the outcomes of the creates it started, in
  // order (success when none is left).
  uint32_t create_answer_ = kCallPending;
  std::vector<uint32_t> create_outcomes_;
  uint32_t close_outcome_ = kCallSucceeded;
  uint32_t device_data_result_ = kCallSucceeded;
  // The free bytes of the device's data.
  uint64_t free_bytes_ = uint64_t{1} << 30;
  // Number of CreateFile calls still to fail, counted down by one per call and applied whether or
  // not the file exists.
  uint32_t failing_opens_ = 0;
  bool read_ok_ = true;
  bool write_ok_ = true;
  bool delete_ok_ = true;
  bool size_fails_ = false;

  std::vector<Package> packages_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> log_;
  std::vector<uint32_t> create_flags_;
  std::vector<std::string> roots_;
  std::vector<std::string> opened_paths_;
  std::vector<uint32_t> read_counts_;
  // Whether a blocking wait for the close came before the store saw the
  // package closed.
  bool waited_for_close_ = false;
  bool package_mounted_ = false;

 private:
  enum class Pending { kNone, kEnumerate, kCreate, kClose };
  static constexpr uint32_t kFreeBytesOffset = 16;

  // Guest arguments sit in r3 to r10, so i runs from 0 for r3 to 7 for r10. The cut to 32 bits
  // fits guest addresses and words.
  static uint32_t Arg(const PPCContext& ctx, int i) {
    const uint64_t registers[] = {ctx.r3, ctx.r4, ctx.r5, ctx.r6, ctx.r7, ctx.r8, ctx.r9, ctx.r10};
    return uint32_t(registers[i]);
  }

  uint32_t NewHandle() {
    // Numbers go up from 0x100 and are not reused, so a stale handle cannot pass for a newer one.
    // Enumerators, events and files draw from here, which lets NoOpenHandles see a leak of each
    // kind.
    const uint32_t handle = next_handle_++;
    open_handles_.insert(handle);
    return handle;
  }

  void FakeStore() {
    FakeImport("XContentGetDeviceData", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("XContentGetDeviceData");
      ctx.r3 = device_data_result_;
      if (device_data_result_ == kCallSucceeded) Poke<uint64_t>(Arg(ctx, 1) + kFreeBytesOffset, free_bytes_);
    });
    FakeImport("XContentCreateEnumerator", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("XContentCreateEnumerator");
      ctx.r3 = enumerator_result_;
      if (enumerator_result_ != kCallSucceeded) return;
      // The buffer size asked for is one record, so an enumeration call yields one package at
      // most.
      Poke<uint32_t>(Arg(ctx, 5), sizeof(ContentData));
      Poke<uint32_t>(Arg(ctx, 6), NewHandle());
      next_package_ = 0;
    });
    FakeImport("XEnumerate", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("XEnumerate");
      const uint32_t buffer = Arg(ctx, 1);
      // Stays 0 once the packages are used up, which Outcome reads as the end of the list.
      items_ = 0;
      if (next_package_ < packages_.size()) {
        const Package& p = packages_[next_package_++];
        std::memset(base() + buffer, 0, sizeof(ContentData));
        Poke<uint32_t>(buffer + offsetof(ContentData, device_id), kDevice);
        // Poke stores a value in guest byte order, which the 16-bit characters need; the one-byte
        // file name below can be copied as it is.
        for (size_t i = 0; i < p.display_name.size(); ++i) {
          Poke<uint16_t>(buffer + offsetof(ContentData, display_name) + 2 * uint32_t(i), p.display_name[i]);
        }
        std::memcpy(base() + buffer + offsetof(ContentData, file_name), p.file_name.c_str(), p.file_name.size());
        items_ = 1;
      }
      Start(Pending::kEnumerate);
      ctx.r3 = kCallPending;
    });
    FakeImport("XContentCreate", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("XContentCreate");
      roots_.push_back(reinterpret_cast<const char*>(base() + Arg(ctx, 1)));
      create_flags_.push_back(Arg(ctx, 3));
      const char* name = reinterpret_cast<const char*>(base() + Arg(ctx, 2) + offsetof(ContentData, file_name));
      // The length is bounded because a name that fills its field has no terminator.
      creating_.assign(name, strnlen(name, kContentFileNameChars));
      ctx.r3 = create_answer_;
      // An immediate answer starts nothing, so no outcome is taken from create_outcomes_ for it.
      if (create_answer_ == kCallPending) Start(Pending::kCreate);
    });
    FakeImport("XContentClose", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("XContentClose");
      roots_.push_back(reinterpret_cast<const char*>(base() + Arg(ctx, 0)));
      Start(Pending::kClose);
    });
    FakeImport("XGetOverlappedResult", [this](PPCContext& ctx, uint8_t*) {
      const bool wait = Arg(ctx, 2) != 0;
      log_.push_back(wait ? "XGetOverlappedResult wait" : "XGetOverlappedResult");
      // A blocking wait skips the polls that are left, as it would sit them out, and gets the
      // outcome at once.
      if (!wait && polls_left_ > 0) {
        --polls_left_;
        ctx.r3 = kCallIncomplete;
        return;
      }
      ctx.r3 = Outcome(Arg(ctx, 1), wait);
    });
    FakeImport("CreateEvent", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("CreateEvent");
      ctx.r3 = NewHandle();
    });
    FakeImport("CloseHandle", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("CloseHandle");
      open_handles_.erase(Arg(ctx, 0));
      file_of_.erase(Arg(ctx, 0));
    });
    FakeImport("CreateFile", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("CreateFile");
      const std::string path = reinterpret_cast<const char*>(base() + Arg(ctx, 0));
      opened_paths_.push_back(path);
      const bool exists = files_.count(path) != 0;
      if (failing_opens_ > 0 || (Arg(ctx, 4) == kFileOpenExisting && !exists)) {
        if (failing_opens_ > 0) --failing_opens_;
        ctx.r3 = 0xFFFFFFFFu;
        return;
      }
      // The lookup makes the entry if it is missing, and clear empties an existing file, so both
      // cases end with an empty file.
      if (Arg(ctx, 4) == kFileCreateAlways) files_[path].clear();
      const uint32_t handle = NewHandle();
      file_of_[handle] = path;
      ctx.r3 = handle;
    });
    FakeImport("GetFileSize", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("GetFileSize");
      ctx.r3 = size_fails_ ? 0xFFFFFFFFu : uint32_t(files_[file_of_.at(Arg(ctx, 0))].size());
    });
    FakeImport("ReadFile", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("ReadFile");
      const std::string& contents = files_[file_of_.at(Arg(ctx, 0))];
      const uint32_t count = std::min<uint32_t>(Arg(ctx, 2), uint32_t(contents.size()));
      read_counts_.push_back(Arg(ctx, 2));
      std::memcpy(base() + Arg(ctx, 1), contents.data(), read_ok_ ? count : 0);
      Poke<uint32_t>(Arg(ctx, 3), read_ok_ ? count : 0);
      ctx.r3 = read_ok_ ? 1 : 0;
    });
    FakeImport("WriteFile", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("WriteFile");
      if (write_ok_) {
        files_[file_of_.at(Arg(ctx, 0))] =
            std::string(reinterpret_cast<const char*>(base() + Arg(ctx, 1)), Arg(ctx, 2));
      }
      ctx.r3 = write_ok_ ? 1 : 0;
    });
    FakeImport("DeleteFile", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("DeleteFile");
      const std::string path = reinterpret_cast<const char*>(base() + Arg(ctx, 0));
      // With delete_ok_ false the erase is not evaluated, so the file stays. A missing file also
      // gives 0.
      ctx.r3 = delete_ok_ && files_.erase(path) != 0 ? 1 : 0;
    });
  }

  void Start(Pending what) {
    // There is one slot for a pending call, so a new call takes the place of the last one and gets
    // a full set of polls.
    pending_ = what;
    polls_left_ = pending_polls_;
  }

  uint32_t Outcome(uint32_t items_out, bool wait) {
    switch (pending_) {
      case Pending::kEnumerate:
        // The scripted end applies just when no package was handed out: with one package and an
        // end of 1627, the first outcome is success with 1 item and the second is 1627.
        if (items_ == 0 && enumeration_end_ != kCallSucceeded) return enumeration_end_;
        if (items_out) Poke<uint32_t>(items_out, items_);
        return kCallSucceeded;
      case Pending::kCreate: {
        const uint32_t outcome = create_outcomes_.empty() ? kCallSucceeded : create_outcomes_.front();
        // Outcomes are used up in order: with {1392, success} the first create fails and leaves
        // nothing mounted, and the second mounts the package.
        if (!create_outcomes_.empty()) create_outcomes_.erase(create_outcomes_.begin());
        package_mounted_ = outcome == kCallSucceeded;
        // Asking again after this gives plain success and does not consume another outcome.
        pending_ = Pending::kNone;
        // A package made anew is found by the enumerations after it.
        const bool known = std::any_of(packages_.begin(), packages_.end(),
                                       [this](const Package& p) { return p.file_name == creating_; });
        // The last entry of create_flags_ belongs to this create, as it was pushed when the call
        // started. The known check keeps an existing name from being listed twice.
        if (package_mounted_ && create_flags_.back() == kCreateAlways && !known) AddPackage(creating_);
        return outcome;
      }
      case Pending::kClose:
        // Set here and not cleared by the fake, so a test that runs several tasks resets it
        // between them.
        if (wait) waited_for_close_ = true;
        package_mounted_ = false;
        return close_outcome_;
      case Pending::kNone:
        break;
    }
    return kCallSucceeded;
  }

  uint32_t root_ = 0;
  uint32_t hub_ = 0;
  uint32_t user_ = 0;
  uint32_t device_ = 0;
  uint32_t next_handle_ = 0x100;
  std::set<uint32_t> open_handles_;
  std::map<uint32_t, std::string> file_of_;
  size_t next_package_ = 0;
  uint32_t items_ = 0;
  Pending pending_ = Pending::kNone;
  uint32_t polls_left_ = 0;
  std::string creating_;  // the file name of the last create
};

}  // namespace orvane::main_image
