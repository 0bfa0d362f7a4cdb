#pragma once
// Hand-written guest routines.
//
// A routine is an ordinary C++ function whose first parameter is the guest
// context and whose other parameters are the guest arguments, typed:
//
//   void UpdateParallelList(GuestContext& c, gp<TaskList> list);
//   XRT_GUEST_ROUTINE(sym::ParallelList_Update, UpdateParallelList);
//
// The macro makes the entry that the dispatcher calls (it unpacks r3.., f1..
// and the parameter area, calls the body and writes r3 or f1) and registers it
// at the symbol in the image that `ThisImage()` names where the macro is used.
// Several symbols may share one body.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "xrt/guest/imports.h"
#include "xrt/guest/memory_access.h"
#include "xrt/guest/ppc_context.h"
#include "xrt/kit/args.h"
#include "xrt/kit/guest_image.h"
#include "xrt/kit/guest_ptr.h"
#include "xrt/kit/stack_frame.h"

namespace xrt::kit {

// What a routine body works with: the register file, the guest memory base
// and the image the routine belongs to.
struct GuestContext {
  PPCContext& ctx;
  uint8_t* base;
  const GuestImage& image;

  uint32_t Address(CodeSymbol symbol) const { return image.Address(symbol); }
  uint32_t Address(DataSymbol symbol) const { return image.Address(symbol); }
  template <typename T>
  gp<T> Data(DataSymbol symbol) const {
    return gp<T>(image.Address(symbol));
  }

  // Calls the guest routine at an address through the dispatcher.
  template <typename R = void, typename... A>
  [[gnu::always_inline]] R Call(uint32_t target, const A&... args) {
    constexpr auto plan = detail::Plan<A...>();
    constexpr unsigned stack = detail::StackPositions<A...>();
    if constexpr (stack > 0) {
      // Arguments past the registers go into a parameter area of our own.
      StackFrame frame(ctx, base, 0);
      return Invoke<R>(target, plan, args...);
    } else {
      return Invoke<R>(target, plan, args...);
    }
  }
  template <typename R = void, typename... A>
  [[gnu::always_inline]] R Call(CodeSymbol target, const A&... args) {
    return Call<R>(image.Address(target), args...);
  }

  // Calls an export of the emulated system by name.
  template <typename R = void, typename... A>
  R Import(std::string_view name, const A&... args) {
    [[maybe_unused]] constexpr auto plan = detail::Plan<A...>();
    static_assert(detail::StackPositions<A...>() == 0, "system exports take register arguments");
    [[maybe_unused]] size_t i = 0;
    (detail::WriteArgument(ctx, base, plan[i++], args), ...);
    runtime::CallImport(name, ctx, base);
    return detail::ReadResult<R>(ctx);
  }

  // Calls slot `slot` of the guest virtual table of `object`, with the object
  // as the first argument.
  template <typename R = void, typename T, typename... A>
  [[gnu::always_inline]] R CallVirtual(gp<T> object, uint32_t slot, const A&... args) {
    return Call<R>(VirtualTarget(object.address(), slot), object, args...);
  }
  // The same for a slot that answers through a hidden result pointer, which
  // comes before the object.
  template <typename R, typename T, typename... A>
  [[gnu::always_inline]] void CallVirtual(Hidden<R> result, gp<T> object, uint32_t slot, const A&... args) {
    Call(VirtualTarget(object.address(), slot), result, object, args...);
  }
  // The routine in slot `slot` of the guest virtual table of `object`. An
  // empty slot is logged with its table and slot; the call through it then
  // stops the guest thread as any call that reaches no host code does.
  [[gnu::always_inline]] uint32_t VirtualTarget(uint32_t object, uint32_t slot) const {
    const uint32_t table = LoadBE<uint32_t>(base, object);
    const uint32_t target = LoadBE<uint32_t>(base, table + slot * 4);
    if (target == 0) [[unlikely]] {
      image.ReportEmptySlot(table, slot);
    }
    return target;
  }

 private:
  template <typename R, typename Plan, typename... A>
  [[gnu::always_inline]] R Invoke(uint32_t target, const Plan& plan, const A&... args) {
    [[maybe_unused]] size_t i = 0;
    (detail::WriteArgument(ctx, base, plan[i++], args), ...);
    RecompiledFunction function = image.Lookup(ctx, target);
    function(ctx, base);
    return detail::ReadResult<R>(ctx);
  }
};

namespace detail {

// The image an image function names, kept after its first call: entries run
// on every guest call and need it without a guarded static.
template <GuestImage& (*Image)()>
inline constinit std::atomic<const GuestImage*> known_image{nullptr};

template <GuestImage& (*Image)()>
[[gnu::noinline, gnu::cold]] const GuestImage& LearnImage() {
  const GuestImage& image = Image();
  known_image<Image>.store(&image, std::memory_order_release);
  return image;
}

template <GuestImage& (*Image)()>
const GuestImage& ImageOf() {
  if (const GuestImage* image = known_image<Image>.load(std::memory_order_acquire)) [[likely]] {
    return *image;
  }
  return LearnImage<Image>();
}

template <typename F>
struct BodyTraits;
template <typename R, typename... A>
struct BodyTraits<R (*)(GuestContext&, A...)> {
  using Result = R;
  using Args = std::tuple<std::decay_t<A>...>;
};

template <auto Body, typename R, typename... A, size_t... I>
void RunBody(PPCContext& ctx, uint8_t* base, const GuestImage& image, std::tuple<A...>*,
             std::index_sequence<I...>) {
  [[maybe_unused]] constexpr auto plan = Plan<A...>();
  GuestContext c{ctx, base, image};
  // Arguments are read before the body runs: it may reuse the registers.
  std::tuple<A...> args{ReadArgument<A>(ctx, base, plan[I])...};
  if constexpr (std::is_void_v<R>) {
    Body(c, std::get<I>(args)...);
    if constexpr (sizeof...(A) > 0) {
      using First = std::tuple_element_t<0, std::tuple<A...>>;
      if constexpr (IsHidden<First>::value) ctx.r3 = std::get<0>(args).destination.address();
    }
  } else {
    WriteResult(ctx, Body(c, std::get<I>(args)...));
  }
}

}  // namespace detail

// The recompiled-function form of a body.
template <auto Body, GuestImage& (*Image)()>
void Entry(PPCContext& ctx, uint8_t* base) {
  using Traits = detail::BodyTraits<decltype(Body)>;
  using Args = typename Traits::Args;
  detail::RunBody<Body, typename Traits::Result>(
      ctx, base, detail::ImageOf<Image>(), static_cast<Args*>(nullptr),
      std::make_index_sequence<std::tuple_size_v<Args>>{});
}

// Registers an entry at static initialisation.
struct RoutineRegistrar {
  RoutineRegistrar(GuestImage& image, CodeSymbol symbol, RecompiledFunction entry) {
    image.AddRoutine(symbol, entry);
  }
};

// Registers the filler of an unplaced data symbol at static initialisation.
struct DataFillerRegistrar {
  DataFillerRegistrar(GuestImage& image, DataSymbol symbol, GuestImage::DataFiller filler) {
    image.AddDataFiller(symbol, filler);
  }
};

// Makes a code symbol an exported procedure at static initialisation.
struct ExportRegistrar {
  ExportRegistrar(GuestImage& image, CodeSymbol symbol, uint32_t ordinal) { image.AddExport(symbol, ordinal); }
};

// The filler of a table of routine addresses: one word per symbol of
// `Routines` (an array of code symbols), in order. A class's virtual table
// is one, its slots in slot order.
template <const auto& Routines>
void FillRoutineTable(const GuestImage& image, uint8_t* base, uint32_t table, uint32_t size) {
  image.WriteRoutineTable(base, table, size, Routines);
}

}  // namespace xrt::kit

#define XRT_KIT_CONCAT_INNER(a, b) a##b
#define XRT_KIT_CONCAT(a, b) XRT_KIT_CONCAT_INNER(a, b)

// Registers `body` as the routine of `symbol` in ThisImage().
#define XRT_GUEST_ROUTINE(symbol, body)                                                \
  static const ::xrt::kit::RoutineRegistrar XRT_KIT_CONCAT(xrt_routine_, __COUNTER__)( \
      ThisImage(), (symbol), &::xrt::kit::Entry<&body, &ThisImage>)

// Registers `filler` as what writes the unplaced data `symbol` of
// ThisImage() when the image is bound.
#define XRT_GUEST_DATA_FILLER(symbol, filler)                                              \
  static const ::xrt::kit::DataFillerRegistrar XRT_KIT_CONCAT(xrt_data_filler_, __COUNTER__)( \
      ThisImage(), (symbol), &(filler))

// Makes `symbol` the exported procedure of `ordinal` of ThisImage()'s loaded
// image: without an address of its own it goes where the image's export
// table puts that ordinal.
#define XRT_GUEST_EXPORT(symbol, ordinal)                                               \
  static const ::xrt::kit::ExportRegistrar XRT_KIT_CONCAT(xrt_export_, __COUNTER__)( \
      ThisImage(), (symbol), (ordinal))
