#include "xrt/xam/users.h"

#include "xrt/guest/imports.h"
#include "xrt/guest/memory_access.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/xam/notifications.h"
#include "xrt/xam/system_errors.h"

namespace xrt::system::xam {

XRT_DEFINE_SETTING(std::string, user_gamertag, "Player", "User",
                   "Gamer tag of the local profile (at most 15 bytes are shown)")

namespace {

using kernel::exports::Arg;

bool SignedIn(uint32_t user) { return user == kLocalUser; }

// (user, buffer, size) -> status: the gamer tag, terminated, cut to the
// buffer.
void GetName(PPCContext& ctx, uint8_t* base) {
  const uint32_t user = Arg(ctx, base, 0);
  const uint32_t buffer = Arg(ctx, base, 1);
  const uint32_t size = Arg(ctx, base, 2);
  if (user >= kMaxLocalUsers || !buffer || size == 0) {
    ctx.r3 = kErrorInvalidParameter;
    return;
  }
  if (!SignedIn(user)) {
    ctx.r3 = kErrorNotLoggedOn;
    return;
  }
  std::string name = LocalGamertag();
  if (name.size() >= size) name.resize(size - 1);
  name.push_back('\0');
  for (uint32_t i = 0; i < name.size(); ++i) {
    StoreBE<uint8_t>(base, buffer + i, static_cast<uint8_t>(name[i]));
  }
  ctx.r3 = kErrorSuccess;
}

// (user, XUID out) -> status; a failure writes nothing.
void GetXuid(PPCContext& ctx, uint8_t* base) {
  const uint32_t user = Arg(ctx, base, 0);
  const uint32_t out = Arg(ctx, base, 1);
  if (user >= kMaxLocalUsers || !out) {
    ctx.r3 = kErrorInvalidParameter;
    return;
  }
  if (!SignedIn(user)) {
    ctx.r3 = kErrorNotLoggedOn;
    return;
  }
  StoreBE<uint64_t>(base, out, kLocalUserXuid);
  ctx.r3 = kErrorSuccess;
}

constexpr const char* kUserExportNames[] = {
    "XUserGetSigninState", "XUserGetName",   "XUserGetXUID",  "XUserSetContext",
    "XamUserGetXUID",      "XamUserGetName", "XShowSigninUI",
};

}  // namespace

std::string LocalGamertag() {
  std::string tag = user_gamertag();
  if (tag.size() > kGamertagSize - 1) {
    size_t end = kGamertagSize - 1;
    // Never cut inside a UTF-8 sequence.
    while (end > 0 && (static_cast<uint8_t>(tag[end]) & 0xC0) == 0x80) --end;
    tag.resize(end);
  }
  return tag;
}

void RegisterUserExports(NotificationCenter* center) {
  if (!center) {
    for (const char* name : kUserExportNames) runtime::RegisterImport(name, {});
    return;
  }
  // XUserGetSigninState(user) -> 0 not signed in, 1 locally
  runtime::RegisterImport("XUserGetSigninState", [](PPCContext& ctx, uint8_t* base) {
    ctx.r3 = SignedIn(Arg(ctx, base, 0)) ? kSignedInLocally : kNotSignedIn;
  });
  runtime::RegisterImport("XUserGetName", &GetName);
  runtime::RegisterImport("XamUserGetName", &GetName);
  runtime::RegisterImport("XUserGetXUID", &GetXuid);
  runtime::RegisterImport("XamUserGetXUID", &GetXuid);
  // XUserSetContext(user, context id, value) -> status. Contexts describe a
  // session to the online service, which there is none of.
  runtime::RegisterImport("XUserSetContext", [](PPCContext& ctx, uint8_t* base) {
    ctx.r3 = SignedIn(Arg(ctx, base, 0)) ? kErrorSuccess : kErrorNotLoggedOn;
  });
  // XShowSigninUI(panes, flags) -> status: the system UI opens and closes.
  runtime::RegisterImport("XShowSigninUI", [center](PPCContext& ctx, uint8_t*) {
    center->Post(kNotifySystemUi, 1);
    center->Post(kNotifySystemUi, 0);
    ctx.r3 = kErrorSuccess;
  });
}

}  // namespace xrt::system::xam
