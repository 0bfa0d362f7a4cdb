#include "generated/default/tests/main_image_test.h"

#include <cstring>

#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kHeapSize = 0x400000;

uint32_t StringCapacity(uint8_t* base, uint32_t s) { return xrt::LoadBE<uint32_t>(base, s + 24); }

}  // namespace

MainImageTest::MainImageTest() {
  xrt::memory::BaseHeap* image_heap = memory().LookupHeap(kImageBase);
  if (!image_heap ||
      !image_heap->AllocFixed(kImageBase, kImageSize, xrt::memory::kAllocReserve | xrt::memory::kAllocCommit,
                              xrt::memory::kProtectRead | xrt::memory::kProtectWrite)) {
    throw std::runtime_error("image range unavailable");
  }
  std::memset(base() + kImageBase, 0, kImageSize);
  heap_ = xrt::crt::HeapAllocator::Create(memory(), kHeapSize);
  if (!heap_) throw std::runtime_error("no guest heap");
  active_.emplace(*heap_);
  BindImage(ThisImage(), ImageInfo());
  RegisterStringDoubles();
}

void MainImageTest::SeedTable(DataSymbol table, std::initializer_list<uint32_t> slots) {
  uint32_t at = Addr(table);
  for (uint32_t slot : slots) {
    Poke<uint32_t>(at, slot);
    at += 4;
  }
}

std::vector<uint32_t> MainImageTest::VectorWords(uint32_t vector) {
  std::vector<uint32_t> out;
  for (uint32_t at = Peek<uint32_t>(vector + 12); at != Peek<uint32_t>(vector + 16); at += 4) {
    out.push_back(Peek<uint32_t>(at));
  }
  return out;
}

void MainImageTest::SeedBlendModeTable() {
  for (uint32_t m = 0; m < 8; ++m) {
    Poke<uint32_t>(Addr(sym::BlendModeTable) + 8 * m, kFirstSourceBlend + m);
    Poke<uint32_t>(Addr(sym::BlendModeTable) + 8 * m + 4, kFirstDestinationBlend + m);
  }
}

void MainImageTest::RegisterVectorGrowth() {
  RegisterRoutine(ThisImage(), sym::std_vector_push_back, [this](PPCContext& ctx, uint8_t*) {
    const auto vector = uint32_t(ctx.r3);
    const uint32_t old = Peek<uint32_t>(vector + 12);
    const uint32_t count = (Peek<uint32_t>(vector + 16) - old) / 4;
    const uint32_t storage = HeapAlloc((count + 1) * 4);
    if (!storage) return;
    std::memcpy(base() + storage, base() + old, count * 4);
    Poke<uint32_t>(storage + 4 * count, Peek<uint32_t>(uint32_t(ctx.r4)));
    if (old) {
      GuestContext c = Guest();
      c.Call(sym::operator_delete, old);
    }
    Poke<uint32_t>(vector + 12, storage);
    Poke<uint32_t>(vector + 16, storage + 4 * (count + 1));
    Poke<uint32_t>(vector + 20, storage + 4 * (count + 1));
  });
}

uint32_t MainImageTest::FreeingDestructor() {
  if (!freeing_destructor_) {
    freeing_destructor_ = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      if (ctx.r4 & 1) {
        GuestContext c = Guest();
        c.Call(sym::operator_delete, static_cast<uint32_t>(ctx.r3));
      }
    });
  }
  return freeing_destructor_;
}

void MainImageTest::SeedTaskModel() {
  SeedTable(sym::SequenceList_vtable,
            {0, Addr(sym::SequenceList_Update), Addr(sym::SequenceList_DrawFirst)});
  SeedTable(sym::ParallelList_vtable,
            {0, Addr(sym::ParallelList_Update), Addr(sym::TaskList_DrawChildren)});
  SeedTable(sym::TaskGroup_vtable, {Addr(sym::TaskGroup_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                    Addr(sym::TaskGroup_Draw), NewRoutine()});
  SeedTable(sym::CallbackTask_vtable, {FreeingDestructor(), Addr(sym::CallbackTask_Update)});
  SeedTable(sym::RoutineTask_vtable, {FreeingDestructor(), Addr(sym::RoutineTask_Update), NewRoutine()});
  RegisterRoutine(ThisImage(), sym::NewCallbackTask, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t target = static_cast<uint32_t>(ctx.r3);
    const uint32_t routine = static_cast<uint32_t>(ctx.r4);
    const uint32_t task = HeapAlloc(sizeof(CallbackTask));
    if (task) {
      Poke<uint32_t>(task, Addr(sym::CallbackTask_vtable));
      Poke<uint32_t>(task + 20, target);
      Poke<uint32_t>(task + 24, routine);
    }
    ctx.r3 = task;
  });
  RegisterRoutine(ThisImage(), sym::CallbackTask_Update, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t task = static_cast<uint32_t>(ctx.r3);
    GuestContext c = Guest();
    c.Call(Peek<uint32_t>(task + 24), Peek<uint32_t>(task + 20));
    Poke<int32_t>(task + 8, kTaskFinished);
  });
}

uint32_t MainImageTest::HeapAlloc(uint32_t size) {
  GuestContext c = Guest();
  return c.Call<uint32_t>(sym::operator_new, size);
}

bool MainImageTest::IsLiveBlock(uint32_t address) const {
  const auto block = heap_->BlockContaining(address);
  return block && block->address == address;
}

uint32_t MainImageTest::NewString(const std::string& text) {
  const uint32_t s = Alloc(sizeof(GuestString));
  MakeEmpty(gp<GuestString>(s));
  const uint32_t chars = String(text);
  GuestContext c = Guest();
  AssignChars(c, gp<GuestString>(s), chars, static_cast<uint32_t>(text.size()));
  return s;
}

uint32_t MainImageTest::NewWideString(const std::u16string& text) {
  const uint32_t s = Alloc(sizeof(GuestString));
  MakeEmptyWide(gp<GuestString>(s));
  const uint32_t units = Alloc(static_cast<uint32_t>(text.size() * 2 + 2));
  for (size_t i = 0; i < text.size(); ++i) Poke<uint16_t>(units + uint32_t(i * 2), text[i]);
  GuestContext c = Guest();
  AssignWideUnits(c, gp<GuestString>(s), units, static_cast<uint32_t>(text.size()));
  return s;
}

std::string MainImageTest::ReadString(uint32_t s) {
  const uint32_t text = TextOf(gp<GuestString>(s));
  std::string out(Peek<uint32_t>(s + 20), '\0');
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(Peek<uint8_t>(text + uint32_t(i)));
  return out;
}

std::u16string MainImageTest::ReadWideString(uint32_t s) {
  const uint32_t units = WideTextOf(gp<GuestString>(s));
  std::u16string out(Peek<uint32_t>(s + 20), u'\0');
  for (size_t i = 0; i < out.size(); ++i) out[i] = Peek<uint16_t>(units + uint32_t(i * 2));
  return out;
}

void MainImageTest::RegisterStringDoubles() {
  // assign and append as the standard library does them: the text moves to
  // a heap buffer of exactly the needed capacity when it outgrows the inline
  // one. `unit` is 1 for narrow strings, 2 for wide strings.
  auto store = [this](uint32_t s, uint32_t keep, uint32_t text, uint32_t count, uint32_t unit) {
    const uint32_t inline_capacity = unit == 1 ? kInlineCapacity : kInlineWideCapacity;
    const uint32_t capacity = StringCapacity(base(), s);
    const uint32_t size = keep + count;
    std::string bytes(count * unit, '\0');
    std::memcpy(bytes.data(), base() + text, bytes.size());
    uint32_t buffer = capacity > inline_capacity ? Peek<uint32_t>(s + 4) : s + 4;
    if (size > capacity) {
      const uint32_t grown = HeapAlloc((size + 1) * unit);
      std::memmove(base() + grown, base() + buffer, keep * unit);
      if (capacity > inline_capacity) {
        GuestContext c = Guest();
        c.Call(sym::operator_delete, buffer);
      }
      buffer = grown;
      Poke<uint32_t>(s + 4, grown);
      Poke<uint32_t>(s + 24, size);
    }
    std::memcpy(base() + buffer + keep * unit, bytes.data(), bytes.size());
    std::memset(base() + buffer + size * unit, 0, unit);
    Poke<uint32_t>(s + 20, size);
  };
  RegisterRoutine(ThisImage(), sym::std_string_assign_chars, [store](PPCContext& ctx, uint8_t*) {
    store(uint32_t(ctx.r3), 0, uint32_t(ctx.r4), uint32_t(ctx.r5), 1);
  });
  RegisterRoutine(ThisImage(), sym::std_string_append_chars, [this, store](PPCContext& ctx, uint8_t*) {
    store(uint32_t(ctx.r3), Peek<uint32_t>(uint32_t(ctx.r3) + 20), uint32_t(ctx.r4), uint32_t(ctx.r5), 1);
  });
  RegisterRoutine(ThisImage(), sym::std_wstring_assign_chars, [store](PPCContext& ctx, uint8_t*) {
    store(uint32_t(ctx.r3), 0, uint32_t(ctx.r4), uint32_t(ctx.r5), 2);
  });
  RegisterRoutine(ThisImage(), sym::std_string_from_cstring, [this, store](PPCContext& ctx, uint8_t*) {
    const uint32_t s = uint32_t(ctx.r3);
    MakeEmpty(gp<GuestString>(s));
    const uint32_t text = uint32_t(ctx.r4);
    store(s, 0, text, static_cast<uint32_t>(std::strlen(reinterpret_cast<char*>(base() + text))), 1);
  });
}

}  // namespace orvane::main_image
