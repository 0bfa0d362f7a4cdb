/*
 * Changes settings by name for as long as a ScopedSettings object lives, so one test's choices do
 * not leak into the next.
 */
#pragma once
// Sets settings for one test and puts their previous texts back.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "xrt/base/cvar.h"

namespace orvane::pavik_vblank::testing {

class ScopedSettings {
 public:
  ScopedSettings(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, text] : values) {
      saved_.emplace_back(name, *xrt::cvar::Query(name));
      EXPECT_TRUE(xrt::cvar::SetFlagByName(name, text)) << name;
    }
  }
  ~ScopedSettings() {
    // Backwards, so that a name listed twice ends with the text saved first, the one from before
    // the test.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) xrt::cvar::SetFlagByName(it->first, it->second);
  }

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace orvane::pavik_vblank::testing
