#pragma once
// One image of hand-written guest code: its symbol map and its routines.
//
// Every guest symbol the code uses has a name in the image's map. Symbols
// with an address in the map are "placed"; the others are "unplaced" and get
// an address when the image is bound: code symbols in the dispatcher's own
// range, data symbols in a data block of the image's. Code only ever names
// symbols, so a more complete map changes no code.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xrt/guest/code_space.h"
#include "xrt/guest/image.h"

namespace xrt::kit {

enum class SymbolKind : uint8_t { kCode, kData };

// One entry of a symbol map, as the build generates it. `address` is 0 for an
// unplaced symbol; `size` is the room a data symbol needs.
struct SymbolInfo {
  const char* name;
  SymbolKind kind;
  uint32_t address;
  uint32_t size;
};

// Another name the map gives a symbol: `index` is the symbol's entry.
struct SymbolAlias {
  const char* name;
  uint32_t index;
};

// Handles into an image's symbol map. A handle of a placed symbol also
// carries the map's address, so that code reads it as a constant; an
// unplaced symbol's handle has 0 there and its address is the one the image
// gave it when it was bound.
struct CodeSymbol {
  uint32_t index;
  uint32_t placed = 0;
};
struct DataSymbol {
  uint32_t index;
  uint32_t placed = 0;
};

class GuestImage {
 public:
  GuestImage(std::string name, std::span<const SymbolInfo> symbols, std::span<const SymbolAlias> aliases = {});
  ~GuestImage();
  GuestImage(const GuestImage&) = delete;
  GuestImage& operator=(const GuestImage&) = delete;

  // The live image whose mapping table is `mappings` (what a plug-in
  // library's image description hands the runtime), or null.
  static GuestImage* OwnerOf(const GuestFunctionMapping* mappings);

  const std::string& name() const { return name_; }
  std::span<const SymbolInfo> symbols() const { return symbols_; }
  size_t placed_count() const;
  size_t unplaced_count() const { return symbols_.size() - placed_count(); }

  uint32_t Address(CodeSymbol symbol) const { return symbol.placed ? symbol.placed : addresses_[symbol.index]; }
  uint32_t Address(DataSymbol symbol) const { return symbol.placed ? symbol.placed : addresses_[symbol.index]; }
  // Whether the `size` bytes at `address` lie inside the bound image: in its
  // own range or in the room of its unplaced data.
  bool Holds(uint32_t address, uint32_t size) const;
  // Name of the symbol at an address, or "".
  std::string NameAt(uint32_t address) const;
  // The code or data symbol of a name or of an alias, when the map has one.
  std::optional<CodeSymbol> FindCode(std::string_view name) const;
  std::optional<DataSymbol> FindData(std::string_view name) const;

  // Registers the routine of a code symbol (at static initialisation).
  void AddRoutine(CodeSymbol symbol, RecompiledFunction entry);
  // Writes the first contents of an unplaced data symbol into its room:
  // `address` and `size` are the room's, `base` the guest memory's.
  using DataFiller = void (*)(const GuestImage& image, uint8_t* base, uint32_t address, uint32_t size);
  // Registers the filler of an unplaced data symbol (at static
  // initialisation); every Bind runs it once all symbols have their
  // addresses. A placed symbol's contents are the loaded image's own, so
  // its filler never runs.
  void AddDataFiller(DataSymbol symbol, DataFiller filler);
  // Makes a code symbol the image's exported procedure of `ordinal` (at
  // static initialisation). Attached to a loaded image that exports that
  // ordinal, the symbol, when its map gives it no address, takes the
  // export's: the program enters the image there.
  void AddExport(CodeSymbol symbol, uint32_t ordinal);
  // Writes the addresses of `routines`, one word each, into the table at
  // `table` whose room is `size` bytes; a room too small for all of them
  // keeps the first ones and is logged.
  void WriteRoutineTable(uint8_t* base, uint32_t table, uint32_t size, std::span<const CodeSymbol> routines) const;
  // The routine registered for a symbol, or null.
  RecompiledFunction RoutineOf(CodeSymbol symbol) const;
  // Logs a virtual call that found slot `slot` of the virtual table at
  // `table` empty, naming the table.
  [[gnu::cold, gnu::noinline]] void ReportEmptySlot(uint32_t table, uint32_t slot) const;

  // The image's mapping table: its placed routines in ascending address
  // order, ended by a pair of zeros.
  const GuestFunctionMapping* mappings();

  // Hands the image to a code space: its host-function table is built from
  // `info` and the mapping table, unplaced symbols get their addresses and
  // their routines are registered there. False, with a log line, on failure.
  bool Bind(runtime::CodeSpace& space, PPCImageInfo info);
  // The same for a code space that already holds the image's table, built
  // and filled by its owner (the runtime, from a plug-in library's
  // registration): only the unplaced symbols are placed, and the table
  // stays its owner's when the image is unbound. `exports` gives the loaded
  // image's exported procedures by ordinal (empty where it exports none).
  using ExportLookup = std::function<std::optional<uint32_t>(uint32_t ordinal)>;
  bool Attach(runtime::CodeSpace& space, const PPCImageInfo& info, const ExportLookup& exports);
  void Unbind();
  bool bound() const { return space_ != nullptr; }

  // The image's own code range, read inline by its indirect calls.
  const runtime::CodeRange& range() const { return range_; }
  runtime::CodeSpace* space() const { return space_; }

  // Host function for a call target; a target with no host code stops the
  // guest thread with an error naming the target and this image. A target in
  // the dispatcher's range (where unplaced routines live, so most targets)
  // is told by a test against constants and read in line, recording the
  // target as the resolver does; so is one in the image's own table;
  // everything else goes to the resolver out of line, so that callers stay
  // small. The look-up itself is always in line: a caller that makes many
  // calls would otherwise keep one out-of-line copy and pay a call for
  // every look-up.
  [[gnu::always_inline]] RecompiledFunction Lookup(PPCContext& ctx, uint32_t target) const {
    if (target - runtime::kProjectCodeBase < runtime::kProjectCodeSize) {
      if (RecompiledFunction function = project_range_.FunctionAt(target)) [[likely]] {
        ctx.last_indirect_target = target;
        return function;
      }
    } else if (RecompiledFunction function = range_.FunctionAt(target)) [[likely]] {
      return function;
    }
    return Resolve(ctx, target);
  }

 private:
  RecompiledFunction Resolve(PPCContext& ctx, uint32_t target) const;
  bool PlaceSymbols(runtime::CodeSpace& space, const PPCImageInfo& info, bool owns_table,
                    const ExportLookup& exports);
  std::optional<uint32_t> FindIndex(std::string_view name, SymbolKind kind) const;

  std::string name_;
  std::span<const SymbolInfo> symbols_;
  std::span<const SymbolAlias> aliases_;
  std::vector<uint32_t> addresses_;
  std::vector<RecompiledFunction> routines_;
  std::vector<DataFiller> fillers_;
  std::vector<uint32_t> export_ordinals_;  // by symbol; 0 = not exported
  std::vector<bool> at_export_;            // placed at its export by the last bind
  std::vector<GuestFunctionMapping> mappings_;
  runtime::CodeSpace* space_ = nullptr;
  bool owns_table_ = false;
  runtime::CodeRange range_;
  runtime::CodeRange project_range_;
  uint32_t image_base_ = 0;
  uint32_t image_size_ = 0;
  uint32_t data_block_ = 0;
  uint32_t data_size_ = 0;
  int describer_ = 0;
};

}  // namespace xrt::kit
