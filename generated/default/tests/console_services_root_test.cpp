/*
 * Runs the constructor of the services root and checks which words it writes. The fixture first
 * fills the block with junk, so a word that reads 0 afterwards was cleared by the constructor and
 * one that still holds junk was left alone. The two tests differ in the global settings word:
 * while it is 0 the constructor makes a settings record, otherwise it resets the one it finds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/tests/save_data_test.h"

namespace orvane::main_image {
namespace {

// The root over memory that held something else: everything the game reads
// before the first step is cleared, and the settings record is made with
// it.
class ConsoleServicesRootTest : public SaveDataTest {
 protected:
  ConsoleServicesRootTest() {
    SeedTaskClasses();
    StartSoundSystem();
    root_ = gp<ServiceHub>(Alloc(sizeof(ServiceHub)));
    std::memset(base() + root_.address(), 0xA5, sizeof(ServiceHub));
    Poke<uint32_t>(Addr(sym::GameSettingsRoot), 0);
  }
  void Construct() { Call(sym::ConsoleServices_ConsoleServices, root_.address(), kOwnerList); }

  static constexpr uint32_t kOwnerList = 0x6100;
  gp<ServiceHub> root_;
};

TEST_F(ConsoleServicesRootTest, ConstructionClearsThePartsAndMakesTheSettings) {
  Construct();
  EXPECT_EQ(root_->group.task.vtable.get(), Addr(sym::ServicesRoot_vtable));
  EXPECT_EQ(root_->group.task.state.get(), 0);
  EXPECT_EQ(root_->group.task.hidden, 0);
  // Or-ing the words gives 0 only if each of them is 0.
  EXPECT_EQ(root_->console.address() | root_->file_queue.get() | root_->sound_setup.address() |
                root_->popup_placement.get(),
            0u);
  EXPECT_EQ(root_->root_argument.get(), kOwnerList);
  for (const uint32_t word : {root_->past_title.get(), root_->storage_changed.get(), root_->background_download.get(),
                              root_->content_changed.get(), root_->content_loaders[0].get(),
                              root_->content_loaders[1].get()}) {
    EXPECT_EQ(word, 0u);
  }
  EXPECT_EQ(root_->watch_content[0] | root_->watch_content[1], 0);
  EXPECT_EQ(uint32_t(root_->presence.get()), 0xA5A5A5A5u) << "not the constructor's";
  EXPECT_EQ(root_->state_routine.get(), Addr(sym::ConsoleServices_CreatePartsState));
  EXPECT_NE(Peek<uint32_t>(Addr(sym::GameSettingsRoot)), 0u);
}

TEST_F(ConsoleServicesRootTest, ASecondRootSetsTheSettingsBackInPlace) {
  Construct();
  const uint32_t settings = Peek<uint32_t>(Addr(sym::GameSettingsRoot));
  // This 1 is there to be lost: the second construction has to put it back to 0, while the
  // unchanged address shows that no new record took the old one's place.
  Poke<uint32_t>(settings + offsetof(SaveDataObject, without_profile), 1);
  Construct();
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::GameSettingsRoot)), settings);
  EXPECT_EQ(Peek<uint32_t>(settings + offsetof(SaveDataObject, without_profile)), 0u);
}

}  // namespace
}  // namespace orvane::main_image
