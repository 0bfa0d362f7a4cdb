/*
 * Stores the diagnostic's shader text behind a mutex and parses it as a hex number.
 */
#include "src/pavik_engine/gpu/render/draw/stream_dump.h"

#include <mutex>


namespace pavik::gpu {
namespace {

std::mutex& TextMutex() {
  static std::mutex mutex;
  return mutex;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Takes no lock; the two functions below hold the mutex around their access.
std::string* StreamDumpShaders() {
  static std::string text;
  return &text;
}

void SetStreamDumpText(std::string_view text) {
  std::lock_guard<std::mutex> lock(TextMutex());
  *StreamDumpShaders() = std::string(text);
}

std::string StreamDumpText() {
  std::lock_guard<std::mutex> lock(TextMutex());
  return *StreamDumpShaders();
}

uint64_t StreamDumpHash(std::string_view text) {
  size_t at = text.find_first_not_of(" \t");
  if (at == std::string_view::npos) return 0;
  if (text.substr(at, 2) == "0x" || text.substr(at, 2) == "0X") at += 2;
  uint64_t value = 0;
  // "0x1Fg" gives 31. Beyond 16 digits the unsigned value wraps, leaving the last 16.
  for (; at < text.size() && HexDigit(text[at]) >= 0; at++) value = value * 16 + uint64_t(HexDigit(text[at]));
  return value;
}

}  // namespace pavik::gpu
