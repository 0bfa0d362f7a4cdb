#pragma once
// Static checks that a guest structure overlay matches its guest layout.

#include <cstddef>

#define XRT_CHECK_OFFSET(type, field, offset)                     \
  static_assert(offsetof(type, field) == (offset),                \
                "guest layout: offset of " #type "::" #field " is not " #offset)

#define XRT_CHECK_SIZE(type, size) \
  static_assert(sizeof(type) == (size), "guest layout: size of " #type " is not " #size)
