// The table of the boss's patterns built on the countdown frame.
#include "generated/module/composites/boss_patterns.h"

namespace orvane::module {

// Pairs each boss pattern's worker with its starter and records the task's size and ending, as
// constant data with no logic of its own. The worker comes before the starter, and since both are
// a CodeSymbol, a swapped pair would still compile. Record sizes are plain numbers that must
// follow the structs: 56 for RepeatedLaunchRecord is the 52 bytes of RepeatedLaunchRecordB plus
// one word. Rows that end on request have last result 0, as BossEndOnRequest returns run.End();
// the launch workers call run.End() but return 1. The two repeated-launch rows lack the common
// head, keeping launches left at +28, not +20.
const BossPatternRoutines kBossPatternTable[kBossPatterns] = {
    {"ConvergingMuzzleStreamWorker", sym::ConvergingMuzzleStreamWorker, sym::ConvergingMuzzleStreamStarter, 72, 0, false},
    {"ConvergingMuzzleStreamWorkerB", sym::ConvergingMuzzleStreamWorkerB, sym::ConvergingMuzzleStreamStarterB, 80, 0, false},
    {"TwinMuzzleAimedPairWorker", sym::TwinMuzzleAimedPairWorker, sym::TwinMuzzleAimedPairStarter, 72, 0, true},
    {"AlternatingMuzzleVolleyWorker", sym::AlternatingMuzzleVolleyWorker, sym::AlternatingMuzzleVolleyStarter, 84, 0, true},
    {"TurningTwinStreamWorker", sym::TurningTwinStreamWorker, sym::TurningTwinStreamStarter, 64, 0, true},
    {"TurningTwinStreamWorkerB", sym::TurningTwinStreamWorkerB, sym::TurningTwinStreamStarterB, 64, 0, true},
    {"CenterAimedShotWorker", sym::CenterAimedShotWorker, sym::CenterAimedShotStarter, 60, 0, true},
    {"CenterAimedShotWorkerB", sym::CenterAimedShotWorkerB, sym::CenterAimedShotStarterB, 72, 0, true},
    {"RotatingCenterShotWorker", sym::RotatingCenterShotWorker, sym::RotatingCenterShotStarter, 60, 0, true},
    {"MirrorPairVolleyWorker", sym::MirrorPairVolleyWorker, sym::MirrorPairVolleyStarter, 88, 1, false},
    {"MirrorPairVolleyWorkerB", sym::MirrorPairVolleyWorkerB, sym::MirrorPairVolleyStarterB, 88, 1, false},
    {"SideMuzzleAimedShotWorker", sym::SideMuzzleAimedShotWorker, sym::SideMuzzleAimedShotStarter, 56, 1, false},
    {"SideMuzzleAimedShotWorkerB", sym::SideMuzzleAimedShotWorkerB, sym::SideMuzzleAimedShotStarterB, 64, 1, false},
    {"MissileFanLaunchWorker", sym::MissileFanLaunchWorker, sym::MissileFanLaunchStarter, 68, 1, false},
    {"CompanionObjectLaunchWorker", sym::CompanionObjectLaunchWorker, sym::CompanionObjectLaunchStarter, 60, 1, false},
    {"RepeatedObjectLaunchWorker", sym::RepeatedObjectLaunchWorker, sym::RepeatedObjectLaunchStarter, 56, 1, false},
    {"RepeatedObjectLaunchWorkerB", sym::RepeatedObjectLaunchWorkerB, sym::RepeatedObjectLaunchStarterB, 52, 1, false},
    {"WobbleStreamLaunchWorker", sym::WobbleStreamLaunchWorker, sym::WobbleStreamLaunchStarter, 68, 1, false},
    {"WobbleStreamLaunchWorkerB", sym::WobbleStreamLaunchWorkerB, sym::WobbleStreamLaunchStarterB, 68, 1, false},
};

}  // namespace orvane::module
