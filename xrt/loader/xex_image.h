#pragma once
// The console's executable image file (XEX2): a big-endian header with a
// directory of optional headers, a security block, and the base file (the PE
// image the program runs), possibly encrypted and compressed.
//
// XexImage::Parse checks every offset, size and count of the header against
// the file before anything reads through it; the accessors then only hand out
// what passed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "xrt/loader/crypto.h"

namespace xrt::loader {

// Keys of the optional headers the loader reads itself. The low byte of a key
// says where its value is: 0 or 1, in the directory entry itself; 0xFF, in
// data whose first word is its size; any other n, in n words of data.
inline constexpr uint32_t kHeaderFileFormatInfo = 0x000003FF;
inline constexpr uint32_t kHeaderOriginalBaseAddress = 0x00010001;
inline constexpr uint32_t kHeaderEntryPoint = 0x00010100;
inline constexpr uint32_t kHeaderImageBaseAddress = 0x00010201;
inline constexpr uint32_t kHeaderImportLibraries = 0x000103FF;
inline constexpr uint32_t kHeaderTlsInfo = 0x00020104;
inline constexpr uint32_t kHeaderDefaultStackSize = 0x00020200;
inline constexpr uint32_t kHeaderSystemFlags = 0x00030000;
inline constexpr uint32_t kHeaderExecutionInfo = 0x00040006;

// Image flag of the security info: the image's pages are 4 KB, not 64 KB.
inline constexpr uint32_t kImageFlagPageSize4Kb = 0x10000000;

enum class Encryption : uint16_t { kNone = 0, kNormal = 1 };
enum class Compression : uint16_t { kNone = 0, kBasic = 1, kNormal = 2, kDelta = 3 };

// One entry of the directory.
struct OptionalHeader {
  uint32_t key;
  uint32_t value;  // the value itself, or the offset of the data in the file
};

// Basic compression: the base file is these blocks one after the other,
// each `data_size` bytes from the file followed by `zero_size` zero bytes.
struct BasicBlock {
  uint32_t data_size;
  uint32_t zero_size;
};

struct FileFormatInfo {
  Encryption encryption = Encryption::kNone;
  Compression compression = Compression::kNone;
  std::vector<BasicBlock> basic_blocks;
  // Normal (LZX) compression: the window, and size and SHA-1 of the first
  // block of the chain.
  uint32_t window_size = 0;
  uint32_t first_block_size = 0;
  Sha1Digest first_block_hash{};
};

struct PageDescriptor {
  uint32_t page_count;
  uint32_t info;  // the page attributes, the low 4 bits of the entry
  Sha1Digest digest;
};

struct SecurityInfo {
  uint32_t image_size = 0;
  uint32_t image_flags = 0;
  uint32_t load_address = 0;
  AesKey image_key{};  // the session key, encrypted with the retail key
  // Guest address of the export table inside the loaded image; 0 when the
  // image exports nothing.
  uint32_t export_table = 0;
  std::vector<PageDescriptor> page_descriptors;

  uint32_t page_size() const { return image_flags & kImageFlagPageSize4Kb ? 0x1000 : 0x10000; }
};

struct TlsInfo {
  uint32_t slot_count;
  uint32_t raw_data_address;
  uint32_t data_size;
  uint32_t raw_data_size;
};

struct ExecutionInfo {
  uint32_t media_id;
  uint32_t version;
  uint32_t base_version;
  uint32_t title_id;
  uint8_t platform;
  uint8_t executable_type;
  uint8_t disc_number;
  uint8_t disc_count;
  uint32_t savegame_id;
};

// A library the image imports from, with the guest addresses of its import
// records as the file lists them (not resolved).
struct ImportLibrary {
  std::string name;
  uint32_t id;
  uint32_t version;
  uint32_t version_min;
  std::vector<uint32_t> records;
};

class XexImage {
 public:
  // Parses and checks the header of an image file and keeps the bytes. On a
  // malformed file logs why and returns a failure status; `out` is then
  // left as it was.
  static uint32_t Parse(std::vector<uint8_t> bytes, XexImage* out);

  uint32_t module_flags() const { return module_flags_; }
  const std::vector<OptionalHeader>& optional_headers() const { return optional_headers_; }

  // An optional header as the system's header-field lookup gives it: the
  // value itself for keys that keep it in the directory, else the offset of
  // its data from the start of header(). Empty when the image lacks the key.
  std::optional<uint32_t> HeaderField(uint32_t key) const;
  // The data of an optional header that has data; empty otherwise.
  std::span<const uint8_t> HeaderData(uint32_t key) const;
  // Everything before the base file: what the system keeps in memory as the
  // image's header.
  std::span<const uint8_t> header() const {
    return std::span(bytes_).first(base_file_offset_);
  }
  // The file bytes of the base file, as stored (encrypted, compressed).
  std::span<const uint8_t> base_file_data() const {
    return std::span(bytes_).subspan(base_file_offset_);
  }

  std::optional<uint32_t> entry_point() const { return HeaderField(kHeaderEntryPoint); }
  // Where the image maps: its image-base header, else the security info's
  // load address.
  uint32_t image_base() const {
    return HeaderField(kHeaderImageBaseAddress).value_or(security_.load_address);
  }
  std::optional<uint32_t> original_base_address() const {
    return HeaderField(kHeaderOriginalBaseAddress);
  }
  std::optional<uint32_t> default_stack_size() const {
    return HeaderField(kHeaderDefaultStackSize);
  }
  // 0 when the image has no system flags.
  uint32_t system_flags() const { return HeaderField(kHeaderSystemFlags).value_or(0); }
  const std::optional<TlsInfo>& tls_info() const { return tls_info_; }
  const std::optional<ExecutionInfo>& execution_info() const { return execution_info_; }
  const std::vector<ImportLibrary>& import_libraries() const { return import_libraries_; }
  const FileFormatInfo& file_format() const { return file_format_; }
  const SecurityInfo& security() const { return security_; }

 private:
  const OptionalHeader* Find(uint32_t key) const;
  uint32_t ParseDirectory();
  uint32_t ParseSecurityInfo(uint32_t offset);
  uint32_t ParseFileFormat();
  uint32_t ParseTypedHeaders();

  std::vector<uint8_t> bytes_;
  uint32_t module_flags_ = 0;
  uint32_t base_file_offset_ = 0;
  std::vector<OptionalHeader> optional_headers_;
  SecurityInfo security_;
  FileFormatInfo file_format_;
  std::optional<TlsInfo> tls_info_;
  std::optional<ExecutionInfo> execution_info_;
  std::vector<ImportLibrary> import_libraries_;
};

}  // namespace xrt::loader
