#include <gtest/gtest.h>
#include "xrt/testkit/guest_fixture.h"
TEST(Placeholder, Builds) {}
