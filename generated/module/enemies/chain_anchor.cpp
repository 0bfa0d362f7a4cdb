// The chain anchor: its set-up, update (the core's end, damage relayed to
// the core, hit flash, following the core, launching and pacing its
// chains, its own patterns once released), burst, hit routine, drawing
// and release.
#include "generated/module/enemies/chain_anchor.h"

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/gauged_core.h"
#include "generated/module/enemies/parent_pods.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

constexpr uint32_t kAnchorHitKey = 0;
constexpr int32_t kAnchorNodeExtent = 18;
constexpr int32_t kAnchorDrawOrder = 100;
// This is 57344, so the low-health blink in ChainAnchorUpdate starts once health drops below a
// quarter of it, 14336.
constexpr int32_t kAnchorHealth = 0xE000;
constexpr int32_t kAnchorChains = 8;
constexpr int32_t kAnchorFirstPacing = 96;
constexpr int32_t kAnchorPacing = 8;
constexpr int32_t kAnchorPacingMode2 = 2;
constexpr int32_t kAnchorReleasedPacingMode1 = 18;
constexpr int32_t kAnchorReleasedPacingMode2 = 48;
constexpr int32_t kAnchorRemovalFrames = 256;
constexpr int32_t kAnchorAboveCore = 32 * kUnit;
constexpr int32_t kAnchorTopEdge = -16 * kUnit;
constexpr int32_t kAnchorShotDrop = 8 * kUnit;
constexpr int32_t kAnchorTopShade = 80;
constexpr uint32_t kSegmentChainKind = 146;
// Angles run 512 to the full turn, so eight steps of 64 close the circle. The lead of 32 is half a
// step, which puts the player's direction midway between two neighbouring chains.
constexpr uint32_t kChainLaunchTurn = 64;
constexpr uint32_t kChainLaunchLead = 32;
// The chain's spawn parameters: its parent, head speed and launch angle.
constexpr uint32_t kChainParentWord = 3, kChainSpeedWord = 4, kChainAngleWord = 5;
constexpr uint32_t kAnchorBody = 20190;
constexpr uint32_t kAnchorShadow = 412;
constexpr uint32_t kAnchorLayer = 210;
constexpr int32_t kAnchorShadowDrop = 6 * kUnit;
constexpr uint32_t kAnchorShadowColour = 0x800080;
// Masks bits 1 to 3 of the frame counter, so the test is zero on two frames in sixteen: 0 and 1,
// 16 and 17, and so on.
constexpr uint32_t kAnchorBlinkFrames = 0xE;
constexpr int32_t kAnchorLowestSpeedOffset = -8;

gp<ChainAnchorWork> AnchorWorkOf(uint32_t object) {
  return gp<ChainAnchorWork>(gp<ObjectRecord>(object)->work_address);
}

// The core's work area while the core the anchor was spawned by is still
// there; 0 once it has gone.
uint32_t LiveCore(const ChainAnchorWork& w) {
  return LiveParentWork(gp<ObjectRecord>(w.object), w.core);
}

// Sets up the work area, the hit area and the counters by game mode. The update, draw and release
// routines are written last, so when no work area is had this function leaves all three unset.
void ChainAnchorInit(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t o = object.address();
  const gp<ChainAnchorWork> work(
      TakeClassWork(c, object, ChainAnchorWork::kSize, sym::ChainAnchorInit));
  if (!work) return;
  ChainAnchorWork& w = *work;
  w.object = o;
  object->class_word = 0;

  // A failed hit area does not stop the set-up: the anchor goes on with an entry address of 0.
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddHitArea, 1u, kAnchorHitKey));
  if (entry) {
    entry->enabled = 1;
    entry->handler = c.Address(sym::ChainAnchorHit);
    // The handler is handed the work area, not the object record, so ChainAnchorHit can use its
    // last argument directly.
    entry->context = work.address();
    if (const gp<HitShape> node = LayoutCell(entry, 0)) {
      node->params.tag = 1;
      node->params.extent_right = kAnchorNodeExtent;
      node->params.extent_left = kAnchorNodeExtent;
      node->params.extent_down = kAnchorNodeExtent;
      node->params.extent_up = kAnchorNodeExtent;
      // The node gets the address of the work area's x, not its value, so a read through it finds
      // the position FollowCore or DriftReleased last wrote.
      node->params.position = work.address() + static_cast<uint32_t>(offsetof(ChainAnchorWork, x));
    }
  }
  w.entry = entry.address();

  object->draw_order = kAnchorDrawOrder;
  w.x = object->x.get();
  w.y = object->y.get();
  w.core = ParentWorkAtSetUp(object);
  // With countdown and reload both 0, each decrement gives -1 and counts as expired, hence a
  // launch on every update. A reload of n would space the chains n + 1 updates apart.
  w.launch_countdown = 0;
  w.launch_reload = 0;
  // The two counts must start equal: FollowCore knows the first launch by chains_left still
  // matching chains.
  w.chains = kAnchorChains;
  w.chains_left = kAnchorChains;
  // The first trigger comes on the 97th update, later ones every 9th (reload 8), or every 3rd in
  // mode 2 (reload 2).
  w.pacing = kAnchorFirstPacing;
  w.pacing_reload = kAnchorPacing;
  w.shade = 0;
  // The mode is copied once, and the later steps read this copy rather than the game block.
  w.mode = GameBlock::Current(c)->mode.get();
  switch (w.mode.get()) {
    case 0:
      w.shot_interval = 8;
      w.shot_countdown = 32;
      break;
    case 1:
      w.shot_interval = 16;
      w.shot_countdown = 64;
      break;
    case 2:
      w.shot_interval = 3;
      w.pacing_reload = kAnchorPacingMode2;
      w.shot_countdown = 64;
      break;
    default:
      break;
  }
  w.health = kAnchorHealth;
  w.max_health = kAnchorHealth;
  object->update = c.Address(sym::ChainAnchorUpdate);
  object->draw = c.Address(sym::ChainAnchorDraw);
  object->release = c.Address(sym::ChainAnchorRelease);
}

// Only notes the damage; ChainAnchorUpdate takes it off the health on its next run and then clears
// it. A further hit before that run replaces the noted amount.
uint32_t ChainAnchorHit(GuestContext&, uint32_t hit, uint32_t, uint32_t work) {
  ChainAnchorWork& w = *gp<ChainAnchorWork>(work);
  const gp<HitRecord> record(hit);
  w.own_damage = record->damage.get();
  // The core takes the hit at once too, while it is there.
  if (const uint32_t core = LiveCore(w)) {
    GaugedCoreWork& cw = *gp<GaugedCoreWork>(core);
    cw.pending_damage = record->damage.get();
    // The record's contents are copied, not its address, so the core does not depend on the record
    // outliving this call.
    cw.pending_hit = *record;
  }
  return 1;
}

// Plays the sound, spawns the particles and switches the hit area off. It changes neither state
// nor end_kind but reads end_kind, so BurstAnchor has to set that first.
void ChainAnchorBurst(GuestContext& c, gp<ChainAnchorWork> work) {
  ChainAnchorWork& w = *work;
  const gp<ObjectRecord> object(w.object);
  const int32_t depth = DrawOrderOverride(object, 0);
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  CreationWords& words = Creation(c);
  const uint32_t number = static_cast<uint32_t>(AddWrap(depth, 1));
  // The position is written again before each allocation here and below, so none relies on what an
  // earlier call left in the creation words.
  words.x = w.x;
  words.y = w.y;
  c.Call<uint32_t>(sym::AllocParticleB, 0u, number);
  words.x = w.x;
  words.y = w.y;
  c.Call<uint32_t>(sym::AllocParticleB, 0u, number);

  const uint32_t kind = 4, parameter = static_cast<uint32_t>(AddWrap(depth, 2));
  words.number = parameter;
  words.kind = kind;
  words.x = w.x;
  words.y = w.y;
  const uint32_t particle = c.Call<uint32_t>(sym::AllocParticleA, kind, parameter);
  if (particle) *gp<be<uint32_t>>(particle + 144) = w.layer.get();
  const uint32_t core = LiveCore(w);
  // Only an anchor that ends together with a core still there passes the core's killer words on to
  // its particle. One ending on its own skips both the link and the extra effect.
  if (w.end_kind.get() == kAnchorWithCore && core) {
    const GaugedCoreKillWords& cw = *CoreKillWords(core);
    LinkParticleToTarget(c, particle, object->class_word.get(), cw.killer_info.get(), cw.killer.get(),
                         cw.killer_word_a.get(), cw.killer_word_b.get());
    if (cw.killer_info.get() == 0) {
      const uint32_t effect = Build().end_effect_value;
      words.number = effect;
      words.kind = 0;
      words.x = w.x;
      words.y = w.y;
      c.Call(sym::SpawnEffect, 0u, effect, 0u);
    }
  }
  // The object outlives its burst by the removal countdown, so the hit area has to go off now and
  // not wait for the release.
  SetEntryActive(gp<HitEntry>(w.entry), 0);
}

// Ends the anchor: records how, plays the burst, and clears the draw routine so that it stays
// unseen while the removal countdown runs. When called ahead of the state switch in
// ChainAnchorUpdate, that same update already takes the first of the 256 counts.
void BurstAnchor(GuestContext& c, gp<ChainAnchorWork> work, uint32_t kind) {
  ChainAnchorWork& w = *work;
  w.end_kind = kind;
  w.state = kAnchorBurst;
  w.removal_countdown = kAnchorRemovalFrames;
  ChainAnchorBurst(c, work);
  gp<ObjectRecord>(w.object)->draw = 0;
}

// Counts a countdown down; when it falls below 0 it is reloaded and true.
bool AnchorCountdownExpired(be<int32_t>& countdown, int32_t reload) {
  // Expiry is at -1, not 0, so a reload of 8 gives one expiry in nine calls.
  countdown = SubWrap(countdown, 1);
  if (countdown.get() >= 0) return false;
  countdown = reload;
  return true;
}

void FireAnchorShot(GuestContext& c, const ChainAnchorWork& w, uint32_t kind, int32_t speed, uint32_t angle,
          uint32_t a, uint32_t b, uint32_t extra) {
  c.Call(sym::FireEnemyBullet, w.object.get(), kind, w.x.get(), AddWrap(w.y, kAnchorShotDrop),
         static_cast<uint32_t>(speed), angle, a, b, extra);
}

// A shot of the first two modes' patterns: through the firing routine and
// its rules where the library has the player-state rules, else straight
// from the pool, held only by the no-fire word.
template <bool kStateRules>
void FireAnchorPatternShot(GuestContext& c, const ChainAnchorWork& w, uint32_t kind, int32_t speed,
                           uint32_t angle, uint32_t a, uint32_t b) {
  if constexpr (kStateRules) {
    FireAnchorShot(c, w, kind, speed, angle, a, b, 0);
  } else {
    FirePodBullet(c, gp<ObjectRecord>(w.object), kind, w.x, AddWrap(w.y, kAnchorShotDrop), speed,
                  angle, a, b);
  }
}

// After every third shot the patterns speed up by 2, down to -8.
void CountAnchorShot(ChainAnchorWork& w) {
  // From an offset of 0, the 3rd, 6th, 9th and 12th shots bring it to -2, -4, -6 and -8, where it
  // stays. Mode 0 counts its shots itself and leaves the offset alone.
  w.shot_count = AddWrap(w.shot_count, 1);
  if (w.shot_count.get() % 3 == 0) {
    const int32_t offset = SubWrap(w.speed_offset, 2);
    w.speed_offset = offset <= kAnchorLowestSpeedOffset ? kAnchorLowestSpeedOffset : offset;
  }
}

// The attached state's step: places the anchor over the core, launches the chains, paces the
// trigger and watches for the release. It reads the core without a check, so the caller must have
// a live one.
void FollowCore(GuestContext& c, gp<ChainAnchorWork> work, const GaugedCoreWork& core) {
  ChainAnchorWork& w = *work;
  const gp<ObjectRecord> object(w.object);
  w.x = core.x.get();
  w.y = SubWrap(AddWrap(core.y, core.anchor_offset_y), kAnchorAboveCore);

  // One chain a frame until all eight are out, 45 degrees apart.
  if (w.chains_left.get() != 0 && AnchorCountdownExpired(w.launch_countdown, w.launch_reload)) {
    // Only the first launch aims; the others turn on from it. With the player at 100 the chains
    // leave at 132, 196, 260 and so on up to 580, as the sum is not wrapped here.
    if (w.chains_left.get() == w.chains.get()) {
      w.launch_angle = c.Call<uint32_t>(sym::AimAtPlayer, object.address(), w.x.get(), w.y.get()) +
                       kChainLaunchLead;
    }
    // The 44 bytes are eleven 4-byte words, of which words 3 to 5 are filled in here.
    StackFrame frame(c.ctx, c.base, 44);
    const gp<be<uint32_t>> parameters = frame.Alloc<be<uint32_t>>(11);
    parameters[kChainParentWord] = object.address();
    parameters[kChainSpeedWord] = 0;
    parameters[kChainAngleWord] = w.launch_angle.get();
    c.Call<uint32_t>(sym::StartListedObject, kSegmentChainKind, w.x.get(), w.y.get(), parameters);
    w.launch_angle = w.launch_angle.get() + kChainLaunchTurn;
    w.chains_left = SubWrap(w.chains_left, 1);
  }

  // The trigger is a pulse: it is cleared on each update and is up only on the one where the
  // pacing expires.
  w.fire_trigger = 0;
  if (AnchorCountdownExpired(w.pacing, w.pacing_reload)) {
    w.fire_trigger = 1;
    w.ticks = SubWrap(w.ticks, 1);
    w.side_angle = AddWrap(w.side_angle, 1);
  }

  if (core.release_signal.get() != 0) {
    w.state = kAnchorReleased;
    // In mode 0 FireReleased never touches the trigger, so one raised on this very update would
    // stay up for good. The other two modes clear it themselves.
    if (w.mode.get() == 0) w.fire_trigger = 0;
    if (w.mode.get() == 2) {
      // The signal stays up until the pacing set here expires, on the 49th released update. From
      // then on pacing_reload spaces the triggers again.
      w.switch_signal = 1;
      w.pacing = kAnchorReleasedPacingMode2;
    }
  }
}

// The released anchor's patterns; with the player-state rules they are
// softer while the byte is clear, without them they are those of a set byte.
template <bool kStateRules>
void FireReleased(GuestContext& c, gp<ChainAnchorWork> work) {
  ChainAnchorWork& w = *work;
  const bool state = !kStateRules || GameBlock::Current(c)->fire_anywhere != 0;
  const auto shot = FireAnchorPatternShot<kStateRules>;
  const int32_t so = w.speed_offset;
  switch (w.mode.get()) {
    case 0: {
      c.Call<uint32_t>(sym::AimAtPlayer, w.object.get(), w.x.get(), w.y.get());
      w.shot_countdown = SubWrap(w.shot_countdown, 1);
      if (w.shot_countdown.get() >= 0) break;
      // The reload is taken before the interval is shortened, so from 8 the reloads run 8, 6, 4, 3
      // and then stay at 3, which is a shot every 4 updates.
      w.shot_countdown = w.shot_interval.get();
      const int32_t interval = SubWrap(w.shot_interval, 2);
      w.shot_interval = interval < 3 ? 3 : interval;
      if (w.shot_count.get() % 2 == 0) {
        const uint32_t angle = 2 * c.Call<uint32_t>(sym::RandomInt, 99u);
        if (state) shot(c, w, 59, AddWrap(so, 4), angle, 8, 64);
        else shot(c, w, 59, SubWrap(so, 11), angle, 7, 64);
      } else {
        // Taking 8 off the draw lets the angle stray to either side of pattern_angle.
        const uint32_t angle = w.pattern_angle.get() + c.Call<uint32_t>(sym::RandomInt, 16u) - 8;
        if (state) shot(c, w, 46, SubWrap(so, 12), angle, 5, 16);
        else shot(c, w, 46, SubWrap(so, 27), angle, 4, 36);
      }
      w.shot_count = AddWrap(w.shot_count, 1);
      // The angle turns on every shot but only the odd ones use it, so those lie 102 units apart,
      // about 72 degrees.
      w.pattern_angle = w.pattern_angle.get() + 51;
      break;
    }
    case 1:
      w.fire_trigger = 0;
      // The first expiry still runs down whatever FollowCore left in the pacing; after that the
      // trigger comes every 19 updates.
      if (AnchorCountdownExpired(w.pacing, kAnchorReleasedPacingMode1)) w.fire_trigger = 1;
      if (!AnchorCountdownExpired(w.shot_countdown, w.shot_interval)) break;
      // The count is tested before CountAnchorShot raises it, so shots 0, 3, 6 and so on are of
      // the first kind, with two of the other between them.
      if (w.shot_count.get() % 3 == 0) shot(c, w, 46, so, w.pattern_angle, 32, 16);
      else shot(c, w, 37, SubWrap(so, 12), w.pattern_angle, 32, 16);
      CountAnchorShot(w);
      w.pattern_angle = w.pattern_angle.get() + 21;
      break;
    case 2:
      w.fire_trigger = 0;
      if (AnchorCountdownExpired(w.pacing, w.pacing_reload)) {
        w.fire_trigger = 1;
        w.switch_signal = 0;
      }
      if (!AnchorCountdownExpired(w.shot_countdown, w.shot_interval)) break;
      // Without the state byte a due shot is fired only when the frame counter is a multiple of 5.
      // The shot count, speed offset and angle below advance either way, so skipped shots leave
      // gaps in the pattern rather than delay it.
      if (state || Word(c, sym::StageFrameCounter).get() % 5 == 0) {
        const bool third = w.shot_count.get() % 3 == 0;
        const int32_t lead = state ? AddWrap(so, 4) : SubWrap(so, 11);
        const int32_t rest = state ? SubWrap(so, 12) : SubWrap(so, 27);
        // Both versions of the update go through the firing routine in this mode, never straight
        // to the pool.
        if (third) FireAnchorShot(c, w, 20, lead, w.pattern_angle, 16, 32, 1);
        else FireAnchorShot(c, w, 45, rest, w.pattern_angle, 32, 16, 1);
      }
      CountAnchorShot(w);
      w.pattern_angle = w.pattern_angle.get() + 2;
      break;
    default:
      break;
  }
}

// Moves the released anchor with its background layer. The x step is indexed by layer and held
// while paused; the y value is taken from pairs, at 2 * layer + 1 (word 5 for layer 2), and
// applied paused or not.
void DriftReleased(GuestContext& c, ChainAnchorWork& w) {
  const uint32_t layer = w.layer;
  if (!ModulePaused(c)) w.x = AddWrap(w.x, static_cast<int32_t>(Word(c, sym::LayerStepCopy, layer).get()));
  w.y = SubWrap(w.y, static_cast<int32_t>(Word(c, sym::LayerPositionCopy, 2 * layer + 1).get()));
}

// Runs in a fixed order: the core's end, damage, colour, then the step of the current state. A
// burst in the first two parts changes the state, so the switch below already sees it in the same
// update.
template <bool kStateRules>
void ChainAnchorUpdate(GuestContext& c, uint32_t object) {
  const gp<ChainAnchorWork> work = AnchorWorkOf(object);
  ChainAnchorWork& w = *work;
  const uint32_t core = LiveCore(w);
  // A core that has gone ends its anchors as its time-out does.
  if (w.end_kind.get() == kAnchorIntact) {
    if (!core) {
      BurstAnchor(c, work, kAnchorOnItsOwn);
    } else if (const uint32_t shot = CoreKillWords(core)->shot_down; shot != kCoreIntact) {
      BurstAnchor(c, work, shot == kCoreShotDown ? kAnchorWithCore : kAnchorOnItsOwn);
    }
  }

  const int32_t own = w.own_damage, chains = w.chain_damage;
  if (own != 0 || chains != 0) {
    // Both amounts come off in one go, and only a health below 0 bursts the anchor: at exactly 0
    // it lives on.
    w.health = SubWrap(w.health, AddWrap(own, chains));
    if (core) {
      GaugedCoreWork& cw = *gp<GaugedCoreWork>(core);
      cw.pending_damage = AddWrap(cw.pending_damage, own);
      if (chains != 0) {
        cw.pending_damage = AddWrap(cw.pending_damage, chains);
        // The chain's hit takes the place of the core's pending one, so that when chains did
        // damage the core is left with their hit record.
        cw.pending_hit = w.chain_hit;
      }
    }
    if (w.health.get() < 0) BurstAnchor(c, work, kAnchorOnItsOwn);
  }

  uint32_t hits = 0;
  if (const gp<HitShape> node = FindCell(gp<HitEntry>(w.entry), 0)) {
    // Reading and clearing the contact flags together makes each contact count for one update's
    // flash only.
    hits = node->contact_flags;
    node->contact_flags = 0;
  }
  w.colour = kPartColour;
  if ((hits & kCellHitFlags) != 0 || chains != 0) {
    // The counter's lowest bit alternates under steady hits, so the flash colour shows on every
    // second hit update instead of staying on.
    w.flash_counter = w.flash_counter.get() + 1;
    if (w.flash_counter.get() & 1) w.colour = kHitFlashColour;
  } else if (w.health.get() < w.max_health.get() / 4 &&
             (Word(c, sym::StageFrameCounter).get() & kAnchorBlinkFrames) == 0) {
    w.colour = kLowHealthColour;
  }
  // Cleared so that no damage is taken off twice. Damage noted from here on waits for the next
  // update.
  w.chain_damage = 0;
  w.own_damage = 0;

  switch (w.state.get()) {
    case kAnchorAttached:
      // The core is there in this state: had it gone, the check at the top would have burst the
      // anchor and changed the state.
      FollowCore(c, work, *gp<GaugedCoreWork>(core));
      break;
    case kAnchorReleased:
      DriftReleased(c, w);
      FireReleased<kStateRules>(c, work);
      if (w.y.get() <= kAnchorTopEdge) BurstAnchor(c, work, kAnchorOnItsOwn);
      break;
    case kAnchorBurst:
      w.removal_countdown = SubWrap(w.removal_countdown, 1);
      if (w.removal_countdown.get() <= 0) {
        // Nothing may follow this but the return, which keeps the shade step below from writing to
        // an object already given up.
        c.Call(sym::EnlistObject, object);
        return;
      }
      break;
    default:
      break;
  }
  // Fades the shadow in, one step an update until it stands at 80.
  if (w.shade.get() < kAnchorTopShade) w.shade = w.shade.get() + 1;
}

// Draws the body and then the shadow 6 pixels lower. The position goes in as it stands, without a
// camera conversion, and either sprite may be refused, hence the checks before colouring.
void ChainAnchorDraw(GuestContext& c, uint32_t object) {
  const ChainAnchorWork& w = *AnchorWorkOf(object);
  const gp<SpriteCommand> body = DrawSprite(c, BuildSpriteId(kAnchorBody), w.x, w.y, kAnchorLayer);
  if (body) body->colour = w.colour.get();
  const gp<SpriteCommand> shadow = DrawFadedSprite(
      c, kAnchorShadow, w.x, AddWrap(w.y, kAnchorShadowDrop), kAnchorLayer, static_cast<uint32_t>(w.shade.get()));
  if (shadow) shadow->colour = kAnchorShadowColour;
}

// With the release list full, an entry left as it was would go on taking
// hits and calling the anchor's hit routine with its work area after the
// record has gone to the next object: it is switched off instead.
void ChainAnchorRelease(GuestContext& c, uint32_t object) {
  RetireHitEntry(c, gp<HitEntry>(AnchorWorkOf(object)->entry));
}

// Lets the burst be called by its symbol with a raw work address. Such a call plays the burst
// alone, without the state change or removal countdown that BurstAnchor adds.
void ChainAnchorBurstEntry(GuestContext& c, uint32_t work) {
  ChainAnchorBurst(c, gp<ChainAnchorWork>(work));
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ChainAnchorInit, ChainAnchorInit);
// The base library's update softens the released patterns by the
// player-state byte; the other seven fire them straight from the pool.
ORVANE_ROUTINE_VERSIONS(sym::ChainAnchorUpdate, &BuildDescriptor::player_state_fire_rules,
                        &ChainAnchorUpdate<false>, &ChainAnchorUpdate<true>);
XRT_GUEST_ROUTINE(sym::ChainAnchorDraw, ChainAnchorDraw);
XRT_GUEST_ROUTINE(sym::ChainAnchorRelease, ChainAnchorRelease);
XRT_GUEST_ROUTINE(sym::ChainAnchorHit, ChainAnchorHit);
XRT_GUEST_ROUTINE(sym::ChainAnchorBurst, ChainAnchorBurstEntry);

}  // namespace orvane::module
