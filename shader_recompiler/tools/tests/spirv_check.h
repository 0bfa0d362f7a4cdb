#pragma once
// Looks into SPIR-V modules made by the tests: instructions by opcode, and
// the validator's verdict (spirv-val; spirv-val.exe in the cross-build).

#include <cstdint>
#include <string>
#include <vector>

namespace deridivevov::test {

struct Instruction {
  uint32_t opcode = 0;
  std::vector<uint32_t> operands;
};

std::vector<Instruction> Instructions(const std::vector<uint8_t>& spirv);
bool HasOpcode(const std::vector<uint8_t>& spirv, uint32_t opcode);

// True when spirv-val accepts the module for Vulkan 1.1; its report in
// `report` otherwise.
bool PassesValidator(const std::vector<uint8_t>& spirv, std::string& report);

}  // namespace deridivevov::test
