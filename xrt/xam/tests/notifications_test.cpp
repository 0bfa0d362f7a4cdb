/*
 * Posts notifications to the center and reads them back through XNotifyGetNext, the way a guest
 * polls. A listener receives the ids of the area it was created for and keeps them queued until
 * they are taken. Asking for a particular id takes the oldest item of that id, while id 0 takes
 * the oldest of any.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "xrt/xam/notifications.h"
#include "xrt/xam/tests/xam_fixture.h"

namespace xrt::system::xam::testing {
namespace {

class NotificationTest : public XamTest {
 protected:
  NotificationTest() : id_(Alloc(4)), parameter_(Alloc(4)) {}

  // What one XNotifyGetNext takes: (id, parameter), or none.
  std::optional<std::pair<uint32_t, uint32_t>> Next(uint32_t listener, uint32_t id) {
    // The marker shows whether the call wrote the id; when nothing is taken it must still be
    // there.
    Poke<uint32_t>(id_, 0xFFFFFFFF);
    if (!Call("XNotifyGetNext", {listener, id, id_, parameter_})) return std::nullopt;
    return std::pair{Peek<uint32_t>(id_), Peek<uint32_t>(parameter_)};
  }

  uint32_t id_;
  uint32_t parameter_;
};

TEST_F(NotificationTest, ListenersGetTheirAreasInOrderOneItemPerCall) {
  const uint32_t system = Call("XNotifyCreateListener", {kNotifyAreaSystem});
  const uint32_t live = Call("XNotifyCreateListener", {kNotifyAreaLive});
  const uint32_t player = Call("XNotifyCreateListener", {kNotifyAreaPlayer});
  ASSERT_NE(system, 0u);
  NotificationCenter& center = xam().notifications();
  // Three of the six posts belong to the system listener, two to the live one and one to the
  // player one. The system queue is then UI 1, sign-in 1, UI 0, so asking twice for the UI id
  // skips over the sign-in item, which stays for the read with id 0.
  center.Post(kNotifySystemUi, 1);
  center.Post(kNotifyLiveConnectionChanged, 0x1510F0);
  center.Post(kNotifySigninChanged, 1);
  center.Post(kNotifySystemUi, 0);
  center.Post(kNotifyPlayerControl, 5);
  center.Post(kNotifyLiveContentInstalled, 0);

  using Item = std::optional<std::pair<uint32_t, uint32_t>>;
  // The oldest of the id asked for; the others stay queued.
  EXPECT_EQ(Next(system, kNotifySystemUi), (Item{{kNotifySystemUi, 1}}));
  EXPECT_EQ(Next(system, kNotifySystemUi), (Item{{kNotifySystemUi, 0}}));
  EXPECT_EQ(Next(system, kNotifySystemUi), std::nullopt);
  EXPECT_EQ(Next(system, 0), (Item{{kNotifySigninChanged, 1}}));
  EXPECT_EQ(Next(system, 0), std::nullopt);

  EXPECT_EQ(Next(live, kNotifyLiveContentInstalled), (Item{{kNotifyLiveContentInstalled, 0}}));
  // Posted before the item just taken, and still queued: taking a later item doesn't drop earlier
  // ones.
  EXPECT_EQ(Next(live, 0), (Item{{kNotifyLiveConnectionChanged, 0x1510F0}}));
  EXPECT_EQ(Next(live, 0), std::nullopt);
  EXPECT_EQ(Next(player, kNotifyPlayerControl), (Item{{kNotifyPlayerControl, 5}}));
  // Nothing taken writes nothing.
  EXPECT_EQ(Next(player, 0), std::nullopt);
  EXPECT_EQ(Peek<uint32_t>(id_), 0xFFFFFFFFu);
}

TEST_F(NotificationTest, ClosedListenerTakesNothing) {
  const uint32_t listener = Call("XNotifyCreateListener", {kNotifyAreaSystem});
  xam().notifications().Post(kNotifyStorageDevicesChanged, 0);
  EXPECT_EQ(Call("CloseHandle", {listener}), 1u);
  // An item was queued before the close, so an empty answer means that the closed handle no longer
  // leads to the listener.
  EXPECT_EQ(Next(listener, 0), std::nullopt);
  xam().notifications().Post(kNotifyStorageDevicesChanged, 0);  // reaches no closed listener
}

TEST_F(NotificationTest, SigninUiOpensAndClosesTheSystemUi) {
  const uint32_t listener = Call("XNotifyCreateListener", {kNotifyAreaSystem});
  EXPECT_EQ(Call("XShowSigninUI", {1, 0}), 0u);
  using Item = std::optional<std::pair<uint32_t, uint32_t>>;
  // Both items are already queued when XShowSigninUI returns: 1 for the UI opening, then 0 for it
  // closing. A guest that pauses on the first resumes on the second.
  EXPECT_EQ(Next(listener, kNotifySystemUi), (Item{{kNotifySystemUi, 1}}));
  EXPECT_EQ(Next(listener, kNotifySystemUi), (Item{{kNotifySystemUi, 0}}));
  EXPECT_EQ(Next(listener, kNotifySystemUi), std::nullopt);
}

TEST_F(NotificationTest, AreasOfIds) {
  // The areas compared here are the values passed to XNotifyCreateListener, so a wrong one would
  // send an id to the wrong listeners.
  EXPECT_EQ(NotificationArea(kNotifySystemUi), kNotifyAreaSystem);
  EXPECT_EQ(NotificationArea(kNotifyInputDevicesChanged), kNotifyAreaSystem);
  EXPECT_EQ(NotificationArea(kNotifyLiveLinkStateChanged), kNotifyAreaLive);
  EXPECT_EQ(NotificationArea(kNotifyPlayerControl), kNotifyAreaPlayer);
}

}  // namespace
}  // namespace xrt::system::xam::testing
