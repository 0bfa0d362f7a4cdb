#include "generated/module/tests/enemy_fixture.h"
