/*
 * Compares quoted arguments with their exact expected text. Each result is wrapped in quotes, even
 * an empty one, and backslashes double only where a quote follows: the two before the inner quote
 * become five, four for themselves and one for the quote.
 */
#include "src/launcher/launcher_dialog/command_line_quote.h"

#include <gtest/gtest.h>

namespace orvane::launcher {
namespace {

TEST(CommandLineQuoteTest, EveryArgumentComesBackWhole) {
  struct Case {
    const wchar_t* argument;
    const wchar_t* quoted;
  };
  const Case cases[] = {
      {L"plain", L"\"plain\""},
      {L"", L"\"\""},
      {L"two words", L"\"two words\""},
      {L"C:\\", L"\"C:\\\\\""},
      {L"C:\\Program Files\\Orvane\\", L"\"C:\\Program Files\\Orvane\\\\\""},
      {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
      {L"back\\\\\"quote", L"\"back\\\\\\\\\\\"quote\""},
      {L"C:\\no\\spaces", L"\"C:\\no\\spaces\""},
      {L"--game_data_root=D:\\My Games\\", L"\"--game_data_root=D:\\My Games\\\\\""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteCommandLineArgument(c.argument), c.quoted);
}

}  // namespace
}  // namespace orvane::launcher
