#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/g2c_phase_fixture.h"

namespace orvane::module {
namespace {

class G2CPhasesTest : public G2CPhaseTest {};

}  // namespace
}  // namespace orvane::module
