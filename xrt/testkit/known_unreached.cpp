/*
 * Parses a list of unreached calls into entries and answers lookups against them. Both functions
 * share one convention: an entry with no libraries matches whatever library is asked about.
 */
#include "xrt/testkit/known_unreached.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace xrt::testkit {

std::vector<KnownUnreached> ReadKnownUnreached(const std::filesystem::path& file, UnreachedFileForm form) {
  std::vector<KnownUnreached> entries;
  std::ifstream in(file);
  EXPECT_TRUE(in) << "cannot read " << file;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // With no `#`, find gives npos and the whole line stays. A `#` inside a reason cuts it short
    // there.
    std::istringstream fields(line.substr(0, line.find('#')));
    KnownUnreached entry;
    if (!(fields >> entry.symbol)) continue;
    if (form == UnreachedFileForm::kPerLibrary) {
      std::string libraries;
      fields >> libraries;
      // `*` leaves the list empty, while `a,b` gives two names that must match exactly.
      if (libraries != "*") {
        std::istringstream names(libraries);
        for (std::string name; std::getline(names, name, ',');) entry.libraries.push_back(name);
      }
    }
    std::getline(fields >> std::ws, entry.reason);
    // The failure is non-fatal, so the entry is still added and reading goes on.
    EXPECT_FALSE(entry.reason.empty()) << file << ":" << number << ": " << entry.symbol << " has no reason";
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool IsKnownUnreached(const std::vector<KnownUnreached>& entries, std::string_view symbol, std::string_view library) {
  return std::any_of(entries.begin(), entries.end(), [&](const KnownUnreached& entry) {
    return entry.symbol == symbol &&
           (entry.libraries.empty() ||
            std::find(entry.libraries.begin(), entry.libraries.end(), library) != entry.libraries.end());
  });
}

}  // namespace xrt::testkit
