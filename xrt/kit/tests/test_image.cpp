#include "test_image.h"

namespace xrt::kit_test {

GuestImage& ThisImage() {
  static GuestImage image("kit_test", {kSymbols, kSymbolCount}, {kAliases, kAliasCount});
  return image;
}

const CodeSymbol kProbeSlots[3] = {sym::Probe_Ints, sym::Probe_Unplaced, sym::Probe_Mixed};

PPCImageInfo ImageInfo() {
  PPCImageInfo info{};
  info.image_base = 0x82000000;
  info.image_size = 0x20000;
  info.code_base = 0x82010000;
  info.code_size = 0x1000;
  return info;
}

Seen& LastSeen() {
  static Seen seen;
  return seen;
}

namespace {

void Ints(GuestContext&, int32_t a, uint8_t b, gp<Box> box, int16_t c) {
  LastSeen() = Seen{{a, b, c}, {}, box.address()};
}

// A float takes its own register and still uses up an integer position.
void Mixed(GuestContext&, int32_t a, float b, uint32_t c, double d, int32_t e) {
  LastSeen() = Seen{{a, c, e}, {b, d}, 0};
}

void Pair(GuestContext&, uint32_t a, ByValue<Vec2> v, ByValue<Box> box) {
  LastSeen() = Seen{{a, box.value.left, box.value.top, box.value.right, box.value.bottom,
                     box.value.depth},
                    {v.value.x, v.value.y},
                    0};
}

void HiddenResult(GuestContext&, Hidden<Vec2> out, float x) {
  out.destination->x = x;
  out.destination->y = -x;
}

void Stack(GuestContext&, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5,
           uint32_t a6, uint32_t a7, uint32_t a8, int32_t a9, uint32_t a10, double a11) {
  LastSeen() = Seen{{a1, a2, a3, a4, a5, a6, a7, a8, a9, a10}, {a11}, 0};
}

int32_t Results(GuestContext&, int32_t v) { return v; }

uint32_t Unplaced(GuestContext& c, uint32_t v) {
  c.Data<be<uint32_t>>(sym::Probe_Counter)->set(v);
  return v + 1;
}

// Its room's size, then the unplaced routine's address, which only binding
// gives.
void FillFilled(const GuestImage& image, uint8_t* base, uint32_t address, uint32_t size) {
  StoreBE<uint32_t>(base, address, size);
  StoreBE<uint32_t>(base, address + 4, image.Address(sym::Probe_Unplaced));
}

}  // namespace

XRT_GUEST_DATA_FILLER(sym::Probe_Filled, FillFilled);
XRT_GUEST_DATA_FILLER(sym::Probe_Slots, FillRoutineTable<kProbeSlots>);
XRT_GUEST_ROUTINE(sym::Probe_Ints, Ints);
XRT_GUEST_ROUTINE(sym::Probe_Mixed, Mixed);
XRT_GUEST_ROUTINE(sym::Probe_Pair, Pair);
XRT_GUEST_ROUTINE(sym::Probe_Hidden, HiddenResult);
XRT_GUEST_ROUTINE(sym::Probe_Stack, Stack);
XRT_GUEST_ROUTINE(sym::Probe_Results, Results);
XRT_GUEST_ROUTINE(sym::Probe_Unplaced, Unplaced);

}  // namespace xrt::kit_test
