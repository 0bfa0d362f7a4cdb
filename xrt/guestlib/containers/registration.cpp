/*
 * Binds container members to the names that an image's symbol map has for them. One constant table
 * pairs each name with an entry made by EntryOf, and both public functions work from that table.
 * Where a guest call passes no heap or element size, a thin wrapper here adds LibraryHeap() and
 * the fixed size before it hands on to the shared container code.
 */
#include "xrt/guestlib/containers/registration.h"

#include "xrt/guestlib/containers/library_errors.h"
#include "xrt/guestlib/containers/list.h"
#include "xrt/guestlib/containers/string.h"
#include "xrt/guestlib/containers/vector.h"
#include "xrt/guestlib/crt/common.h"

namespace xrt::containers {
namespace {

using crt::EntryOf;

// The element sizes of the instances the image's members serve.
constexpr uint32_t kChoiceRowSize = 36;
constexpr uint32_t kSharedTextureRecordSize = 16;
constexpr uint32_t kList8ValueSize = 8;

// The guest passes only the vector and the element's address, so the size has to be part of the
// function: the table takes one instance for 4 bytes and one for 16.
template <uint32_t kElementSize>
void PushBackMember(GuestContext& c, gp<GuestVector> vector, gp<uint8_t> element) {
  AppendElement(c, LibraryHeap(), vector, {element.get(), kElementSize});
}

uint32_t ChoiceRowAt(GuestContext& c, gp<GuestVector> rows, uint32_t index) {
  return CheckedElement(c, rows, index, kChoiceRowSize);
}

void ClearListMember(GuestContext& c, gp<GuestList> list) { ClearList(c, LibraryHeap(), list); }

// Returns the list because the guest library's constructors give back their object.
gp<GuestList> ConstructList8(GuestContext& c, gp<GuestList> list) {
  ConstructList(c, LibraryHeap(), list, kList8ValueSize);
  return list;
}

void DestroyList8(GuestContext& c, gp<GuestList> list) { DestroyList(c, LibraryHeap(), list); }

// Runs the element destructor on each element, the last first.
void DestroyArray(GuestContext& c, uint32_t array, uint32_t element_size, uint32_t count, uint32_t destructor) {
  // Elements go in the reverse of their order in memory: 3 elements of 28 bytes give calls at
  // array + 56, + 28 and + 0. The test sees `i` before the decrement, so a count of 0 makes no
  // call.
  for (uint32_t i = count; i-- > 0;) c.Call(destructor, array + i * element_size);
}

// Both length-error names lead to the same body. The name std::string::find leads to EqualsText,
// whose answer is 1 or 0 and not a position.
const crt::CrtRoutine kRoutines[] = {
    {"std::string::from_cstring", EntryOf<&members::ConstructString>()},
    {"std::string::assign_chars", EntryOf<&members::AssignChars>()},
    {"std::string::append_chars", EntryOf<&members::AppendChars>()},
    {"std::string::assign_part", EntryOf<&members::AssignPart>()},
    {"std::string::push_back", EntryOf<&members::PushBackChar>()},
    {"std::string::find_chars", EntryOf<&members::FindChars>()},
    {"std::string::replace_chars", EntryOf<&members::ReplaceChars>()},
    {"std::string::compare", EntryOf<&members::CompareChars>()},
    {"std::string::find", EntryOf<&members::EqualsText>()},
    {"std::string::_Tidy_release", EntryOf<&members::TidyString>()},
    {"std::string::begin", EntryOf<&members::StringBegin>()},
    {"std::string::end", EntryOf<&members::StringEnd>()},
    {"std::wstring::assign_chars", EntryOf<&members::AssignWideUnits>()},
    {"std::wstring::assign_part", EntryOf<&members::AssignWidePart>()},
    {"std::wstring::erase", EntryOf<&members::EraseWide>()},
    {"std::vector::push_back", EntryOf<&PushBackMember<sizeof(uint32_t)>>()},
    {"std::vector::clear", EntryOf<&ClearVector>()},
    {"std::vector<SharedTextureRecord>::push_back", EntryOf<&PushBackMember<kSharedTextureRecordSize>>()},
    {"std::vector<std::string>::reserve", EntryOf<&members::ReserveStrings>()},
    {"std::_Destroy_range<std::string>", EntryOf<&members::DestroyStrings>()},
    {"ChoiceRowVector::at", EntryOf<&ChoiceRowAt>()},
    {"std::list::clear", EntryOf<&ClearListMember>()},
    {"List8::List8", EntryOf<&ConstructList8>()},
    {"List8::~List8", EntryOf<&DestroyList8>()},
    {"std::_Xlength_error", EntryOf<&RaiseLengthError>()},
    {"std::vector::_Xlen", EntryOf<&RaiseLengthError>()},
    {"__ehvec_dtor", EntryOf<&DestroyArray>()},
};

}  // namespace

std::span<const crt::CrtRoutine> ContainerRoutines() { return kRoutines; }

size_t RegisterContainerRoutines(kit::GuestImage& image) { return crt::RegisterNamedRoutines(image, kRoutines); }

}  // namespace xrt::containers
