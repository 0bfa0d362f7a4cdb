/*
 * Prepares a guest image and heap for tests and offers helpers that fill guest tables and build or
 * read guest objects. The constructor maps and clears the image range, creates the heap, makes it
 * active and then binds the image. The seeding helpers write words at symbol addresses or register
 * host routines in place of guest ones, so a test calls just those its code needs. The remaining
 * helpers allocate through the guest's operator new, check blocks and convert strings between host
 * and guest.
 */
#include "generated/default/tests/main_image_test.h"

#include <cstring>

#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/text/guest_string.h"
#include "generated/default/widgets/widget.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kHeapSize = 0x400000;

}  // namespace

// Failures throw because GoogleTest's ASSERT macros cannot be used in a constructor.
MainImageTest::MainImageTest() {
  xrt::memory::BaseHeap* image_heap = memory().LookupHeap(kImageBase);
  if (!image_heap ||
      !image_heap->AllocFixed(kImageBase, kImageSize, xrt::memory::kAllocReserve | xrt::memory::kAllocCommit,
                              xrt::memory::kProtectRead | xrt::memory::kProtectWrite)) {
    throw std::runtime_error("image range unavailable");
  }
  // Clears the whole image, so a table slot or global that no helper has seeded reads as 0.
  std::memset(base() + kImageBase, 0, kImageSize);
  heap_ = xrt::crt::HeapAllocator::Create(memory(), kHeapSize);
  if (!heap_) throw std::runtime_error("no guest heap");
  // Must follow the null check, since it dereferences heap_.
  active_.emplace(*heap_);
  BindImage(ThisImage(), ImageInfo());
}

// Writes the words one after another from the table's start. A list shorter than the table leaves
// the later slots as they were.
void MainImageTest::SeedTable(DataSymbol table, std::initializer_list<uint32_t> slots) {
  uint32_t at = Addr(table);
  for (uint32_t slot : slots) {
    Poke<uint32_t>(at, slot);
    at += 4;
  }
}

std::vector<uint32_t> MainImageTest::VectorWords(uint32_t vector) {
  std::vector<uint32_t> out;
  // The words at 12 and 16 are the start and end addresses, and equal ones give an empty result.
  // The loop stops on equality, so the distance between them must be a multiple of 4.
  for (uint32_t at = Peek<uint32_t>(vector + 12); at != Peek<uint32_t>(vector + 16); at += 4) {
    out.push_back(Peek<uint32_t>(at));
  }
  return out;
}

// Entries are 8 bytes, source blend first and destination blend second. For m = 3 the two words
// lie at offsets 24 and 28.
void MainImageTest::SeedBlendModeTable() {
  for (uint32_t m = 0; m < 8; ++m) {
    Poke<uint32_t>(Addr(sym::BlendModeTable) + 8 * m, kFirstSourceBlend + m);
    Poke<uint32_t>(Addr(sym::BlendModeTable) + 8 * m + 4, kFirstDestinationBlend + m);
  }
}

// The lookup returns the key itself as the text, so a test can tell which key was asked for
// without any text data.
void MainImageTest::TextKeysAsTexts() {
  RegisterRoutine(ThisImage(), sym::LookUpText, [this](PPCContext& ctx, uint8_t*) {
    const std::string key = ReadString(uint32_t(ctx.r4));
    GuestContext c = Guest();
    AssignChars(c, gp<GuestString>(uint32_t(ctx.r3)), String(key), uint32_t(key.size()));
  });
}

uint32_t MainImageTest::FreeingDestructor() {
  // Made on first use and then shared by the tables that need it. It frees the object when bit 0
  // of r4 is set and does nothing else, so members that own memory are not released.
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

void MainImageTest::SeedTaskClasses() {
  // In these tables slot 0 is for destruction, slot 1 for updating and slot 2 for drawing. The two
  // list tables hold 0 in slot 0, so they give a deletion no routine to call.
  SeedTable(sym::SequenceList_vtable,
            {0, Addr(sym::SequenceList_Update), Addr(sym::SequenceList_DrawFirst)});
  SeedTable(sym::ParallelList_vtable,
            {0, Addr(sym::ParallelList_Update), Addr(sym::TaskList_DrawChildren)});
  SeedTable(sym::TaskGroup_vtable, {Addr(sym::TaskGroup_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                    Addr(sym::TaskGroup_Draw), NewRoutine()});
  SeedTable(sym::CallbackTask_vtable, {FreeingDestructor(), Addr(sym::CallbackTask_Update)});
  SeedTable(sym::RoutineTask_vtable, {FreeingDestructor(), Addr(sym::RoutineTask_Update), NewRoutine()});
}

void MainImageTest::SeedSystemProxies() {
  for (auto [proxy, update] : {std::pair{sym::SystemProxyA_vtable, sym::SystemProxyA_Update},
                               std::pair{sym::SystemProxyB_vtable, sym::SystemProxyB_Update},
                               std::pair{sym::SystemProxyC_vtable, sym::SystemProxyC_Update}}) {
    SeedTable(proxy, {Addr(sym::SystemProxy_DeletingDestructor), Addr(update)});
  }
}

// Builds the chain from the global pointer to the hub and on to the services. Each call makes a
// new hub and new services, so an input mapping seeded earlier is no longer reachable.
uint32_t MainImageTest::SeedConsoleServices() {
  const uint32_t hub = Alloc(sizeof(ServiceHub));
  const uint32_t services = Alloc(sizeof(ConsoleServices));
  Poke<uint32_t>(Addr(sym::ServiceHubPointer), hub);
  Poke<uint32_t>(hub + offsetof(ServiceHub, console), services);
  return services;
}

uint32_t MainImageTest::SeedInputMapping(uint32_t size) {
  const uint32_t services = SeedConsoleServices();
  const uint32_t mapping = Alloc(size);
  Poke<uint32_t>(services + offsetof(ConsoleServices, input_mapping), mapping);
  return mapping;
}

// Clears just the mapping pointer and keeps the hub and services. They must have been seeded
// before, because both pointers are followed unchecked.
void MainImageTest::DropInputMapping() {
  const uint32_t hub = Peek<uint32_t>(Addr(sym::ServiceHubPointer));
  Poke<uint32_t>(Peek<uint32_t>(hub + offsetof(ServiceHub, console)) + offsetof(ConsoleServices, input_mapping), 0);
}

void MainImageTest::DoubleWidgetConstructor(uint32_t initial_state) {
  RegisterRoutine(ThisImage(), sym::Widget_Widget, [this, initial_state](PPCContext& ctx, uint8_t*) {
    const uint32_t widget = uint32_t(ctx.r3);
    GuestContext c = Guest();
    ConstructTaskGroup(c, gp<TaskGroup>(widget));
    MakeEmpty(gp<GuestString>(widget + offsetof(Widget, name)));
    Poke<uint32_t>(widget + offsetof(Widget, first), uint32_t(ctx.r4));
    // r5 works in reverse: 0 makes the widget shown, any other value hidden.
    Poke<uint8_t>(widget + offsetof(Widget, shown), ctx.r5 == 0 ? 1 : 0);
    Poke<uint32_t>(widget + offsetof(Widget, state_routine), initial_state);
  });
}

void MainImageTest::SeedTaskModel() {
  SeedTaskClasses();
  RegisterRoutine(ThisImage(), sym::NewCallbackTask, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t target = static_cast<uint32_t>(ctx.r3);
    const uint32_t routine = static_cast<uint32_t>(ctx.r4);
    const uint32_t task = HeapAlloc(sizeof(CallbackTask));
    // When the allocation fails, no field is written and the caller gets 0.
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
    // The task is marked finished after its routine returns, so the routine must not free the task
    // it runs from.
    Poke<int32_t>(task + 8, kTaskFinished);
  });
}

// Goes through the guest's operator new, so the block can be released with its operator delete, as
// FreeingDestructor does.
uint32_t MainImageTest::HeapAlloc(uint32_t size) {
  GuestContext c = Guest();
  return c.Call<uint32_t>(sym::operator_new, size);
}

bool MainImageTest::IsLiveBlock(uint32_t address) const {
  const auto block = heap_->BlockContaining(address);
  // An address inside a block also finds that block, so comparing with its start makes interior
  // addresses count as not live.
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
  // Two bytes per unit plus two for a terminator, so 3 units take 8 bytes. The length passed on
  // below counts units, not bytes.
  const uint32_t units = Alloc(static_cast<uint32_t>(text.size() * 2 + 2));
  for (size_t i = 0; i < text.size(); ++i) Poke<uint16_t>(units + uint32_t(i * 2), text[i]);
  GuestContext c = Guest();
  AssignWideUnits(c, gp<GuestString>(s), units, static_cast<uint32_t>(text.size()));
  return s;
}

std::string MainImageTest::ReadString(uint32_t s) {
  const uint32_t text = TextOf(gp<GuestString>(s));
  // The length comes from the word at 20 and not from a terminator, so zero bytes within the text
  // are kept.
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

}  // namespace orvane::main_image
