#include "xrt/guestlib/crt/format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <optional>

#include "xrt/base/logging.h"
#include "xrt/guest/memory_access.h"
#include "xrt/guestlib/crt/common.h"
#include "xrt/guestlib/crt/guest_bytes.h"
#include "xrt/kit/args.h"

namespace xrt::crt {
namespace {

// Widths and precisions saturate here; padding is counted, never looped.
constexpr uint64_t kFieldLimit = 0x7FFFFFFF;
// Digits after the point of a floating-point conversion at most.
constexpr int kFloatPrecisionLimit = 512;
constexpr int kDefaultFloatPrecision = 6;

uint64_t ReadSlot(uint8_t* base, uint32_t address) {
  return InGuestSpace(address, 8) ? LoadBE<uint64_t>(base, address) : 0;
}

class Output {
 public:
  Output(uint64_t limit, bool measure) : limit_(limit), measure_(measure) {}

  // True once the output passed its limit and nobody wants its full length.
  bool done() const { return !measure_ && length_ > limit_; }

  void Append(std::string_view text) {
    length_ += text.size();
    const uint64_t room = limit_ - kept_.size();
    kept_.append(text.substr(0, static_cast<size_t>(std::min<uint64_t>(room, text.size()))));
  }
  void Repeat(char c, uint64_t count) {
    length_ += count;
    kept_.append(static_cast<size_t>(std::min(limit_ - kept_.size(), count)), c);
  }

  FormatResult Finish() { return FormatResult{std::move(kept_), length_}; }

 private:
  uint64_t limit_;
  bool measure_;
  uint64_t length_ = 0;
  std::string kept_;
};

enum class ArgumentSize { kDefault, kShort, kLong, kLongLong };

// One conversion of a format: its flags, width, precision, size and letter.
struct Field {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  uint64_t width = 0;
  std::optional<uint64_t> precision;
  ArgumentSize length = ArgumentSize::kDefault;
  char conversion = 0;
};

bool ApplyFlag(char c, Field& field) {
  switch (c) {
    case '-': field.left = true; return true;
    case '+': field.plus = true; return true;
    case ' ': field.space = true; return true;
    case '#': field.alternate = true; return true;
    case '0': field.zero = true; return true;
    default: return false;
  }
}

uint64_t ParseNumber(std::string_view format, size_t& i) {
  uint64_t value = 0;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    value = std::min(value * 10 + static_cast<uint64_t>(format[i] - '0'), kFieldLimit);
    ++i;
  }
  return value;
}

// Pads [prefix][zeros][body] to the field width: on the right for '-', with
// zeros after the prefix when `zero_pad`, else with spaces on the left.
void EmitField(Output& out, const Field& field, std::string_view prefix, uint64_t zeros,
               std::string_view body, bool zero_pad) {
  const uint64_t size = prefix.size() + zeros + body.size();
  const uint64_t pad = field.width > size ? field.width - size : 0;
  if (field.left) {
    out.Append(prefix);
    out.Repeat('0', zeros);
    out.Append(body);
    out.Repeat(' ', pad);
  } else if (zero_pad) {
    out.Append(prefix);
    out.Repeat('0', zeros + pad);
    out.Append(body);
  } else {
    out.Repeat(' ', pad);
    out.Append(prefix);
    out.Repeat('0', zeros);
    out.Append(body);
  }
}

std::string Digits(uint64_t value, unsigned radix, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  do {
    text.push_back(digits[value % radix]);
    value /= radix;
  } while (value != 0);
  std::reverse(text.begin(), text.end());
  return text;
}

void FormatInteger(Output& out, const Field& field, uint64_t slot) {
  const char conversion = field.conversion;
  const bool is_signed = conversion == 'd' || conversion == 'i';
  bool negative = false;
  uint64_t magnitude = 0;
  if (is_signed) {
    int64_t value = 0;
    switch (field.length) {
      case ArgumentSize::kShort: value = static_cast<int16_t>(slot); break;
      case ArgumentSize::kLongLong: value = static_cast<int64_t>(slot); break;
      default: value = static_cast<int32_t>(slot); break;
    }
    negative = value < 0;
    magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  } else {
    switch (field.length) {
      case ArgumentSize::kShort: magnitude = static_cast<uint16_t>(slot); break;
      case ArgumentSize::kLongLong: magnitude = slot; break;
      default: magnitude = static_cast<uint32_t>(slot); break;
    }
  }
  const unsigned radix = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
  std::string digits = Digits(magnitude, radix, conversion == 'X');
  uint64_t zeros = 0;
  if (field.precision) {
    if (*field.precision == 0 && magnitude == 0) digits.clear();
    if (*field.precision > digits.size()) zeros = *field.precision - digits.size();
  }
  std::string_view prefix;
  if (is_signed) {
    prefix = negative ? "-" : field.plus ? "+" : field.space ? " " : "";
  } else if (field.alternate) {
    if (conversion == 'o' && zeros == 0 && (digits.empty() || digits[0] != '0')) zeros = 1;
    if (conversion == 'x' && magnitude != 0) prefix = "0x";
    if (conversion == 'X' && magnitude != 0) prefix = "0X";
  }
  // A precision turns zero padding off for integers.
  EmitField(out, field, prefix, zeros, digits, field.zero && !field.precision);
}

// A pointer is %X of its 32 bits with a precision of eight digits, whatever
// the format asked: so it is never zero-padded past them, and '#' gives 0X.
void FormatPointer(Output& out, Field field, uint64_t slot) {
  field.conversion = 'X';
  field.precision = 8;
  field.length = ArgumentSize::kDefault;
  FormatInteger(out, field, slot);
}

// A wide character in a narrow output: the console's "C" locale keeps the
// first 256 code points; anything else becomes '?' instead of failing the
// whole output.
char Narrow(char16_t unit) { return unit <= 0xFF ? static_cast<char>(unit) : '?'; }

bool TakesWide(const Field& field) {
  return field.conversion == 'S' ? field.length != ArgumentSize::kShort
                                 : field.length == ArgumentSize::kLong;
}

void FormatChar(Output& out, const Field& field, uint64_t slot) {
  const char c = TakesWide(field) ? Narrow(static_cast<char16_t>(slot)) : static_cast<char>(slot);
  EmitField(out, field, "", 0, std::string_view(&c, 1), field.zero);
}

void FormatText(Output& out, uint8_t* base, const Field& field, uint64_t slot) {
  const auto address = static_cast<uint32_t>(slot);
  const uint64_t limit = std::min(field.precision.value_or(kTextArgumentLimit), kTextArgumentLimit);
  std::optional<std::string> text;
  if (TakesWide(field)) {
    if (auto wide = ReadGuestWideString(base, address, limit)) {
      text.emplace(wide->size(), '\0');
      std::transform(wide->begin(), wide->end(), text->begin(), Narrow);
    }
  } else {
    text = ReadGuestString(base, address, limit);
  }
  // A null (or unreadable) text prints as the runtime prints a null pointer.
  if (!text) text = std::string("(null)").substr(0, static_cast<size_t>(limit));
  EmitField(out, field, "", 0, *text, field.zero);
}

// A value's magnitude as decimal digits: digits[0] has the weight
// 10^exponent, later digits one power of ten less each; missing digits are
// zeros, and no digits at all is zero.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// The console's runtime works from the value's first 17 significant digits
// and rounds those half away from zero (so 0.25 with one decimal is 0.3);
// digits past the 17th print as zeros.
constexpr int kSignificantDigits = 17;

Decimal ToDecimal(double value) {
  // Infinities and NaNs come out as the digits "1#INF", "1#IND" (the
  // negative quiet NaN of invalid operations), "1#QNAN" or "1#SNAN", and go
  // through the same rounding and layout as numbers: so %f gives 1.#INF00,
  // %e 1.#INF00e+000 and %.2f 1.#J, as on the console.
  if (!std::isfinite(value)) {
    const auto bits = std::bit_cast<uint64_t>(value);
    if (std::isinf(value)) return Decimal{"1#INF", 0};
    if (bits == 0xFFF8000000000000ull) return Decimal{"1#IND", 0};
    return Decimal{(bits & 0x0008000000000000ull) ? "1#QNAN" : "1#SNAN", 0};
  }
  std::array<char, 32> buffer;
  const char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                  std::chars_format::scientific, kSignificantDigits - 1)
                        .ptr;
  const std::string_view text(buffer.data(), static_cast<size_t>(end - buffer.data()));
  const size_t e = text.find('e');  // d.dddddddddddddddde+xx
  Decimal decimal;
  decimal.digits.push_back(text[0]);
  decimal.digits.append(text.substr(2, e - 2));
  int exponent = 0;
  std::from_chars(text.data() + e + 2, text.data() + text.size(), exponent);
  decimal.exponent = text[e + 1] == '-' ? -exponent : exponent;
  return decimal;
}

// Keeps the first `count` digits, rounding half away from zero: the digit
// after them, when it is '5' or more, adds one to the last kept (a '9' carries).
Decimal RoundTo(Decimal decimal, int count) {
  if (count >= static_cast<int>(decimal.digits.size())) return decimal;
  if (count < 0) return Decimal{"", decimal.exponent};
  const bool up = decimal.digits[static_cast<size_t>(count)] >= '5';
  decimal.digits.resize(static_cast<size_t>(count));
  if (up) {
    int i = count - 1;
    while (i >= 0 && decimal.digits[static_cast<size_t>(i)] == '9') {
      decimal.digits[static_cast<size_t>(i--)] = '0';
    }
    if (i >= 0) {
      ++decimal.digits[static_cast<size_t>(i)];
    } else {
      decimal.digits.insert(0, 1, '1');
      ++decimal.exponent;
    }
  }
  return decimal;
}

char DigitAt(const Decimal& decimal, int index) {
  return index >= 0 && index < static_cast<int>(decimal.digits.size())
             ? decimal.digits[static_cast<size_t>(index)]
             : '0';
}

// %f: every integer digit, then `precision` decimals.
std::string FixedText(const Decimal& value, int precision, bool point) {
  const Decimal decimal = RoundTo(value, value.exponent + 1 + precision);
  std::string text;
  for (int weight = std::max(decimal.exponent, 0); weight >= 0; --weight) {
    text.push_back(DigitAt(decimal, decimal.exponent - weight));
  }
  if (precision > 0 || point) text.push_back('.');
  for (int weight = 1; weight <= precision; ++weight) {
    text.push_back(DigitAt(decimal, decimal.exponent + weight));
  }
  return text;
}

// %e: one digit, `precision` decimals and an exponent of at least three
// digits, as the console's runtime writes it.
std::string ScientificText(const Decimal& value, int precision, bool point) {
  const Decimal decimal = RoundTo(value, precision + 1);
  std::string text(1, DigitAt(decimal, 0));
  if (precision > 0 || point) text.push_back('.');
  for (int i = 1; i <= precision; ++i) text.push_back(DigitAt(decimal, i));
  const int exponent = decimal.exponent;
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return text + (exponent < 0 ? "e-" : "e+") + digits;
}

void StripTrailingZeros(std::string& text) {
  const size_t point = text.find('.');
  if (point == std::string::npos) return;
  const size_t e = std::min(text.find('e'), text.size());
  size_t end = e;
  while (end > point + 1 && text[end - 1] == '0') --end;
  if (end == point + 1) --end;
  text.erase(end, e - end);
}

std::string FloatText(double value, const Field& field) {
  const int precision = static_cast<int>(
      std::min<uint64_t>(field.precision.value_or(kDefaultFloatPrecision), kFloatPrecisionLimit));
  const Decimal decimal = ToDecimal(value);
  std::string text;
  switch (field.conversion) {
    case 'f': text = FixedText(decimal, precision, field.alternate); break;
    case 'e':
    case 'E': text = ScientificText(decimal, precision, field.alternate); break;
    default: {
      // %g: as many significant digits as the precision, in scientific style
      // when the exponent (after rounding) is below -4 or not below the
      // precision, else in fixed style; trailing zeros go unless '#'.
      const int significant = std::max(precision, 1);
      const Decimal rounded = RoundTo(decimal, significant);
      const int exponent = rounded.exponent;
      text = exponent < -4 || exponent >= significant
                 ? ScientificText(rounded, significant - 1, field.alternate)
                 : FixedText(rounded, significant - 1 - exponent, field.alternate);
      if (!field.alternate) StripTrailingZeros(text);
      break;
    }
  }
  if (field.conversion == 'E' || field.conversion == 'G') {
    std::replace(text.begin(), text.end(), 'e', 'E');
  }
  return text;
}

void FormatFloat(Output& out, const Field& field, uint64_t slot) {
  const double value = std::bit_cast<double>(slot);
  const bool negative = std::signbit(value);
  const std::string_view prefix = negative ? "-" : field.plus ? "+" : field.space ? " " : "";
  EmitField(out, field, prefix, 0, FloatText(value, field), field.zero);
}

}  // namespace

uint64_t RegisterArguments::Next() {
  const unsigned position = position_++;
  if (position < kit::kRegisterArguments) return ctx_.gpr(3 + position);
  return ReadSlot(base_, kit::detail::StackSlot(ctx_, position));
}

uint64_t VaListArguments::Next() {
  const uint64_t slot = ReadSlot(base_, address_);
  address_ += 8;
  return slot;
}

FormatResult FormatGuestText(uint8_t* base, std::string_view format, ArgumentSource& args,
                             uint64_t limit, bool measure) {
  Output out(limit, measure);
  size_t i = 0;
  while (i < format.size() && !out.done()) {
    const size_t percent = format.find('%', i);
    if (percent == std::string_view::npos) {
      out.Append(format.substr(i));
      break;
    }
    out.Append(format.substr(i, percent - i));
    i = percent + 1;

    Field field;
    while (i < format.size() && ApplyFlag(format[i], field)) ++i;
    if (i < format.size() && format[i] == '*') {
      ++i;
      const auto width = static_cast<int32_t>(args.Next());
      // A negative width argument means left alignment.
      if (width < 0) field.left = true;
      field.width = std::min<uint64_t>(
          static_cast<uint64_t>(width < 0 ? -static_cast<int64_t>(width) : width), kFieldLimit);
    } else {
      field.width = ParseNumber(format, i);
    }
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (i < format.size() && format[i] == '*') {
        ++i;
        // A negative precision argument counts as none.
        const auto precision = static_cast<int32_t>(args.Next());
        if (precision >= 0) field.precision = static_cast<uint64_t>(precision);
      } else {
        field.precision = ParseNumber(format, i);
      }
    }
    const std::string_view rest = format.substr(i);
    if (rest.starts_with("I64")) {
      field.length = ArgumentSize::kLongLong;
      i += 3;
    } else if (rest.starts_with("ll")) {
      field.length = ArgumentSize::kLongLong;
      i += 2;
    } else if (rest.starts_with("l")) {
      field.length = ArgumentSize::kLong;
      i += 1;
    } else if (rest.starts_with("h")) {
      field.length = ArgumentSize::kShort;
      i += 1;
    }
    if (i >= format.size()) {
      out.Append(format.substr(percent));  // an unfinished conversion is text
      break;
    }
    field.conversion = format[i++];
    switch (field.conversion) {
      case '%': out.Append("%"); break;
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o': FormatInteger(out, field, args.Next()); break;
      case 'p': FormatPointer(out, field, args.Next()); break;
      case 'c': FormatChar(out, field, args.Next()); break;
      case 's':
      case 'S': FormatText(out, base, field, args.Next()); break;
      case 'f':
      case 'e':
      case 'E':
      case 'g':
      case 'G': FormatFloat(out, field, args.Next()); break;
      case 'n':
        // Never write through a pointer that a game-data format asks for.
        args.Next();
        XRT_LOG_WARN(CrtLog(), "Guest format \"{}\" asks for %n; nothing is stored", format);
        break;
      default: out.Append(format.substr(percent, i - percent)); break;
    }
  }
  return out.Finish();
}

}  // namespace xrt::crt
