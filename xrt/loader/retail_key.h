#pragma once
// The key that decrypts the session key of every retail image. It is a
// setting, `xex_retail_key` (32 hexadecimal digits), whose default is the
// console's retail key.

#include <string>

#include "xrt/base/setting.h"
#include "xrt/loader/crypto.h"

namespace xrt::loader {

XRT_DECLARE_SETTING(std::string, xex_retail_key)

// The setting's key. The setting only takes texts of 32 hexadecimal digits,
// so the text always reads as a key.
AesKey RetailKey();

}  // namespace xrt::loader
