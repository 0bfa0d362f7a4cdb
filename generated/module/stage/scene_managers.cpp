// The scene managers: the first run of a play scene's manager node resets
// the object managers, the pools and the drawing state, then turns the node
// into the per-frame step of the nine managers; a restart of play inside the
// scene does the same resets and leaves the node alone.
#include <cstring>

#include "generated/module/effects/layer_sprites.h"
#include "generated/module/module_image.h"

namespace orvane::module {
namespace {

// The routine entry table's work area, then the word that keeps the
// context.
constexpr uint32_t kRoutineEntryArea = 3952;

// The resets of a scene start and a restart, given the scene context. The
// draw state gets the context the start left in its word, or, on a restart,
// the context itself.
void ResetSceneManagers(GuestContext& c, uint32_t context, bool draw_context_from_word) {
  c.Call(sym::ResetBulletPool, context);
  c.Call(sym::ResetManagerC, context);
  c.Call(sym::ResetManagerB, context);
  c.Call(sym::ResetManagerA, context);

  // The layer sprite pool is emptied inline, as its own reset does.
  Word(c, sym::LayerSpriteStage) = context;
  EmptyLayerSprites(c);
  const uint32_t entries = c.Address(sym::RoutineEntryTable);
  *gp<be<uint32_t>>(entries + kRoutineEntryArea) = context;

  std::memset(HostOf(entries), 0, kRoutineEntryArea);
  // The count of entries in use: the word after the context word, or, in
  // the libraries whose table keeps its count directly after the entries,
  // that word itself.
  *gp<be<uint32_t>>(entries + Build().routine_entry_count_offset) = 0;

  c.Call(sym::ResetDrawState,
         draw_context_from_word ? Word(c, sym::DrawStateContext).get() : context);
  c.Call(sym::ResetManagerD, context);
  Word(c, sym::ParticleRingContext) = context;
}

void SceneManagersFrame(GuestContext& c) {
  c.Call(sym::SceneRecordStep);
  c.Call(sym::ManagerCStep);
  c.Call(sym::ManagerAStep);
  c.Call(sym::ManagerBStep);
  c.Call(sym::SceneAreaStep);
  c.Call(sym::DrawStateStep);
  c.Call(sym::ManagerDStep);
  c.Call(sym::BulletPoolFrame);
  // Flushes the release queue first, then calls the touched entries' hit
  // routines.
  c.Call(sym::DisplayListStep);
}

void SceneManagersStart(GuestContext& c, uint32_t key, uint32_t context) {
  Word(c, sym::DrawStateContext) = context;
  ResetSceneManagers(c, context, true);

  // From the next frame on the node steps the managers; its end does
  // nothing.
  c.Call(sym::SetEventEndRoutine, key, c.Address(sym::EmptyRoutineSceneManagers),
         c.Address(sym::DrawStateContext));
  c.Call(sym::SetEventRoutine, key, c.Address(sym::SceneManagersFrame));
}

void SceneManagersReset(GuestContext& c) {
  ResetSceneManagers(c, c.Address(sym::SceneContext), false);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SceneManagersStart, SceneManagersStart);
XRT_GUEST_ROUTINE(sym::SceneManagersFrame, SceneManagersFrame);
XRT_GUEST_ROUTINE(sym::SceneManagersReset, SceneManagersReset);

}  // namespace orvane::module
