#pragma once
// The settings registry. A setting is a FlagEntry: a name and the functions
// that read a text into the setting's value and write the value back out as
// text. The registry never sees the value itself, only those functions, so
// the value can live wherever its owner keeps it (see setting.h for the usual
// global-plus-accessor form).
//
// Assignments come from the command line (Init), the environment
// (ApplyEnvironment), settings files (LoadConfig) and code (SetFlagByName).
// Each one simply replaces the current value, whichever source set it before.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xrt::cvar {

// Kind of value a setting holds. The codes are part of the entry's contract
// with the code that registers it.
enum class FlagType : int {
  kBool = 0,
  kInt32 = 1,
  kDouble = 5,
  kString = 6,
};

// When a change of the setting takes effect. Assignments are accepted the
// same way in every case; a start-up switch is never written to a settings
// file (SerializeToTOML), so that a switch given for one start (a tool mode,
// the setup screen, a renderer chosen on the command line) stays with it.
enum class Lifecycle : int {
  kStartup = 0,  // a switch for the start it is given to
  kLive = 1,     // takes effect at once (the value of an entry without option)
  kRestart = 2,  // read at start-up, so a change takes effect after a restart
};

struct FlagEntry {
  std::string name;
  FlagType type = FlagType::kString;
  std::string category;
  std::string help;
  // Reads a text into the value; false when the text is refused (the value
  // must then be left as it was).
  std::function<bool(std::string_view)> parse;
  // The current value as text.
  std::function<std::string()> format;
  // Called with the assigned text after every accepted assignment.
  std::function<void(std::string_view)> change;
  Lifecycle lifecycle = Lifecycle::kLive;
  // Inclusive bounds of a numeric setting; an assignment whose value falls
  // outside them is refused.
  std::optional<double> min_value;
  std::optional<double> max_value;
  // When not empty, the only texts the setting takes (compared exactly).
  std::vector<std::string> allowed_values;
  // Optional extra check of a text before it reaches parse.
  std::function<bool(std::string_view)> validate;
  std::string default_text;
  // Set by the registry once an assignment has been accepted.
  bool assigned = false;
};

// Adds an entry. Returns its position in the registry, or nothing when the
// entry is refused (empty name, a name other than letters, digits and '_',
// no parse function, or a name that is already registered).
std::optional<std::size_t> RegisterFlag(FlagEntry entry);
// Removes the entry of that name; false when there is none.
bool UnregisterFlag(std::string_view name);

// Registers an entry for the lifetime of the object (typically a static) and
// unregisters it by name when destroyed. Options change the registered entry.
class FlagRegistrar {
 public:
  struct Option {
    std::function<void(FlagEntry&)> apply;
  };
  static Option lifecycle(Lifecycle value);
  static Option range(double min_value, double max_value);
  static Option allowed(std::vector<std::string> values);
  static Option validate(std::function<bool(std::string_view)> check);
  static Option change(std::function<void(std::string_view)> on_change);

  explicit FlagRegistrar(FlagEntry entry, std::initializer_list<Option> options = {});
  ~FlagRegistrar();
  FlagRegistrar(const FlagRegistrar&) = delete;
  FlagRegistrar& operator=(const FlagRegistrar&) = delete;

  // Applies an option to the registered entry; false when the registration
  // was refused.
  bool apply_(const Option& option);
  bool registered() const { return !name_.empty(); }

 private:
  std::string name_;  // empty when the registry refused the entry
};

// Applies the command line: argv[0] is the program path, every later argument
// of the form --name=value assigns a setting, --name alone sets a boolean
// setting to true, and --name value (two arguments) assigns any other
// setting. An option that names no setting is reported and dropped. Returns
// the other arguments, in order, without the program path.
std::vector<std::string> Init(int argc, const char* const* argv);

// Assigns each registered setting whose environment variable is set: the
// variable's name is "XRT_" followed by the setting's name in upper case
// (XRT_LOG_LEVEL for log_level).
void ApplyEnvironment();

// Assigns a setting from text. False when there is no such setting or it
// refuses the text (the refusal is logged with its reason).
bool SetFlagByName(std::string_view name, std::string_view text);

// The current value of a setting by name: its text (std::string), as an
// integer (int32_t: the text must be a decimal integer) or as a boolean
// (bool: "1", "yes" and "true" are true, every other text false). Nothing
// when the setting does not exist or its text has no such form.
template <typename T = std::string>
std::optional<T> Query(std::string_view name);
template <>
std::optional<std::string> Query<std::string>(std::string_view name);
template <>
std::optional<int32_t> Query<int32_t>(std::string_view name);
template <>
std::optional<bool> Query<bool>(std::string_view name);

// True when the setting has been assigned and its current text differs from
// its default text. False for unknown names.
bool HasNonDefaultValue(std::string_view name);

// True when a source (command line, environment, settings file or code)
// has given the setting a value. False for unknown names.
bool HasAssignedValue(std::string_view name);

// A copy of the registered entries in registration order.
std::vector<FlagEntry> GetRegistry();

// One "name = value" line (TOML) for every setting that is not a start-up
// switch and whose current text differs from its default, sorted by name.
std::string SerializeToTOML();

// Reads a settings file and assigns the settings of its top-level lines,
// "name = value", where the value is a TOML value or, failing that, the bare
// text up to a ';' or '#' comment. Lines from the first [section] header on
// belong to tables and are not settings. Problems are logged with their line
// number. False when the file cannot be read.
bool LoadConfig(const std::filesystem::path& path);

// Writes SerializeToTOML's lines to a settings file in LoadConfig's form. Of
// an existing file it keeps every line but the assignments of the registered
// settings other than start-up switches: its other top-level lines in order
// before the settings, and every [section] from the first header on after
// them. The text goes to "<path>.tmp", which then replaces the file; on any
// failure (the old file cannot be read, the new one cannot be written) the
// previous file is left as it was and false is returned.
bool SaveConfig(const std::filesystem::path& path);

}  // namespace xrt::cvar
