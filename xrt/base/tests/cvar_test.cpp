/*
 * Drives the settings registry through the ways a value can reach it: command line, environment,
 * settings file and direct assignment by name. Most tests register temporary settings as local
 * objects, feed them texts, and read the result back through the object, through Query or through
 * the registry listing. A setting lives in the registry as long as the object that registered it,
 * so each test starts with fresh names and leaves none behind. The last test instead checks the
 * program's own settings and their defaults.
 */
#include <gtest/gtest.h>

#include <functional>

#include "xrt/base/cvar.h"
#include "xrt/base/runtime_settings.h"
#include "xrt/base/setting.h"
#include "xrt/base/tests/test_support.h"

namespace xrt::cvar {
namespace {

// The first element stands for the program name, which Init does not return. What comes back is
// the arguments that were not taken as settings, in their order.
std::vector<std::string> RunInit(std::vector<const char*> argv) {
  return Init(static_cast<int>(argv.size()), argv.data());
}

// The steps run in sequence on one setting, and neighbouring steps expect different texts. A
// source that was ignored because a supposedly stronger one had already spoken would therefore
// leave the previous text and fail its step.
TEST(SettingsPrecedence, EveryLaterAssignmentReplacesTheValueWhoeverSetItBefore) {
  Setting<std::string> setting("test_precedence", "default", "Test", "precedence");
  test::TempDir dir;
  const auto file = dir / "settings.toml";
  test::WriteText(file, "test_precedence = \"file\"\n");
  // ApplyEnvironment finds the setting test_precedence under its upper-case name with XRT_ in
  // front. The variable has to stay set until the last step, which applies the environment a
  // second time.
  test::ScopedEnvironment environment("XRT_TEST_PRECEDENCE", "environment");

  struct Step {
    const char* source;
    std::function<void()> apply;
    const char* expected;
  };
  // No source has a fixed rank: the file replaces the environment's text in the fourth step, and
  // the environment replaces the command line's in the last one. Only the order of the calls
  // counts.
  const Step steps[] = {
      {"registered default", [] {}, "default"},
      {"command line", [] { RunInit({"prog", "--test_precedence=command"}); }, "command"},
      {"environment", [] { ApplyEnvironment(); }, "environment"},
      {"settings file", [&] { LoadConfig(file); }, "file"},
      {"code", [] { SetFlagByName("test_precedence", "code"); }, "code"},
      {"command line again", [] { RunInit({"prog", "--test_precedence=command"}); }, "command"},
      {"environment again", [] { ApplyEnvironment(); }, "environment"},
  };
  for (const Step& step : steps) {
    step.apply();
    EXPECT_EQ(setting.value(), step.expected) << step.source;
    EXPECT_EQ(Query(std::string("test_precedence")), step.expected) << step.source;
  }
}

// Assignment succeeds for any text, so a true return does not mean the text was understood.
// Exactly "1", "yes" and "true" give true; case and spaces count, and the rest, the empty text
// included, gives false.
TEST(SettingForms, BooleanTakesOnlyOneYesOrTrueAndAcceptsEverything) {
  Setting<bool> setting("test_bool", false, "Test", "bool");
  struct Case {
    const char* text;
    bool expected;
  };
  // Each text expected to give false comes right after one that gave true. If such a text merely
  // kept the old value instead of storing false, the check would see true and fail.
  const Case cases[] = {
      {"1", true},     {"TRUE", false}, {"yes", true},  {"on", false},   {"true", true},
      {"Yes", false},  {"true", true},  {"", false},    {"true", true},  {" true", false},
      {"true", true},  {"0", false},    {"true", true}, {"false", false},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SetFlagByName("test_bool", c.text)) << c.text;
    EXPECT_EQ(setting.value(), c.expected) << c.text;
    EXPECT_EQ(Query<bool>("test_bool"), c.expected) << c.text;
    // The untyped Query returns the value in its canonical form, not the text assigned: after
    // "yes" it gives "true", and after "on" it gives "false".
    EXPECT_EQ(Query("test_bool"), c.expected ? "true" : "false") << c.text;
  }
}

// Unlike booleans, numbers refuse a text they cannot read as a whole: a leading space or plus
// sign, a trailing unit, an empty text, and values that are out of range or not finite.
TEST(SettingForms, NumbersTakeWholeDecimalTextsAndKeepTheValueOtherwise) {
  Setting<int32_t> integer("test_int", 20, "Test", "int");
  Setting<double> number("test_double", 60.0, "Test", "double");
  struct Case {
    const char* name;
    const char* text;
    bool accepted;
    const char* text_after;
  };
  // The int32 limits are tried from both sides: 2147483647 is stored, while 2147483648, one more,
  // is refused rather than wrapped or clamped. Doubles read back in their shortest form, so
  // "59.940000" becomes "59.94" and "1e3" becomes "1000".
  const Case cases[] = {
      {"test_int", "-5", true, "-5"},
      {"test_int", "2147483647", true, "2147483647"},
      {"test_int", "-2147483648", true, "-2147483648"},
      {"test_int", "5s", false, "20"},
      {"test_int", "99999999999", false, "20"},
      {"test_int", "2147483648", false, "20"},
      {"test_int", "+5", false, "20"},
      {"test_int", " 5", false, "20"},
      {"test_int", "", false, "20"},
      {"test_double", "0.5", true, "0.5"},
      {"test_double", "59.940000", true, "59.94"},
      {"test_double", "1e3", true, "1000"},
      {"test_double", "1,5", false, "60"},
      {"test_double", "60hz", false, "60"},
      {"test_double", "nan", false, "60"},
      {"test_double", "inf", false, "60"},
  };
  for (const Case& c : cases) {
    // Both settings go back to a known value before each case, so a refused text must show 20 or
    // 60 whatever the case before it stored.
    SetFlagByName("test_int", "20");
    SetFlagByName("test_double", "60");
    EXPECT_EQ(SetFlagByName(c.name, c.text), c.accepted) << c.name << " " << c.text;
    EXPECT_EQ(Query(std::string(c.name)), c.text_after) << c.name << " " << c.text;
  }
  SetFlagByName("test_int", "-7");
  EXPECT_EQ(integer.value(), -7);
  EXPECT_EQ(Query<int32_t>("test_int"), -7);
  SetFlagByName("test_double", "60.5");
  EXPECT_EQ(number.value(), 60.5);
  // A typed query converts only when nothing is lost, so a fraction gives no value instead of a
  // rounded 60 or 61.
  EXPECT_EQ(Query<int32_t>("test_double"), std::nullopt) << "60.5 is no integer";
}

TEST(SettingChecks, RangeAndAllowedValuesRefuseOtherTextsAndKeepTheValue) {
  // Both ends belong to the range: the cases below accept 1 and 600 and refuse 0 and 601.
  Setting<int32_t> ranged("test_range", 20, "Test", "range", {FlagRegistrar::range(1, 600)});
  Setting<std::string> choice("test_allowed", "default", "Test", "choice",
                              {FlagRegistrar::allowed({"default", "pavik"})});
  // An owner's own parse that reads the leading digits ("15s" is 15): the
  // range still holds, and a refused text leaves the value it had.
  int32_t own_value = 20;
  // The entry's functions hold references to own_value, which is declared before the registrar and
  // so outlives the registration that can call them.
  FlagEntry entry;
  entry.name = "test_own_parse";
  entry.type = FlagType::kInt32;
  entry.parse = [&](std::string_view text) {
    // Counts the leading digits only: "15s" gives 1 and 5, stops at the s and stores 15. A text
    // without a leading digit is refused before std::stoi, which throws when it finds no number.
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0) return false;
    // This parse stores the number without looking at the range, so "700s" writes 700 here and
    // returns true. That the case below still expects a refusal and 15 means the registry must
    // check the range itself and bring the earlier value back.
    own_value = std::stoi(std::string(text.substr(0, digits)));
    return true;
  };
  entry.format = [&] { return std::to_string(own_value); };
  entry.default_text = "20";
  FlagRegistrar own(entry);
  // Options can be added after registration, and apply_ reports whether the option was taken. It
  // returns false on a registrar whose entry was refused, as the registration test shows.
  ASSERT_TRUE(own.apply_(FlagRegistrar::range(1, 600)));

  struct Case {
    const char* name;
    const char* text;
    bool accepted;
    const char* text_after;
  };
  // Nothing is reset between these cases, so their order matters: text_after of a refused case is
  // what the last accepted one for the same name left. "601" leaves the 600 stored just before it,
  // and "0" and "-3" leave the 1.
  const Case cases[] = {
      {"test_range", "600", true, "600"},   {"test_range", "601", false, "600"},
      {"test_range", "1", true, "1"},       {"test_range", "0", false, "1"},
      {"test_range", "-3", false, "1"},     {"test_own_parse", "15s", true, "15"},
      {"test_own_parse", "700s", false, "15"}, {"test_allowed", "pavik", true, "pavik"},
      {"test_allowed", "Pavik", false, "pavik"}, {"test_allowed", "pavik ", false, "pavik"},
      {"test_allowed", "default", true, "default"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetFlagByName(c.name, c.text), c.accepted) << c.name << " " << c.text;
    EXPECT_EQ(Query(std::string(c.name)), c.text_after) << c.name << " " << c.text;
  }

  // A refusal is logged with the setting's name, the rejected text, the source of the assignment
  // and the rule it broke, so a user can see which of several sources to correct.
  test::CapturedLog log("cvar");
  SetFlagByName("test_range", "601");
  EXPECT_TRUE(log.Contains("Setting test_range: '601' from SetFlagByName refused: the value must "
                           "be 1 to 600"));
}

// An unknown name yields a false return and a log line, and later queries still find nothing:
// trying to assign a name does not create it.
TEST(SettingNames, UnknownNamesAreReportedAndNeverBecomeSettings) {
  test::CapturedLog log("cvar");
  EXPECT_FALSE(SetFlagByName("test_no_such", "1"));
  EXPECT_TRUE(log.Contains("unknown setting 'test_no_such'"));

  // Unknown options are consumed rather than handed back as positional arguments, both with a
  // value and without one, so only "kept" remains.
  EXPECT_EQ(RunInit({"prog", "--test_no_such=1", "kept", "--test_no_such_flag"}),
            std::vector<std::string>{"kept"});
  EXPECT_TRUE(log.Contains("Command line: unknown setting --test_no_such; ignored"));
  EXPECT_TRUE(log.Contains("Command line: unknown setting --test_no_such_flag; ignored"));

  EXPECT_EQ(Query("test_no_such"), std::nullopt);
  EXPECT_EQ(Query<bool>("test_no_such"), std::nullopt);
  EXPECT_FALSE(HasNonDefaultValue("test_no_such"));
}

// How an option gets its value depends on the setting's type and on whether the argument has an
// equals sign. The argument list below mixes the forms so that one taking too much or too little
// shifts the returned list.
TEST(SettingNames, InitReturnsTheOtherArgumentsInOrder) {
  Setting<bool> flag("test_init_flag", false, "Test", "flag");
  Setting<std::string> text("test_init_text", "", "Test", "text");
  Setting<std::string> other("test_init_other", "", "Test", "other");
  Setting<std::string> last("test_init_last", "unset", "Test", "last");

  // A bare boolean option means true and takes nothing more, so the empty argument after it is
  // returned. A bare string option takes the next argument, here "two words". With an equals sign
  // the first one separates, so test_init_other gets "a=b". A single dash or a lone "--" is an
  // ordinary argument and does not end option parsing, since --test_init_last after it is still
  // recognised and not returned.
  const std::vector<std::string> positional =
      RunInit({"/path/of/prog", "first", "--test_init_flag", "", "--test_init_text", "two words",
               "second", "--test_init_other=a=b", "-x", "--", "unicode \xC3\xA9", "--test_init_last"});
  EXPECT_EQ(positional, (std::vector<std::string>{"first", "", "second", "-x", "--",
                                                  "unicode \xC3\xA9"}));
  EXPECT_TRUE(flag.value());
  EXPECT_EQ(text.value(), "two words");
  EXPECT_EQ(other.value(), "a=b");
  EXPECT_EQ(last.value(), "unset") << "no value followed it";

  // An option is never taken as the value of the one before it.
  EXPECT_EQ(RunInit({"prog", "--test_init_text", "--test_init_flag=false"}),
            std::vector<std::string>{});
  // The text option found another option where its value should be, so it kept its earlier value,
  // and that next option was still applied in its own right.
  EXPECT_EQ(text.value(), "two words");
  EXPECT_FALSE(flag.value());
}

// Two separate questions are asked here: whether the current value differs from the default, and
// whether anyone has given a value at all. Assigning "d3d12" again turns the first answer back to
// false but leaves the second true.
TEST(SettingNames, NonDefaultValueMeansAssignedAndDifferentFromTheDefault) {
  Setting<std::string> backend("test_backend", "d3d12", "Test", "backend");
  EXPECT_FALSE(HasNonDefaultValue("test_backend")) << "never assigned";
  EXPECT_FALSE(HasAssignedValue("test_backend"));
  SetFlagByName("test_backend", "vulkan");
  EXPECT_TRUE(HasNonDefaultValue("test_backend"));
  SetFlagByName("test_backend", "d3d12");
  EXPECT_FALSE(HasNonDefaultValue("test_backend")) << "assigned its default again";
  EXPECT_TRUE(HasAssignedValue("test_backend")) << "a value given, even the default, stays given";
  EXPECT_FALSE(HasAssignedValue("test_no_such"));
}

// Covers the three reasons for a refusal shown here: a name already in use, a name with characters
// that cannot be used, and an entry without a parse function.
TEST(SettingRegistration, RefusedEntriesLeaveTheRegisteredOneInPlace) {
  {
    // The outer block ends this setting's life before the last check, and the inner one ends the
    // refused registrar's life while this setting is still registered.
    Setting<std::string> first("test_duplicate", "first", "Test", "first");
    {
      FlagEntry clash;
      clash.name = "test_duplicate";
      clash.parse = [](std::string_view) { return true; };
      FlagRegistrar refused(clash);
      EXPECT_FALSE(refused.registered());
      EXPECT_FALSE(refused.apply_(FlagRegistrar::lifecycle(Lifecycle::kStartup)));

      // Copied from the entry above so that it has a parse function; the name holds a space and an
      // equals sign, the character that separates name and value on the command line.
      FlagEntry bad_name = clash;
      bad_name.name = "test bad=name";
      EXPECT_EQ(RegisterFlag(bad_name), std::nullopt);
      FlagEntry no_parse;
      no_parse.name = "test_no_parse";
      EXPECT_EQ(RegisterFlag(no_parse), std::nullopt);
    }
    // The refused registrar's end did not take the first one's entry away.
    EXPECT_EQ(Query("test_duplicate"), "first");
  }
  EXPECT_EQ(Query("test_duplicate"), std::nullopt) << "unregistered with its owner";
}

TEST(SettingRegistration, RegistryListsEntriesInOrderWithTheirOptions) {
  Setting<int32_t> first("test_list_first", 20, "Test/List", "first help",
                         {FlagRegistrar::range(1, 600),
                          FlagRegistrar::lifecycle(Lifecycle::kStartup)});
  Setting<std::string> second("test_list_second", "x", "Test/List", "second help");

  // The list is kept in a local vector because the iterators found below point into it and are
  // compared with its end.
  const std::vector<FlagEntry> registry = GetRegistry();
  auto find = [&](std::string_view name) {
    return std::find_if(registry.begin(), registry.end(),
                        [&](const FlagEntry& entry) { return entry.name == name; });
  };
  auto a = find("test_list_first");
  auto b = find("test_list_second");
  ASSERT_NE(a, registry.end());
  ASSERT_NE(b, registry.end());
  // Both iterators belong to the same vector, so the smaller one is the entry listed earlier, here
  // the one registered first.
  EXPECT_LT(a, b);
  EXPECT_EQ(a->type, FlagType::kInt32);
  EXPECT_EQ(a->category, "Test/List");
  EXPECT_EQ(a->help, "first help");
  EXPECT_EQ(a->lifecycle, Lifecycle::kStartup);
  EXPECT_EQ(a->min_value, 1.0);
  EXPECT_EQ(a->max_value, 600.0);
  EXPECT_EQ(a->default_text, "20");
  EXPECT_EQ(a->format(), "20");
  EXPECT_EQ(b->type, FlagType::kString);
  // No lifecycle option was given to the second setting, so this is the default one.
  EXPECT_EQ(b->lifecycle, Lifecycle::kLive);
}

// A setting is written only if its value differs from the default and its lifecycle is not
// kStartup. A kRestart setting is written like a live one.
TEST(SettingSerialization, ListsChangedSettingsOneLineEachSortedAsToml) {
  Setting<std::string> text("test_ser_text", "plain", "Test", "text");
  Setting<int32_t> integer("test_ser_int", 5, "Test", "int",
                           {FlagRegistrar::lifecycle(Lifecycle::kRestart)});
  Setting<bool> flag("test_ser_flag", false, "Test", "flag");
  Setting<std::string> unchanged("test_ser_unchanged", "same", "Test", "unchanged");
  // A start-up switch belongs to the start it was given to.
  Setting<bool> start_switch("test_ser_switch", false, "Test", "switch",
                             {FlagRegistrar::lifecycle(Lifecycle::kStartup)});
  // Quotes and backslashes must be escaped in the output, or the line could not be read back as a
  // TOML string.
  SetFlagByName("test_ser_text", "say \"hi\" \\ now");
  SetFlagByName("test_ser_int", "-3");
  SetFlagByName("test_ser_flag", "yes");
  // Assigned, but equal to its default, so it must not appear in the output.
  SetFlagByName("test_ser_unchanged", "same");
  SetFlagByName("test_ser_switch", "true");

  const std::string text_out = SerializeToTOML();
  const std::string expected =
      "test_ser_flag = true\n"
      "test_ser_int = -3\n"
      "test_ser_text = \"say \\\"hi\\\" \\\\ now\"\n";
  // Looks for the three lines as one block, because other registered settings may add lines before
  // or after it. The block also proves the sorting: the settings were registered as text, int,
  // flag and must come out as flag, int, text.
  EXPECT_NE(text_out.find(expected), std::string::npos) << text_out;
  EXPECT_EQ(text_out.find("test_ser_unchanged"), std::string::npos) << text_out;
  EXPECT_EQ(text_out.find("test_ser_switch"), std::string::npos) << text_out;
}

// Pins names, types and default texts that users' settings files and command lines depend on;
// changing a default means changing this table too. Numeric defaults are compared as formatted
// text, so the refresh rate is "60" and not "60.0".
TEST(RuntimeSettings, AreRegisteredWithTheirKindsAndDefaults) {
  struct Case {
    const char* name;
    FlagType type;
    const char* default_text;
  };
  const Case cases[] = {
      {"game_data_root", FlagType::kString, ""},
      {"user_data_root", FlagType::kString, ""},
      {"cache_root", FlagType::kString, ""},
      {"log_file", FlagType::kString, ""},
      {"log_level", FlagType::kString, "info"},
      {"log_verbose", FlagType::kBool, "false"},
      {"fullscreen", FlagType::kBool, "false"},
      {"window_width", FlagType::kInt32, "1280"},
      {"window_height", FlagType::kInt32, "720"},
      {"vsync", FlagType::kBool, "true"},
      {"present_vsync", FlagType::kBool, "true"},
      {"video_mode_refresh_rate", FlagType::kDouble, "60"},
      {"present_effect", FlagType::kString, "bilinear"},
      {"present_cas_additional_sharpness", FlagType::kDouble, "0"},
      {"xrtcrt_heap_size_mb", FlagType::kInt32, "256"},
      {"mnk_mode", FlagType::kBool, "false"},
      {"bind_console", FlagType::kString, "Backtick"},
      {"bind_title_exit", FlagType::kString, "Escape"},
  };
  const std::vector<FlagEntry> registry = GetRegistry();
  for (const Case& c : cases) {
    auto it = std::find_if(registry.begin(), registry.end(),
                           [&](const FlagEntry& entry) { return entry.name == c.name; });
    // Has to be an ASSERT, since the lines after it dereference the iterator.
    ASSERT_NE(it, registry.end()) << c.name;
    EXPECT_EQ(it->type, c.type) << c.name;
    EXPECT_EQ(it->default_text, c.default_text) << c.name;
  }
  // These accessors return current values, so the two checks hold only while nothing in the
  // process has assigned these settings before.
  EXPECT_EQ(window_width(), 1280);
  EXPECT_EQ(bind_settings(), "F4");
}

}  // namespace
}  // namespace xrt::cvar
