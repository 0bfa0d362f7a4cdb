/*
 * Runs the guest sound routines against recorders and checks which low-level calls come out. The
 * fixture fills the id table and the two category names in guest memory, then replaces five
 * SoundSystem routines with lambdas that append to log_. A test calls a guest routine by symbol
 * and compares log_ with the calls it expects, clearing it between steps because entries pile up.
 * StartSoundSystem has to run before sounds can play; the last test leaves it out on purpose.
 */
#include "generated/default/sound/front_end_sound.h"
#include "generated/default/tests/save_data_test.h"

namespace orvane::main_image {
namespace {

class FrontEndSoundTest : public SaveDataTest {
 protected:
  FrontEndSoundTest() {
    // Ids 3 (bank 2, twice: the first wins), 0 (bank 1) and 6 (bank 9).
    const uint32_t table = Addr(sym::SoundIdTable);
    // An entry is three words in guest memory: bank at 0, id at 4 and the address of the cue's
    // name at 8.
    const struct {
      int32_t bank;
      uint32_t id;
      const char* cue;
    } entries[] = {{2, 3, "click"}, {1, 0, "theme"}, {2, 3, "other"}, {9, 6, "far"}};
    for (uint32_t i = 0; i < kSoundIdEntries; ++i) {
      const uint32_t e = table + sizeof(SoundIdEntry) * i;
      if (i < 4) {
        Poke<int32_t>(e, entries[i].bank);
        Poke<uint32_t>(e + 4, entries[i].id);
        Poke<uint32_t>(e + 8, String(entries[i].cue));
      } else {
        // Filler ids start at 104, for i = 4, so they never match an id that a test asks for. Id 7
        // therefore stays unknown although every entry has been written.
        Poke<uint32_t>(e + 4, 100 + i);
        Poke<uint32_t>(e + 8, String("spare"));
      }
    }
    const uint32_t names = Addr(sym::SoundCategoryNames);
    Poke<uint32_t>(names, String("music"));
    Poke<uint32_t>(names + 4, String("effects"));

    // The log keeps the slot and bank as words, the cue as part of the name and the volume from
    // f1. The result is read when the call happens, so a test can change play_result_ after
    // construction.
    RegisterRoutine(ThisImage(), sym::SoundSystem_PlayByName, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"play " + ReadString(uint32_t(ctx.r5)), {uint32_t(ctx.r3), uint32_t(ctx.r4)}, float(ctx.f1)});
      ctx.r3 = play_result_;
    });
    RegisterRoutine(ThisImage(), sym::SoundSystem_ResetSlot,
                    [this](PPCContext& ctx, uint8_t*) { log_.push_back({"reset", {uint32_t(ctx.r3)}}); });
    RegisterRoutine(ThisImage(), sym::SoundSystem_StartSlotFade, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"fade", {uint32_t(ctx.r3), uint32_t(ctx.r4)}});
    });
    // r3 holds a guest address, so base is added to get a host pointer to the category's name.
    RegisterRoutine(ThisImage(), sym::SoundSystem_StopCategory, [this](PPCContext& ctx, uint8_t* base) {
      log_.push_back({std::string("stop ") + reinterpret_cast<const char*>(base + uint32_t(ctx.r3))});
    });
    RegisterRoutine(ThisImage(), sym::SoundSystem_PauseCategory, [this](PPCContext& ctx, uint8_t* base) {
      log_.push_back({std::string("pause ") + reinterpret_cast<const char*>(base + uint32_t(ctx.r3)),
                      {uint32_t(ctx.r4)}});
    });
  }

  // What the fake SoundSystem_PlayByName returns; PlaySoundById passes a 0 on to its caller.
  uint32_t play_result_ = 1;
};

TEST_F(FrontEndSoundTest, PlaysTheFirstEntryOfAnId) {
  StartSoundSystem();
  struct Case {
    int32_t slot;
    uint32_t id;
    std::vector<Logged> log;
    int32_t result;
  };
  // Slot 4 with id 3 logs {4, 2}: the slot as given, then the bank found in the id's entry.
  const Case cases[] = {
      {4, 3, {{"play click", {4, 2}, kDefaultVolume}}, 1},
      {0, 0, {{"play theme", {0, 1}, kDefaultVolume}}, 1},
      {2, 7, {}, 0},  // in no entry
      {1, 6, {{"play far", {1, 9}, kDefaultVolume}}, 1},
  };
  for (const Case& p : cases) {
    log_.clear();
    EXPECT_EQ(Call<int32_t>(sym::PlaySoundById, p.slot, p.id), p.result) << p.id;
    EXPECT_EQ(log_, p.log) << p.id;
  }
  play_result_ = 0;
  EXPECT_EQ(Call<int32_t>(sym::PlaySoundById, 1, 6u), 0) << "the sound system's refusal";
}

TEST_F(FrontEndSoundTest, EffectsTakeTheFirstFreeSlotAndSlotOneWhenAllAreBusy) {
  StartSoundSystem();
  struct Case {
    std::vector<uint32_t> busy;
    uint32_t slot;
  };
  // Slot 0 is never picked for an effect. With nothing busy the answer is 1, and with 1 to 7 busy
  // it is still 1 although slot 0 is free.
  const Case cases[] = {{{}, 1}, {{1, 2}, 3}, {{0, 1, 2, 3, 4, 5, 6}, 7}, {{1, 2, 3, 4, 5, 6, 7}, 1}};
  for (const Case& p : cases) {
    // Slots stay busy from the case before, so all are freed before this case's own are marked.
    for (uint32_t s = 0; s < kSoundSlotCount; ++s) SetSlotBusy(s, false);
    for (const uint32_t s : p.busy) SetSlotBusy(s, true);
    log_.clear();
    Call<int32_t>(sym::PlaySoundEffect, 3u);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].words[0], p.slot);
  }
  // With every slot busy, a search for a free one would end at slot 1, so a logged slot 0 shows
  // that no search takes place.
  for (uint32_t s = 0; s < kSoundSlotCount; ++s) SetSlotBusy(s, true);
  log_.clear();
  Call<int32_t>(sym::PlayPrimarySound);
  EXPECT_EQ(log_, (std::vector<Logged>{{"play theme", {0, 1}, kDefaultVolume}})) << "always slot 0";
}

TEST_F(FrontEndSoundTest, StopsAndFadesOnlyOccupiedSlotsWhereTheyAsk) {
  StartSoundSystem();
  // Slot 0 is busy as well; otherwise its absence from the StopSound log would prove nothing.
  SetSlotBusy(0, true);
  SetSlotBusy(3, true);
  SetSlotBusy(7, true);
  Call(sym::StopSound);
  EXPECT_EQ(log_, (std::vector<Logged>{{"reset", {3}}, {"reset", {7}}})) << "slot 0 left alone";
  log_.clear();
  Call(sym::StopPrimarySound);
  Call(sym::FadeOutPrimarySound, 30);
  // Unlike the primary calls, the calls that name a slot do not look at its state: 5 is faded and
  // 6 is reset although both are free.
  Call(sym::FadeOutSoundSlot, 5, 12);  // free, faded all the same
  Call(sym::StopSoundSlot, 6);
  EXPECT_EQ(log_, (std::vector<Logged>{{"reset", {0}}, {"fade", {0, 30}}, {"fade", {5, 12}}, {"reset", {6}}}));
  EXPECT_EQ(Call<uint32_t>(sym::IsSoundSlotBusy, 3), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::IsSoundSlotBusy, 4), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::IsPrimarySoundBusy), 1u);

  SetSlotBusy(0, false);
  log_.clear();
  Call(sym::StopPrimarySound);
  Call(sym::FadeOutPrimarySound, 30);
  EXPECT_TRUE(log_.empty()) << "a free slot 0 is neither stopped nor faded";
  EXPECT_EQ(Call<uint32_t>(sym::IsPrimarySoundBusy), 0u);
}

TEST_F(FrontEndSoundTest, VolumesSetEveryVariableOfTheirGroup) {
  StartSoundSystem();
  Call(sym::SetSoundVariableGroup, 1, 50);
  Call(sym::SetSoundVariableGroup, 0, 0);
  Call(sym::SetSoundVariableGroup, 2, 80);  // an empty group
  // Groups appear in the order they were set, 1 before 0, and group 2 adds no entry.
  EXPECT_EQ(log_, (std::vector<Logged>{{"g1a", {}, 50 * kLevelScale},
                                       {"g1b", {}, 50 * kLevelScale},
                                       {"g0a", {}, 0.0f},
                                       {"g0b", {}, 0.0f}}));

  const uint32_t volumes = Alloc(12), source = Alloc(12);
  for (int i = 0; i < 3; ++i) {
    Poke<int32_t>(volumes + 4 * i, 10 + i);
    Poke<int32_t>(source + 4 * i, 70 + i);
  }
  // A non-zero second argument supplies the levels; with 0 the first block's own are used. The
  // zero case runs second and still expects 10 and 11, so the call before it must have left the
  // first block unchanged.
  for (const auto& [from, level] : {std::pair{source, 70}, std::pair{0u, 10}}) {
    log_.clear();
    Call(sym::ApplySoundVolumes, volumes, from);
    EXPECT_EQ(log_, (std::vector<Logged>{{"g0a", {}, float(level) * kLevelScale},
                                         {"g0b", {}, float(level) * kLevelScale},
                                         {"g1a", {}, float(level + 1) * kLevelScale},
                                         {"g1b", {}, float(level + 1) * kLevelScale}}));
  }
}

TEST_F(FrontEndSoundTest, CategoriesAreStoppedPausedAndResumedByName) {
  StartSoundSystem();
  Call(sym::StopSoundCategories);
  Call(sym::PauseSoundCategories, 1);
  Call(sym::PauseSoundCategories, 0);
  EXPECT_EQ(log_, (std::vector<Logged>{{"stop music"},
                                       {"stop effects"},
                                       {"pause music", {1}},
                                       {"pause effects", {1}},
                                       {"pause music", {0}},
                                       {"pause effects", {0}}}));
}

// Without a sound system every call does nothing.
TEST_F(FrontEndSoundTest, NothingHappensWithoutASoundSystem) {
  // The recorders are registered here too, so the empty log at the end shows that no call got
  // through to them.
  EXPECT_EQ(Call<int32_t>(sym::PlaySoundById, 1, 3u), 0);
  EXPECT_EQ(Call<int32_t>(sym::PlaySoundEffect, 3u), 0);
  EXPECT_EQ(Call<int32_t>(sym::PlayPrimarySound), 0);
  Call(sym::StopSound);
  Call(sym::StopSoundSlot, 2);
  Call(sym::StopPrimarySound);
  Call(sym::FadeOutSoundSlot, 2, 10);
  Call(sym::FadeOutPrimarySound, 10);
  Call(sym::SetSoundVariableGroup, 0, 50);
  Call(sym::StopSoundCategories);
  Call(sym::PauseSoundCategories, 1);
  EXPECT_EQ(Call<uint32_t>(sym::IsSoundSlotBusy, 2), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::IsPrimarySoundBusy), 0u);
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace orvane::main_image
