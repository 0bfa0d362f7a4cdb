#pragma once
// How many words a library's bullet-cancel request reads: the four of the
// base pool (and the third character's), the common pool's first three,
// the fourth character's first two. A test checks a request's words only
// as far as its library reads them.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"

namespace orvane::module {

inline uint32_t RequestWordsOf(const BuildDescriptor& b) {
  switch (b.bullet_pool) {
    case BulletPoolVersion::kCommon:
      return 3;
    case BulletPoolVersion::kVostik:
      return 2;
    case BulletPoolVersion::kBase:
    case BulletPoolVersion::kAmbrel:
      return 4;
  }
  return 4;
}

}  // namespace orvane::module
