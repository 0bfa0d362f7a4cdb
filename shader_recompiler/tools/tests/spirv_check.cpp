/*
 * Splits a SPIR-V module's word stream into instructions, searches them by opcode, and passes
 * whole modules to the external validator through a scratch folder and a shell command.
 */
#include "spirv_check.h"

#include <cstdlib>

#include <fmt/format.h>

#include "tools_test_support.h"
#include "xrt/base/filesystem.h"

namespace deridivevov::test {

std::vector<Instruction> Instructions(const std::vector<uint8_t>& spirv) {
  const std::vector<uint32_t> words = BytesToWords(spirv);
  std::vector<Instruction> found;
  // The first five words are the module header, not instructions.
  for (size_t at = 5; at < words.size();) {
    // The upper half is the instruction's length in words, this one included: 0x00020011 is opcode
    // 17 with one operand.
    const uint32_t count = words[at] >> 16;
    // A zero length would loop forever and a long one would read past the end, so either ends the
    // walk with what was found so far.
    if (count == 0 || at + count > words.size()) break;
    found.push_back({words[at] & 0xFFFF, std::vector<uint32_t>(words.begin() + at + 1,
                                                               words.begin() + at + count)});
    at += count;
  }
  return found;
}

bool HasOpcode(const std::vector<uint8_t>& spirv, uint32_t opcode) {
  for (const Instruction& instruction : Instructions(spirv)) {
    if (instruction.opcode == opcode) return true;
  }
  return false;
}

bool PassesValidator(const std::vector<uint8_t>& spirv, std::string& report) {
  TempFolder folder;
  WriteBytes(folder / "module.spv", spirv);
  std::string command =
      fmt::format("\"{}\" --target-env vulkan1.1 \"{}\" > \"{}\" 2>&1", ORVANE_SPIRV_VAL_PATH,
                  xrt::path_to_utf8(folder / "module.spv"), xrt::path_to_utf8(folder / "report.txt"));
#ifdef _WIN32
  // cmd /c drops the first and the last quote of its command line.
  command = "\"" + command + "\"";
#endif
  const bool passed = std::system(command.c_str()) == 0;
  // Filled on success too, and read before `folder` goes out of scope and deletes the file.
  report = ReadText(folder / "report.txt");
  return passed;
}

}  // namespace deridivevov::test
