#pragma once
// The small object units that module data sets up like any object type: the
// sway particle field, the player event runner, the drift field and the
// fading tile layers. Each is an object record whose set-up installs its
// routines in the record's slots; the module's object walk runs them.

#include <cstdint>

#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The sway particle field: one live field at a time, whose particles other
// object code adds.
void InitSwayParticleField(GuestContext& c, gp<ObjectRecord> object);
void UpdateSwayParticles(GuestContext& c, gp<ObjectRecord> object);
void DrawSwayParticles(GuestContext& c, gp<ObjectRecord> object);
void ForgetSwayParticleField(GuestContext& c);
uint32_t SpawnSwayParticle(GuestContext& c, int32_t x, int32_t y, uint32_t angle, int32_t speed);
uint32_t SpawnSwayParticleIfPresent(GuestContext& c, int32_t x, int32_t y, uint32_t angle, int32_t speed);

// The player event runner: waits, then runs one or two event entries for a
// player.
void InitPlayerEventRunner(GuestContext& c, gp<ObjectRecord> object);
void UpdatePlayerEventRunner(GuestContext& c, gp<ObjectRecord> object);
void FindEventPlayer(GuestContext& c, uint32_t work, gp<be<uint32_t>> kind, gp<be<int32_t>> slot,
                     uint32_t choice);

// The drift field: a cluster and 64 drifters over the play field.
void InitDriftField(GuestContext& c, gp<ObjectRecord> object);
void UpdateDriftField(GuestContext& c, gp<ObjectRecord> object);
void DrawDriftField(GuestContext& c, gp<ObjectRecord> object);
void ForgetDriftField(GuestContext& c);
uint32_t SpawnDriftParticle(GuestContext& c, gp<ObjectRecord> object, uint32_t kind, int32_t x, int32_t y,
                            uint32_t heading, int32_t speed, uint32_t shade);
void StepDriftParticles(GuestContext& c, gp<ObjectRecord> object);

// The four fading tile layers, which leave as the stage nears its end.
void InitTileLayers(GuestContext& c, gp<ObjectRecord> object);
void UpdateTileLayers(GuestContext& c, gp<ObjectRecord> object);
void DrawTileLayers(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
