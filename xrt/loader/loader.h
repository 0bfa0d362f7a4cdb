#pragma once
// An image loaded into guest memory: the base file, decrypted and
// decompressed, at the image's base address with the rest of the image's
// size zeroed; the image's host-function table bound right after it; and a
// copy of the image's header (everything before the base file) in guest
// memory, where the system's header-field lookup points the guest.
// Destroying the object unloads the image: the table, the image's range and
// the header copy are given back and can be taken again.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xrt/guest/code_space.h"
#include "xrt/guest/image.h"
#include "xrt/guest/memory.h"
#include "xrt/loader/xex_image.h"

namespace xrt::loader {

class LoadedImage {
 public:
  // Parses `file`, checks that it is the image `info` describes (same base
  // and size), maps it and binds `info` in `code_space` under `name`. On a
  // malformed or misplaced image logs why, leaves memory and code space as
  // they were and returns a failure status.
  static uint32_t Load(memory::Memory& memory, runtime::CodeSpace& code_space,
                       std::string_view name, std::vector<uint8_t> file, const PPCImageInfo& info,
                       const AesKey& retail_key, std::unique_ptr<LoadedImage>* out);
  ~LoadedImage();
  LoadedImage(const LoadedImage&) = delete;
  LoadedImage& operator=(const LoadedImage&) = delete;

  const std::string& name() const { return name_; }
  const XexImage& xex() const { return xex_; }
  uint32_t base() const { return xex_.image_base(); }
  uint32_t size() const { return xex_.security().image_size; }
  // Guest address of the header copy.
  uint32_t header_address() const { return header_address_; }

  // An optional header as the system's header-field lookup gives it to the
  // guest: the value itself for keys that keep it in the directory, else the
  // guest address of its data in the header copy. Empty when the image lacks
  // the key.
  std::optional<uint32_t> GuestHeaderField(uint32_t key) const;

  // The guest address of an exported procedure, by ordinal; empty when the
  // image exports nothing under that ordinal.
  std::optional<uint32_t> ProcedureAddress(uint32_t ordinal) const;

 private:
  LoadedImage(memory::Memory& memory, runtime::CodeSpace& code_space, std::string_view name,
              XexImage xex);
  uint32_t CopyHeader();
  uint32_t ReadExportTable();

  memory::Memory& memory_;
  runtime::CodeSpace& code_space_;
  std::string name_;
  XexImage xex_;
  bool mapped_ = false;
  bool bound_ = false;
  uint32_t header_address_ = 0;
  uint32_t first_ordinal_ = 0;
  std::vector<uint32_t> exports_;  // by ordinal from first_ordinal_; 0 = none
};

}  // namespace xrt::loader
