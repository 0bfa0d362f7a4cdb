// The table word-pair check in every library: the word of the table's
// second and third entries against 28, or always set in the libraries with
// the decimal scores.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace table_word_pair_test {

class TableWordPairTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TableWordPairTest() : ModuleTest(*GetParam()) {}
};

TEST_P(TableWordPairTest, TheWordOfTheSecondAndThirdEntriesIsCheckedAgainst28) {
  const BuildDescriptor* b = GetParam();
  const bool always = b == &kSelaNormalBuild || b == &kAmbrelRuzareraBuild || b == &kAmbrelNormalBuild;
  struct Row {
    const char* what;
    uint16_t first, second, third;
    uint32_t table_result;
  };
  for (const Row& row : std::vector<Row>{
           {"the word is 28", 0, 0, 28, 0},
           {"the first entry plays no part", 0xFFFF, 0, 28, 0},
           {"28 in the high half", 0, 28, 0, 1},
           {"28 plus a high half", 0, 1, 28, 1},
           {"29", 0, 0, 29, 1},
       }) {
    SCOPED_TRACE(row.what);
    const uint32_t table = Addr(sym::WordPairTable);
    Poke<uint16_t>(table, row.first);
    Poke<uint16_t>(table + 2, row.second);
    Poke<uint16_t>(table + 4, row.third);
    EXPECT_EQ(Call<uint32_t>(sym::CheckTableWordPair), always ? 1u : row.table_result);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, TableWordPairTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace table_word_pair_test
}  // namespace orvane::module
