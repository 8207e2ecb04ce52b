#pragma once
// A stable sort that never allocates, for the short lists a frame sorts (cameras, volumes, UI
// entries): std::stable_sort takes a heap buffer on every call. Quadratic, so keep it to lists
// of tens of entries.
#include <iterator>
#include <utility>

namespace eng {

template <class It, class Less>
void InsertionSort(It first, It last, Less less) {
  if (first == last) return;
  for (It i = std::next(first); i != last; ++i)
    for (It j = i; j != first && less(*j, *std::prev(j)); --j) std::iter_swap(j, std::prev(j));
}

}  // namespace eng
