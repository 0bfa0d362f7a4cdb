/*
 * Answers two calls of the title, a read of profile settings and a write of achievements. Each
 * handler checks its arguments and returns errors at once; otherwise it hands a lambda to
 * StartRequest, and the lambda does the guest memory work and gives the final status. The lambdas
 * copy the guest addresses and not the data behind them, so the title must keep its lists and
 * buffers in place until the request completes.
 */
#include "xrt/xam/user_requests.h"

#include "xrt/base/logging.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/runtime/achievement_manager.h"
#include "xrt/xam/content_requests.h"
#include "xrt/xam/users.h"

namespace xrt::system::xam {
namespace {

using kernel::exports::Arg;
using kernel::exports::Kernel;
using kernel::exports::Return;

constexpr uint32_t kResultHeaderSize = 8;  // settings count, settings address
// Limits both calls. With it the largest result is 8 + 65536 * 40 = 2621448 bytes, well within 32
// bits.
constexpr uint32_t kMaxSettings = 0x10000;

// XamUserReadProfileSettings(title id, user index, player count, XUIDs,
// setting count, setting ids, size in/out, results, overlapped). A record
// (+0 source: 0, no value; +8 the player's XUID; +16 the setting id; +24 the
// data, type 0) is written per player and setting, players first.
void XamUserReadProfileSettings(PPCContext& ctx, uint8_t* base, OverlappedQueue& queue) {
  // Argument 0, the title id, is not read.
  const uint32_t user_index = Arg(ctx, base, 1);
  const uint32_t players = Arg(ctx, base, 2);
  const uint32_t xuids = Arg(ctx, base, 3);
  const uint32_t settings = Arg(ctx, base, 4);
  const uint32_t setting_ids = Arg(ctx, base, 5);
  const uint32_t size_address = Arg(ctx, base, 6);
  const uint32_t results = Arg(ctx, base, 7);
  const uint32_t overlapped = Arg(ctx, base, 8);
  // Multiplied in 64 bits because a 32-bit product could wrap: 65537 players with 65536 settings
  // would come out as 65536 and pass the limit.
  const uint64_t count = uint64_t{players} * settings;
  if (user_index >= kMaxLocalUsers || !size_address || count == 0 || count > kMaxSettings ||
      !xuids || !setting_ids) {
    return Return(ctx, kErrorInvalidParameter);
  }
  const uint32_t needed = kResultHeaderSize + static_cast<uint32_t>(count) * kProfileSettingSize;
  // A null results address is a size query whatever the size word holds. On success that word is
  // left unchanged.
  if (!results || LoadBE<uint32_t>(base, size_address) < needed) {
    StoreBE<uint32_t>(base, size_address, needed);
    return Return(ctx, kErrorInsufficientBuffer);
  }
  Return(ctx, StartRequest(queue, overlapped, [=]() -> RequestResult {
    const uint32_t records = results + kResultHeaderSize;
    StoreBE<uint32_t>(base, results, static_cast<uint32_t>(count));
    StoreBE<uint32_t>(base, results + 4, records);
    // Runs on across players. With 3 settings, the second player's first record is 3 * 40 = 120
    // bytes in.
    uint32_t record = records;
    for (uint32_t p = 0; p < players; ++p) {
      const uint64_t xuid = LoadBE<uint64_t>(base, xuids + p * 8);
      for (uint32_t s = 0; s < settings; ++s, record += kProfileSettingSize) {
        // Clearing the record first sets the source and data type to 0, which means no value; the
        // XUID and id must be stored after it.
        for (uint32_t i = 0; i < kProfileSettingSize; i += 4) StoreBE<uint32_t>(base, record + i, 0);
        StoreBE<uint64_t>(base, record + 8, xuid);
        StoreBE<uint32_t>(base, record + 16, LoadBE<uint32_t>(base, setting_ids + s * 4));
      }
    }
    return {kErrorSuccess, static_cast<uint32_t>(count)};
  }));
}

// XUserWriteAchievements(count, XUSER_ACHIEVEMENT records (user index,
// achievement id), overlapped)
void XUserWriteAchievements(PPCContext& ctx, uint8_t* base, OverlappedQueue& queue) {
  const uint32_t count = Arg(ctx, base, 0);
  const uint32_t records = Arg(ctx, base, 1);
  const uint32_t overlapped = Arg(ctx, base, 2);
  if (count == 0 || count > kMaxSettings || !records) return Return(ctx, kErrorInvalidParameter);
  // Looked up when the call is made and not when the request runs, so the manager has to outlive
  // its pending requests. It may be null: the awards are then only logged and the request still
  // succeeds.
  AchievementManager* achievements = Kernel().achievement_manager();
  Return(ctx, StartRequest(queue, overlapped, [=]() -> RequestResult {
    for (uint32_t i = 0; i < count; ++i) {
      AchievementEvent event;
      event.user_index = LoadBE<uint32_t>(base, records + i * 8);
      event.achievement_id = LoadBE<uint32_t>(base, records + i * 8 + 4);
      XRT_LOG_INFO(GetLoggerRaw("core"), "Achievement {} awarded to user {}",
                   event.achievement_id, event.user_index);
      if (achievements) achievements->Notify(event);
    }
    return {};
  }));
}

constexpr QueuedExportEntry kUserRequestExports[] = {
    {"XamUserReadProfileSettings", &XamUserReadProfileSettings},
    {"XUserWriteAchievements", &XUserWriteAchievements},
};

}  // namespace

// Registering and removing use the same table, so a new call needs just an entry there.
void RegisterUserRequestExports(OverlappedQueue* queue) { RegisterQueuedExports(kUserRequestExports, queue); }

}  // namespace xrt::system::xam
