#pragma once
// The library's stable sort of a range of words (element addresses, mostly)
// with the caller's predicate: a bottom-up merge sort.
//
// An element moves ahead of an earlier one only when `before(later,
// earlier)` holds, so elements the predicate does not tell apart keep their
// order. The sort reads and writes nothing outside its range and ends
// whatever the predicate answers: a predicate that is no strict weak order
// (a key that is not a number compares neither way against any other) gives
// a definite order of the same elements, never a lost or repeated one.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "xrt/guestlib/containers/vector.h"

namespace xrt::containers {

namespace detail {

template <typename Before>
void MergeRuns(const std::vector<uint32_t>& from, std::vector<uint32_t>& to, size_t start, size_t middle,
               size_t stop, Before& before) {
  size_t left = start;
  size_t right = middle;
  size_t out = start;
  while (left < middle && right < stop) to[out++] = before(from[right], from[left]) ? from[right++] : from[left++];
  while (left < middle) to[out++] = from[left++];
  while (right < stop) to[out++] = from[right++];
}

}  // namespace detail

template <typename Before>
void StableSortWords(gp<be<uint32_t>> first, uint32_t count, Before before) {
  std::vector<uint32_t> words(count);
  for (uint32_t i = 0; i < count; ++i) words[i] = first[i];
  std::vector<uint32_t> merged(count);
  for (size_t width = 1; width < count; width *= 2) {
    for (size_t start = 0; start < count; start += 2 * width) {
      const size_t middle = std::min<size_t>(start + width, count);
      const size_t stop = std::min<size_t>(start + 2 * width, count);
      detail::MergeRuns(words, merged, start, middle, stop, before);
    }
    words.swap(merged);
  }
  for (uint32_t i = 0; i < count; ++i) first[i] = words[i];
}

// The words of a vector; a vector whose range runs backwards traps and is
// left as it is.
template <typename Before>
void StableSortVector(GuestContext& c, gp<GuestVector> vector, Before before) {
  if (!CheckVectorRange(c, vector)) return;
  StableSortWords(gp<be<uint32_t>>(vector->first), VectorCount(vector, sizeof(uint32_t)), std::move(before));
}

}  // namespace xrt::containers
