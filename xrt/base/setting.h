#pragma once
// Defining a setting in a source file: the value, its registration and its
// accessor in one line.
//
//   // in the header that other code includes:
//   namespace pavik { XRT_DECLARE_SETTING(bool, pavik_double_buffer) }
//
//   // in the source file that owns it:
//   namespace pavik {
//   XRT_DEFINE_SETTING(bool, pavik_double_buffer, true, "Pavik", "Two swap-chain images",
//                      xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kStartup))
//   }
//
//   if (pavik::pavik_double_buffer()) ...
//
// The value is created on first use, so it can be read and assigned during
// static initialisation; the definition also registers it during static
// initialisation and unregisters it at exit. Booleans, integers and doubles
// are read atomically from any thread; a text is assigned on the UI thread
// and read through a reference, so other threads take a copy while nothing
// assigns it (at start-up).

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "xrt/base/cvar.h"

namespace xrt::cvar {

// The text forms of the value kinds, shared by every setting of a kind.
// Boolean: "1", "yes" and "true" are true, every other text false; always
// accepted; written "true" or "false".
bool ParseBoolText(std::string_view text);
std::string FormatBoolText(bool value);
// Integer: an optional '-' and decimal digits, nothing else, in range.
std::optional<int32_t> ParseInt32Text(std::string_view text);
std::string FormatInt32Text(int32_t value);
// Double: one finite decimal number ("60", "0.5", "1e3"), nothing else; the
// shortest text that reads back as the same value.
std::optional<double> ParseDoubleText(std::string_view text);
std::string FormatDoubleText(double value);

namespace detail {

template <typename T>
struct SettingKind;

template <>
struct SettingKind<bool> {
  static constexpr FlagType kType = FlagType::kBool;
  static std::optional<bool> Parse(std::string_view text) { return ParseBoolText(text); }
  static std::string Format(bool value) { return FormatBoolText(value); }
};

template <>
struct SettingKind<int32_t> {
  static constexpr FlagType kType = FlagType::kInt32;
  static std::optional<int32_t> Parse(std::string_view text) { return ParseInt32Text(text); }
  static std::string Format(int32_t value) { return FormatInt32Text(value); }
};

template <>
struct SettingKind<double> {
  static constexpr FlagType kType = FlagType::kDouble;
  static std::optional<double> Parse(std::string_view text) { return ParseDoubleText(text); }
  static std::string Format(double value) { return FormatDoubleText(value); }
};

template <>
struct SettingKind<std::string> {
  static constexpr FlagType kType = FlagType::kString;
  static std::optional<std::string> Parse(std::string_view text) { return std::string(text); }
  static std::string Format(const std::string& value) { return value; }
};

}  // namespace detail

// A setting's value together with its registration. Usually made through
// XRT_DEFINE_SETTING; a local Setting registers for its own lifetime.
template <typename T>
class Setting {
  static constexpr bool kText = std::is_same_v<T, std::string>;
  using Kind = detail::SettingKind<T>;

 public:
  // What the accessor gives: a copy of a number, a reference to a text.
  using Ref = std::conditional_t<kText, const std::string&, T>;

  Setting(std::string_view name, const T& default_value, std::string_view category,
          std::string_view help, std::initializer_list<FlagRegistrar::Option> options = {})
      : value_(default_value), registrar_(MakeEntry(name, default_value, category, help), options) {}
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;

  Ref value() const {
    if constexpr (kText) {
      return value_;
    } else {
      return value_.load(std::memory_order_relaxed);
    }
  }

 private:
  using Storage = std::conditional_t<kText, std::string, std::atomic<T>>;

  FlagEntry MakeEntry(std::string_view name, const T& default_value, std::string_view category,
                      std::string_view help) {
    FlagEntry entry;
    entry.name = std::string(name);
    entry.type = Kind::kType;
    entry.category = std::string(category);
    entry.help = std::string(help);
    entry.parse = [this](std::string_view text) {
      std::optional<T> parsed = Kind::Parse(text);
      if (!parsed) return false;
      if constexpr (kText) {
        value_ = std::move(*parsed);
      } else {
        value_.store(*parsed, std::memory_order_relaxed);
      }
      return true;
    };
    entry.format = [this] { return Kind::Format(value()); };
    entry.default_text = Kind::Format(default_value);
    return entry;
  }

  Storage value_;
  FlagRegistrar registrar_;  // after value_: registered only once the value exists
};

}  // namespace xrt::cvar

// Declares the accessor `name()` (and `name_setting()`) of a setting defined
// elsewhere with XRT_DEFINE_SETTING in the same namespace.
#define XRT_DECLARE_SETTING(Type, name)          \
  ::xrt::cvar::Setting<Type>& name##_setting();  \
  ::xrt::cvar::Setting<Type>::Ref name();

// Defines a setting `name` of type bool, int32_t, double or std::string with
// its default value, category and help text, followed by any registrar
// options. Defines the accessors `name()` and `name_setting()`.
#define XRT_DEFINE_SETTING(Type, name, default_value, category, help, ...)                    \
  ::xrt::cvar::Setting<Type>& name##_setting() {                                              \
    static ::xrt::cvar::Setting<Type> setting(#name, default_value, category, help,           \
                                              {__VA_ARGS__});                                 \
    return setting;                                                                           \
  }                                                                                           \
  ::xrt::cvar::Setting<Type>::Ref name() { return name##_setting().value(); }                 \
  namespace {                                                                                 \
  [[maybe_unused]] const bool name##_registered_at_start = (name##_setting(), true);          \
  }
