// Compiled by the tests with and without WRONG_OFFSET: the layout checks must
// accept the right offsets and reject a wrong one.
#include <cstdint>

#include "xrt/kit/be.h"
#include "xrt/kit/layout.h"

struct Record {
  xrt::kit::be<uint32_t> vtable;
  xrt::kit::be<uint16_t> kind;
  uint8_t flags;
  uint8_t pad;
  xrt::kit::be<float> speed;
};
XRT_CHECK_OFFSET(Record, vtable, 0);
XRT_CHECK_OFFSET(Record, kind, 4);
XRT_CHECK_OFFSET(Record, flags, 6);
#ifdef WRONG_OFFSET
XRT_CHECK_OFFSET(Record, speed, 12);
#else
XRT_CHECK_OFFSET(Record, speed, 8);
#endif
XRT_CHECK_SIZE(Record, 12);

int main() { return 0; }
