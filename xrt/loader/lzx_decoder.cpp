// libmspack exports its LZX decoder only through its container formats. The
// stream goes in as a cabinet in memory: one folder of LZX data with the
// stream's window and one file as large as the output. Inside a folder the
// cabinet reader hands the decoder its data blocks as one continuous stream
// and never resets it, which is exactly a raw LZX stream; the blocks (at least
// one per 32 KB output frame) only carry the pieces of the input and add up
// the output length.

#include "xrt/loader/lzx_decoder.h"

#include <mspack.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "xrt/loader/refusal.h"
#include "xrt/loader/status.h"

namespace xrt::loader {
namespace {

constexpr size_t kFrameSize = 32768;
// What the cabinet reader takes for one data block: at most this much input,
// at most one frame of output, and at most this many blocks in a folder.
constexpr size_t kMaxBlockInput = kFrameSize + 6144;
constexpr size_t kMaxBlocks = 0xFFFF;
constexpr uint16_t kFolderTypeLzx = 3;

constexpr size_t kHeaderSize = 36;
constexpr size_t kFolderSize = 8;
constexpr size_t kFileSize = 16;
constexpr char kFileName[] = "image";
constexpr size_t kDataStart = kHeaderSize + kFolderSize + kFileSize + sizeof(kFileName);
constexpr size_t kDataHeaderSize = 8;

class CabinetWriter {
 public:
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  std::vector<uint8_t> bytes;
};

// Enough blocks for both the input and the output, each block taking an even
// share of both; 0 when no block count fits.
size_t BlockCount(size_t input, size_t output) {
  const size_t blocks =
      std::max((output + kFrameSize - 1) / kFrameSize, (input + kMaxBlockInput - 1) / kMaxBlockInput);
  return blocks <= kMaxBlocks && blocks <= output ? blocks : 0;
}

std::vector<uint8_t> BuildCabinet(std::span<const uint8_t> stream, size_t out_size, size_t blocks,
                                  unsigned window_bits) {
  CabinetWriter w;
  w.bytes.reserve(kDataStart + blocks * kDataHeaderSize + stream.size());
  w.U32(0x4643534D);  // "MSCF"
  w.U32(0);
  w.U32(static_cast<uint32_t>(kDataStart + blocks * kDataHeaderSize + stream.size()));
  w.U32(0);
  w.U32(kHeaderSize + kFolderSize);  // first file entry
  w.U32(0);
  w.U8(3);  // version 1.3
  w.U8(1);
  w.U16(1);  // folders
  w.U16(1);  // files
  w.U16(0);  // flags
  w.U16(0);  // set id
  w.U16(0);  // cabinet index

  w.U32(kDataStart);
  w.U16(static_cast<uint16_t>(blocks));
  w.U16(static_cast<uint16_t>(kFolderTypeLzx | window_bits << 8));

  w.U32(static_cast<uint32_t>(out_size));
  w.U32(0);  // offset in the folder
  w.U16(0);  // folder index
  w.U16(0);  // date
  w.U16(0);  // time
  w.U16(0);  // attributes
  for (char c : kFileName) w.U8(static_cast<uint8_t>(c));

  for (size_t i = 0; i < blocks; ++i) {
    const size_t input_begin = stream.size() * i / blocks;
    const size_t input_end = stream.size() * (i + 1) / blocks;
    w.U32(0);  // no checksum
    w.U16(static_cast<uint16_t>(input_end - input_begin));
    w.U16(static_cast<uint16_t>(out_size * (i + 1) / blocks - out_size * i / blocks));
    w.bytes.insert(w.bytes.end(), stream.begin() + static_cast<ptrdiff_t>(input_begin),
                   stream.begin() + static_cast<ptrdiff_t>(input_end));
  }
  return w.bytes;
}

// The files the cabinet reader opens: the cabinet for reading, the output for
// writing.
struct MemorySystem;
struct MemoryFile {
  MemorySystem* system;
  bool output;
  size_t position;
};

struct MemorySystem {
  mspack_system base;  // first: libmspack hands back a pointer to it
  std::span<const uint8_t> cabinet;
  std::span<uint8_t> out;
  size_t written = 0;
};

MemoryFile* File(mspack_file* file) { return reinterpret_cast<MemoryFile*>(file); }

mspack_file* Open(mspack_system* self, const char*, int mode) {
  auto* system = reinterpret_cast<MemorySystem*>(self);
  if (mode != MSPACK_SYS_OPEN_READ && mode != MSPACK_SYS_OPEN_WRITE) return nullptr;
  return reinterpret_cast<mspack_file*>(
      new MemoryFile{system, mode == MSPACK_SYS_OPEN_WRITE, 0});
}

void Close(mspack_file* file) { delete File(file); }

int Read(mspack_file* file, void* buffer, int bytes) {
  MemoryFile* f = File(file);
  if (f->output || bytes < 0) return -1;
  const size_t count = std::min<size_t>(static_cast<size_t>(bytes),
                                        f->system->cabinet.size() - f->position);
  std::memcpy(buffer, f->system->cabinet.data() + f->position, count);
  f->position += count;
  return static_cast<int>(count);
}

int Write(mspack_file* file, void* buffer, int bytes) {
  MemoryFile* f = File(file);
  if (!f->output || bytes < 0 ||
      static_cast<size_t>(bytes) > f->system->out.size() - f->position) {
    return -1;
  }
  std::memcpy(f->system->out.data() + f->position, buffer, static_cast<size_t>(bytes));
  f->position += static_cast<size_t>(bytes);
  f->system->written = f->position;
  return bytes;
}

int Seek(mspack_file* file, off_t offset, int mode) {
  MemoryFile* f = File(file);
  const size_t size = f->output ? f->system->out.size() : f->system->cabinet.size();
  off_t from = 0;
  if (mode == MSPACK_SYS_SEEK_CUR) from = static_cast<off_t>(f->position);
  if (mode == MSPACK_SYS_SEEK_END) from = static_cast<off_t>(size);
  const off_t to = from + offset;
  if (to < 0 || static_cast<size_t>(to) > size) return -1;
  f->position = static_cast<size_t>(to);
  return 0;
}

off_t Tell(mspack_file* file) { return static_cast<off_t>(File(file)->position); }

void Message(mspack_file*, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  XRT_LOG_DEBUG(GetLoggerRaw("core"), "libmspack: {}", text);
}

void* Alloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void Free(void* pointer) { std::free(pointer); }
void Copy(void* source, void* destination, size_t bytes) {
  std::memmove(destination, source, bytes);
}

struct DecompressorDeleter {
  void operator()(mscab_decompressor* cabd) const { mspack_destroy_cab_decompressor(cabd); }
};

}  // namespace

uint32_t DecodeLzx(std::span<const uint8_t> stream, uint32_t window_size, std::span<uint8_t> out) {
  const size_t blocks = BlockCount(stream.size(), out.size());
  if (blocks == 0 || stream.size() > INT_MAX - kFrameSize) {
    return XRT_LOADER_REFUSE(kStatusBadCompressionBuffer,
                             "{:#x} bytes of LZX data for {:#x} bytes of output are beyond what "
                             "the decoder takes",
                             stream.size(), out.size());
  }
  int selftest = MSPACK_ERR_OK;
  MSPACK_SYS_SELFTEST(selftest);
  if (selftest != MSPACK_ERR_OK) {
    return XRT_LOADER_REFUSE(kStatusUnsuccessful,
                             "libmspack was built for a different file offset size");
  }

  const std::vector<uint8_t> cabinet =
      BuildCabinet(stream, out.size(), blocks, static_cast<unsigned>(std::countr_zero(window_size)));
  MemorySystem system{{&Open, &Close, &Read, &Write, &Seek, &Tell, &Message, &Alloc, &Free, &Copy,
                       nullptr},
                      cabinet,
                      out};
  std::unique_ptr<mscab_decompressor, DecompressorDeleter> cabd(
      mspack_create_cab_decompressor(&system.base));
  if (!cabd) return XRT_LOADER_REFUSE(kStatusNoMemory, "no memory for LZX decoding");
  // An input buffer that takes the whole stream at once: the decoder then
  // knows the output length (which the reader gives it with the last block)
  // before it decodes the first frame, and so also the size of a short last
  // frame.
  const int input_buffer = static_cast<int>(std::max<size_t>(4096, stream.size() + 2));
  cabd->set_param(cabd.get(), MSCABD_PARAM_DECOMPBUF, input_buffer);

  int error = MSPACK_ERR_OK;
  if (mscabd_cabinet* cab = cabd->open(cabd.get(), kFileName)) {
    error = cabd->extract(cabd.get(), cab->files, kFileName);
    cabd->close(cabd.get(), cab);
  } else {
    error = cabd->last_error(cabd.get());
  }
  if (error == MSPACK_ERR_NOMEMORY) {
    return XRT_LOADER_REFUSE(kStatusNoMemory, "no memory for LZX decoding");
  }
  if (error != MSPACK_ERR_OK || system.written != out.size()) {
    return XRT_LOADER_REFUSE(kStatusBadCompressionBuffer,
                             "the LZX data is damaged or ends early: decoding stopped after {:#x} "
                             "of {:#x} bytes (libmspack error {})",
                             system.written, out.size(), error);
  }
  return kStatusSuccess;
}

}  // namespace xrt::loader
