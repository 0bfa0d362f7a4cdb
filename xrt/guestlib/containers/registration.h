#pragma once
// Puts the guest library's container members at the names an image's symbol
// map gives them, so that guest calls through the dispatcher reach them.
//
// Map names: the string's std::string::from_cstring, assign_chars,
// append_chars, assign_part, push_back, find_chars, replace_chars, compare,
// find, _Tidy_release, begin and end; the wide string's
// std::wstring::assign_chars, assign_part and erase; the vectors'
// std::vector::push_back (of words), std::vector<std::string>::reserve,
// std::_Destroy_range<std::string> and ChoiceRowVector::at (36-byte rows);
// the lists' std::list::clear, List8::List8 and List8::~List8 (8-byte
// values); the length error's std::_Xlength_error and std::vector::_Xlen;
// and __ehvec_dtor.

#include <cstddef>
#include <span>

#include "xrt/guestlib/crt/registration.h"

namespace xrt::containers {

// Every member with its map name.
std::span<const crt::CrtRoutine> ContainerRoutines();

// Registers the members whose names the image's map has as code symbols,
// placed or not, and skips the others. Works before and after the image is
// bound. Returns how many were registered.
size_t RegisterContainerRoutines(kit::GuestImage& image);

}  // namespace xrt::containers
