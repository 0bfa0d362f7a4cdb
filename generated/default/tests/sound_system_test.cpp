/*
 * Checks the sound system's banks, slots, notifications and categories against a faked engine that
 * records the calls made on it and can be told to fail. Most tests prepare a bank, queue a cue
 * into one of the eight slots and then compare the slot's raw words in guest memory and the
 * recorded calls. Notifications are built by hand and passed in directly, so a test decides when a
 * cue ends or a streaming bank becomes playable. A bank has to be marked prepared before its cues
 * play, and a slot keeps its cue until it is reset or another cue takes it over.
 */
#include <cstring>

#include "generated/default/tests/sound_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SoundSystemTest : public SoundTest {
 protected:
  SoundSystemTest() { NewSoundSystem(); }

  // The name is a fresh guest string for each call because the called routine frees it. No sound
  // system is passed, unlike in Queue: the routine finds it through the global pointer.
  uint32_t Play(uint32_t slot, uint32_t bank, const std::string& name, float volume = 0.5f) {
    return Call<uint32_t>(sym::SoundSystem_PlayByName, slot, bank, NewString(name), volume);
  }
  uint32_t Queue(uint32_t slot, uint32_t bank, uint32_t cue, float volume = 0.5f) {
    return Call<uint32_t>(sym::SoundSystem_QueueCue, sound_, slot, bank, cue, volume);
  }
  // The fields are packed, so the words sit at odd offsets. The context is at 5; the object is the
  // cue at 15 for type 3, and for other types it is written at 9, where type 17 has its wave bank.
  void Notify(uint8_t type, uint32_t context, uint32_t object) {
    const uint32_t note = Alloc(80);
    Poke<uint8_t>(note, type);
    Poke<uint32_t>(note + 5, context);
    Poke<uint32_t>(note + (type == 3 ? 15 : 9), object);
    Call(sym::SoundSystem_OnNotification, note);
  }
  // Seven words: the cue at 0, the active flag at 4, the volume at 12, the fade level at 16 and
  // the two fade counts at 20 and 24. Comparing all of them shows stray writes as well.
  std::vector<uint32_t> SlotWords(uint32_t slot) {
    std::vector<uint32_t> words;
    for (uint32_t at = 0; at < kSlotBytes; at += 4) words.push_back(Peek<uint32_t>(Slot(slot) + at));
    return words;
  }
  // Raw bits of a float, so that volumes can be compared inside a list of plain words.
  static uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
  }
};

TEST_F(SoundSystemTest, BanksAreCreatedInMemoryOrStreaming) {
  struct Case {
    const char* what;
    uint32_t sound_data;
    // -1 means that the wave data is in memory; any other value used here is the file handle to
    // stream from.
    int32_t wave_file;
    int32_t sound_bank_status;
    int32_t wave_bank_status;
    uint32_t result;
    uint32_t prepared;
    std::vector<int> engine_slots;
  };
  // The last column is the order of engine calls: the sound bank first, then one of the two wave
  // bank calls. A failed sound bank ends the work before any wave bank is tried. A streaming bank
  // returns 1 with prepared still 0.
  const Case cases[] = {
      {"in memory", 0x1000, -1, 0, 0, 1, 1, {8, 9}},
      {"streaming, prepared by its notification", 0x1000, 0x44, 0, 0, 1, 0, {8, 10}},
      {"no sound bank data", 0, -1, 0, 0, 0, 0, {}},
      {"sound bank fails", 0x1000, -1, kFailure, 0, 0, 0, {8}},
      {"in-memory wave bank fails", 0x1000, -1, 0, kFailure, 0, 0, {8, 9}},
      {"streaming wave bank fails", 0x1000, 0x44, 0, kFailure, 0, 0, {8, 10}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ClearCalls();
    const uint32_t record = Alloc(kBankBytes);
    // The record holds the wave data at 8 and the sound data at 12, with their sizes at 16 and 20
    // in the same order.
    Poke<uint32_t>(record + 8, 0x2000);
    Poke<uint32_t>(record + 12, k.sound_data);
    Poke<uint32_t>(record + 16, 0x300);
    Poke<uint32_t>(record + 20, 0x400);
    Poke<int32_t>(record + 24, k.wave_file);
    Answer(engine_, kEngineCreateSoundBank, k.sound_bank_status);
    Answer(engine_, kEngineCreateInMemoryWaveBank, k.wave_bank_status);
    Answer(engine_, kEngineCreateStreamingWaveBank, k.wave_bank_status);
    EXPECT_EQ(Call<uint32_t>(sym::SoundSystem_CreateBanks, record), k.result);
    EXPECT_EQ(Peek<uint32_t>(record + 28), k.prepared);
    EXPECT_EQ(SlotsCalledOn(engine_), k.engine_slots);
    // Runs zero times in rows where the call is not made; the slot list above has already settled
    // which calls there are. The last argument shows where the new bank goes: the sound bank to
    // word 4 of the record, the wave bank to word 0.
    for (const auto& call : CallsOn(engine_, kEngineCreateSoundBank)) {
      EXPECT_THAT(std::vector<uint64_t>(call.r + 1, call.r + 6), ElementsAre(k.sound_data, 0x400, 0, 0, record + 4));
    }
    for (const auto& call : CallsOn(engine_, kEngineCreateInMemoryWaveBank)) {
      EXPECT_THAT(std::vector<uint64_t>(call.r + 1, call.r + 6), ElementsAre(0x2000, 0x300, 0, 0, record));
    }
    for (const auto& call : CallsOn(engine_, kEngineCreateStreamingWaveBank)) {
      const uint32_t parameters = uint32_t(call.r[1]);
      EXPECT_EQ(Peek<uint32_t>(parameters), 0x44u);
      EXPECT_EQ(Peek<uint32_t>(parameters + 4), 0u);
      EXPECT_EQ(Peek<uint32_t>(parameters + 8), 0u);
      EXPECT_EQ(Peek<uint16_t>(parameters + 12), 64u);
      EXPECT_EQ(uint32_t(call.r[2]), record);
    }
  }
}

TEST_F(SoundSystemTest, PlayByNameStartsTheFirstCueOfThatExactName) {
  // The names tell the possible mistakes apart. "Select" has to give index 2: ignoring case would
  // give 1, and taking the last match would give 3.
  PrepareBank(2, {"Intro", "select", "Select", "Select"});
  struct Case {
    const char* what;
    uint32_t bank;
    std::string name;
    uint32_t result;
    uint64_t cue_index;  // of the started cue
  };
  const Case cases[] = {
      {"case matters, the first match wins", 2, "Select", 1, 2},
      {"the first cue", 2, "Intro", 1, 0},
      {"a prefix is no match", 2, "Sel", 0, 0},
      {"a longer name is no match", 2, "Intro2", 0, 0},
      {"an unprepared bank", 1, "Intro", 0, 0},
      {"a bank past the eight", 8, "Intro", 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ClearCalls();
    // Empties the slot, so that the active word read below comes from this row and not from an
    // earlier one.
    Call(sym::SoundSystem_ResetSlot, 3u);
    const uint32_t name = NewString(k.name);
    EXPECT_EQ(Call<uint32_t>(sym::SoundSystem_PlayByName, 3u, k.bank, name, 0.5f), k.result);
    const auto plays = CallsOn(Peek<uint32_t>(Bank(2) + 4), kSoundBankPlay);
    ASSERT_EQ(plays.size(), k.result);
    if (k.result) {
      EXPECT_EQ(plays[0].r[1], k.cue_index);
    }
    EXPECT_EQ(Peek<uint32_t>(Slot(3) + 4), k.result) << "active";
    // Holds for the failing rows too: the routine takes over the name whether or not it plays
    // anything.
    EXPECT_EQ(Peek<uint32_t>(name + 20), 0u) << "the name is freed";
  }
}

TEST_F(SoundSystemTest, AQueuedCueFillsItsSlotAndPlaysAtItsVolume) {
  PrepareBank(0, {"a"});
  Poke<uint32_t>(sound_ + 492, 6);  // a six-channel mix
  // Leftovers of an earlier fade. Queueing has to clear both counts, or the new cue would carry on
  // with the old fade; the level may stay, since starting a fade sets it anew.
  Poke<float>(Slot(5) + 16, 7.0f);
  Poke<uint32_t>(Slot(5) + 20, 9);
  Poke<uint32_t>(Slot(5) + 24, 4);

  ASSERT_EQ(Queue(5, 0, 0, 0.25f), 1u);
  EXPECT_THAT(SlotWords(5), ElementsAre(cues_[0], 1, 1, Bits(0.25f), Bits(7.0f), 0, 0))
      << "the fade level word keeps its value";

  const auto registered = CallsOn(engine_, kEngineRegisterNotification);
  ASSERT_EQ(registered.size(), 1u);
  const uint32_t description = uint32_t(registered[0].r[1]);
  EXPECT_EQ(Peek<uint8_t>(description), 3u);
  EXPECT_EQ(Peek<uint8_t>(description + 1), 0u);
  EXPECT_EQ(Peek<uint32_t>(description + 2), 0u);
  EXPECT_EQ(Peek<uint32_t>(description + 10), cues_[0]);
  EXPECT_EQ(Peek<uint16_t>(description + 18), 0xFFFFu);
  // The slot's address is registered as the context. It comes back in the stop notification, which
  // is how the slot is found again; Notify puts it there by hand.
  EXPECT_EQ(Peek<uint32_t>(description + 22), Slot(5));

  const auto mixed = CallsOn(cues_[0], kCueSetMatrixCoefficients);
  ASSERT_EQ(mixed.size(), 1u);
  // Two source channels into six outputs make twelve coefficients, stored as a pair of sources for
  // each output. The volume is at 0, first source to first output, and at 2 x 1 + 1 = 3, second
  // source to second output.
  EXPECT_EQ(mixed[0].r[1], 2u);
  EXPECT_EQ(mixed[0].r[2], 6u);
  const float n = kNeutralLevel;
  EXPECT_THAT(coefficients_[cues_[0]], ElementsAre(ElementsAre(0.25f, n, n, 0.25f, n, n, n, n, n, n, n, n)));

  // A second cue takes the slot over; the first plays on untracked.
  ASSERT_EQ(Queue(5, 0, 0), 1u);
  // The slot now follows the second cue. The first has had nothing but its matrix call, so it was
  // neither stopped nor destroyed.
  EXPECT_EQ(Peek<uint32_t>(Slot(5)), cues_[1]);
  EXPECT_THAT(SlotsCalledOn(cues_[0]), ElementsAre(kCueSetMatrixCoefficients));
}

TEST_F(SoundSystemTest, TheEightSlotsAreAllThereAre) {
  PrepareBank(0, {"a"});
  // The channel count lies directly behind the slots. A slot is 28 bytes, so slot 8 would begin at
  // 492, and a write to it would show up here.
  const uint32_t channels = Peek<uint32_t>(sound_ + 492);
  EXPECT_EQ(Queue(7, 0, 0), 1u);
  EXPECT_EQ(Queue(8, 0, 0), 0u);
  EXPECT_EQ(Play(8, 0, "a"), 0u);
  Call(sym::SoundSystem_SetSlotVolume, sound_, 8u, 0.5f);
  Call(sym::SoundSystem_StartSlotFade, 8u, 3u);
  Call(sym::SoundSystem_ResetSlot, 8u);
  EXPECT_EQ(Peek<uint32_t>(sound_ + 492), channels) << "the word after the slots";
  // The one play is that of slot 7, the last valid slot. The refused calls are turned away before
  // they reach the sound bank.
  EXPECT_EQ(CallsOn(Peek<uint32_t>(Bank(0) + 4), kSoundBankPlay).size(), 1u);
}

TEST_F(SoundSystemTest, StopNotificationsMatchOnlyTheSlotsOwnCue) {
  PrepareBank(0, {"a"});
  ASSERT_EQ(Queue(1, 0, 0), 1u);
  Notify(3, Slot(1), cues_[5]);
  EXPECT_EQ(Peek<uint32_t>(Slot(1) + 4), 1u) << "a stale cue changes nothing";

  Notify(3, Slot(1), cues_[0]);
  // A finished cue loses its active flag but is not destroyed; that is left to the reset below.
  EXPECT_EQ(Peek<uint32_t>(Slot(1)), cues_[0]) << "a finished cue stays in its slot";
  EXPECT_EQ(Peek<uint32_t>(Slot(1) + 4), 0u);

  Call(sym::SoundSystem_ResetSlot, 1u);
  EXPECT_THAT(SlotWords(1), ElementsAre(0, 0, 0, 0, 0, 0, 0));
  const auto unregistered = CallsOn(engine_, kEngineUnregisterNotification);
  ASSERT_EQ(unregistered.size(), 1u);
  // Describes the same type and cue as the registration, but with 0 in the fields at 18 and 22,
  // where registering put 0xFFFF and the slot's address.
  const uint32_t description = uint32_t(unregistered[0].r[1]);
  EXPECT_EQ(Peek<uint8_t>(description), 3u);
  EXPECT_EQ(Peek<uint32_t>(description + 10), cues_[0]);
  EXPECT_EQ(Peek<uint16_t>(description + 18), 0u);
  EXPECT_EQ(Peek<uint32_t>(description + 22), 0u);
  EXPECT_THAT(SlotsCalledOn(cues_[0]), ElementsAre(kCueSetMatrixCoefficients, kCueDestroy));

  // The slot is empty now: the old cue's late notification finds nothing.
  Notify(3, Slot(1), cues_[0]);
  EXPECT_THAT(SlotWords(1), ElementsAre(0, 0, 0, 0, 0, 0, 0));
}

TEST_F(SoundSystemTest, AStreamingWaveBankPlaysOnceItsNotificationCame) {
  PrepareBank(4, {"a"});
  PrepareBank(6, {"b"});
  const uint32_t wave_bank = Peek<uint32_t>(Bank(4));
  // With one wave bank in two records, the notification has to mark both of them, so the search
  // cannot end at the first match.
  Poke<uint32_t>(Bank(6), wave_bank);  // both records name one wave bank
  Poke<uint32_t>(Bank(4) + 28, 0);
  Poke<uint32_t>(Bank(6) + 28, 0);
  // Refused while the bank is unprepared, and the slot is left entirely empty.
  EXPECT_EQ(Queue(2, 4, 0), 0u);
  EXPECT_THAT(SlotWords(2), ElementsAre(0, 0, 0, 0, 0, 0, 0));
  Notify(17, 0, wave_bank + 1);
  EXPECT_EQ(Peek<uint32_t>(Bank(4) + 28), 0u);
  Notify(99, 0, wave_bank);
  EXPECT_EQ(Peek<uint32_t>(Bank(4) + 28), 0u) << "other types are ignored";
  Notify(17, 0, wave_bank);
  EXPECT_EQ(Peek<uint32_t>(Bank(4) + 28), 1u);
  EXPECT_EQ(Peek<uint32_t>(Bank(6) + 28), 1u);
  EXPECT_EQ(Queue(2, 4, 0), 1u);
}

TEST_F(SoundSystemTest, AFadeStartsFromTheNeutralLevel) {
  // An old level that has to be overwritten, or the fade would start from 5. Both count words then
  // take the fade's length, 12.
  Poke<float>(Slot(3) + 16, 5.0f);
  Call(sym::SoundSystem_StartSlotFade, 3u, 12u);
  EXPECT_EQ(Peek<float>(Slot(3) + 16), kNeutralLevel);
  EXPECT_EQ(Peek<uint32_t>(Slot(3) + 20), 12u);
  EXPECT_EQ(Peek<uint32_t>(Slot(3) + 24), 12u);
}

TEST_F(SoundSystemTest, CategoriesAreSetStoppedAndPausedByName) {
  AddCategory("Music", 3);
  AddCategory("Effects", 5);
  AddCategory("Voice", 7);
  // The engine knows three categories, but the sound system lists just two with a stored volume.
  // "Voice" is known to the engine alone, and "Ambience" to neither.
  ListCategory("Music", 1.0f);
  ListCategory("Effects", 1.0f);
  struct Case {
    const char* what;
    const char* name;
    uint32_t muted;
    std::vector<uint64_t> set_indices;
    float stored_music;
    float stored_effects;
  };
  // Muting holds back the engine call for a listed category, whose volume is kept for later. An
  // unlisted one has no stored volume, so it is applied even while muted.
  const Case cases[] = {
      {"listed: stored and applied", "Effects", 0, {5}, 1.0f, 0.5f},
      {"listed while muted: stored only", "Music", 1, {}, 0.5f, 1.0f},
      {"not listed: applied, not stored", "Voice", 0, {7}, 1.0f, 1.0f},
      {"not listed while muted: applied", "Voice", 1, {7}, 1.0f, 1.0f},
      {"unknown to the engine", "Ambience", 0, {}, 1.0f, 1.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ClearCalls();
    // The pointer at 604 + 12 leads to the stored volumes, one float per listed category in
    // listing order: Music, then Effects. Both are put back to 1 so that each row shows its own
    // change.
    Poke<float>(Peek<uint32_t>(sound_ + 604 + 12), 1.0f);
    Poke<float>(Peek<uint32_t>(sound_ + 604 + 12) + 4, 1.0f);
    Poke<uint32_t>(sound_ + 628, k.muted);
    Call(sym::SoundSystem_SetCategoryVolume, String(k.name), 0.5f);
    std::vector<uint64_t> indices;
    for (const auto& call : CallsOn(engine_, kEngineSetVolume)) {
      indices.push_back(call.r[1]);
      EXPECT_EQ(call.f1, 0.5);
    }
    EXPECT_EQ(indices, k.set_indices);
    EXPECT_EQ(Peek<float>(Peek<uint32_t>(sound_ + 604 + 12)), k.stored_music);
    EXPECT_EQ(Peek<float>(Peek<uint32_t>(sound_ + 604 + 12) + 4), k.stored_effects);
  }

  ClearCalls();
  Call(sym::SoundSystem_StopCategory, String("Voice"));
  // A name the engine does not know leads to no call, which is why one stop and two pauses are
  // expected from the five calls here.
  Call(sym::SoundSystem_StopCategory, String("Ambience"));
  Call(sym::SoundSystem_PauseCategory, String("Music"), 1u);
  Call(sym::SoundSystem_PauseCategory, String("Ambience"), 1u);
  Call(sym::SoundSystem_PauseCategory, String("Effects"), 0u);
  const auto stopped = CallsOn(engine_, kEngineStopCategory);
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_EQ(stopped[0].r[1], 7u);
  EXPECT_EQ(stopped[0].r[2], 1u);
  const auto paused = CallsOn(engine_, kEnginePause);
  ASSERT_EQ(paused.size(), 2u);
  EXPECT_THAT(std::vector<uint64_t>(paused[0].r + 1, paused[0].r + 3), ElementsAre(3, 1));
  EXPECT_THAT(std::vector<uint64_t>(paused[1].r + 1, paused[1].r + 3), ElementsAre(5, 0));
}

TEST_F(SoundSystemTest, TheEngineWordsAreHandedOutOnlyWithAnEngine) {
  EXPECT_EQ(Call<uint32_t>(sym::SoundSystem_GetEngine), engine_);
  EXPECT_EQ(Call<uint32_t>(sym::SoundSystem_GetBankRecords), sound_ + 12);
  // The first word of the sound system is its engine. Without it the bank records are withheld
  // too, although their address does not depend on it.
  Poke<uint32_t>(sound_, 0);
  EXPECT_EQ(Call<uint32_t>(sym::SoundSystem_GetEngine), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SoundSystem_GetBankRecords), 0u);
}

TEST_F(SoundSystemTest, WithoutASoundSystemEveryOperationDoesNothing) {
  // Bank and category are set up before the pointer is cleared, so each operation would have
  // something to act on if it went ahead.
  PrepareBank(0, {"a"});
  AddCategory("Music", 3);
  Poke<uint32_t>(Addr(sym::SoundSystemPointer), 0);
  ClearCalls();
  const uint32_t record = Alloc(kBankBytes);
  // With sound data and a size in the record, a refusal comes from the missing sound system and
  // not from missing data.
  Poke<uint32_t>(record + 12, 0x1000);
  Poke<uint32_t>(record + 20, 0x10);
  EXPECT_EQ(Call<uint32_t>(sym::SoundSystem_CreateBanks, record), 0u);
  EXPECT_EQ(Play(0, 0, "a"), 0u);
  Call(sym::SoundSystem_StartSlotFade, 0u, 4u);
  Call(sym::SoundSystem_ResetSlot, 0u);
  Call(sym::SoundSystem_SetCategoryVolume, String("Music"), 0.5f);
  Call(sym::SoundSystem_StopCategory, String("Music"));
  Call(sym::SoundSystem_PauseCategory, String("Music"), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::SoundSystem_GetEngine), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SoundSystem_GetBankRecords), 0u);
  // The start-up block hands out the sound system's address, here 0.
  Call(sym::SoundSystem_SetTickCallback, 0u, 0x1234u);
  EXPECT_THAT(SlotsCalledOn(engine_), IsEmpty());
  EXPECT_THAT(SlotWords(0), ElementsAre(0, 0, 0, 0, 0, 0, 0));
}

TEST_F(SoundSystemTest, TheTickCallbackIsSetUnderSoundLock) {
  // The word is still 0 when the lock is taken and already 0x1234 when it is released, so the
  // write falls between the two. Other critical sections are passed over by comparing the address.
  FakeImport("RtlEnterCriticalSection", [this](PPCContext& ctx, uint8_t*) {
    if (uint32_t(ctx.r3) == Addr(sym::SoundLock)) {
      EXPECT_EQ(Peek<uint32_t>(sound_ + 572), 0u);
    }
  });
  FakeImport("RtlLeaveCriticalSection", [this](PPCContext& ctx, uint8_t*) {
    if (uint32_t(ctx.r3) == Addr(sym::SoundLock)) {
      EXPECT_EQ(Peek<uint32_t>(sound_ + 572), 0x1234u);
    }
  });
  Call(sym::SoundSystem_SetTickCallback, sound_, 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(sound_ + 572), 0x1234u);
  // Both symbols name one routine, so a change to it affects the callers of either.
  EXPECT_EQ(Addr(sym::SoundSystem_SetModuleValue), Addr(sym::SoundSystem_SetTickCallback));
}

}  // namespace
}  // namespace orvane::main_image
