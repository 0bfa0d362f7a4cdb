#pragma once
// The built-in DeridIvevov tool: the batch driver (batch_driver.h) with the
// Xenos shader recompiler as its translator.

namespace deridivevov {

int DeridIvevovMain(int argc, const char* const* argv);

}  // namespace deridivevov
