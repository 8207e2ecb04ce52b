// The enabled-instances list: enable order survives removals, a re-enabled item goes last, and
// removing what is not listed is harmless.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/AllocationCount.h"
#include "platform/core/EnabledList.h"

namespace {

struct Item {
  int id;
};

std::vector<int> Ids(const eng::EnabledList<Item>& l) {
  std::vector<int> out;
  for (Item* i : l.items()) out.push_back(i->id);
  return out;
}

TEST(EnabledList, KeepsEnableOrderThroughRemovalsAndReAdds) {
  std::vector<Item> items{{0}, {1}, {2}, {3}, {4}};
  eng::EnabledList<Item> l;
  for (Item& i : items) l.Add(&i);
  l.Add(&items[2]);  // listed once
  EXPECT_EQ(Ids(l), (std::vector<int>{0, 1, 2, 3, 4}));
  l.Remove(&items[1]);
  l.Remove(&items[3]);
  l.Remove(&items[3]);
  EXPECT_EQ(l.size(), 3u);
  EXPECT_FALSE(l.Contains(&items[1]));
  EXPECT_EQ(Ids(l), (std::vector<int>{0, 2, 4}));
  l.Add(&items[1]);
  l.Remove(&items[0]);
  EXPECT_EQ(Ids(l), (std::vector<int>{2, 4, 1}));
  // Removal after a close-up still finds the moved entries.
  l.Remove(&items[1]);
  l.Remove(&items[4]);
  EXPECT_EQ(Ids(l), (std::vector<int>{2}));
  l.Remove(&items[2]);
  EXPECT_TRUE(l.empty());
  EXPECT_TRUE(l.items().empty());
}

// Nobody reads the list (a headless run's outlines): switching items on and off for ever must
// neither grow it nor allocate once it has held its most items, and order and lookups stay right.
TEST(EnabledList, UnreadListSwitchedOnAndOffStopsAllocating) {
  std::vector<Item> items(40);
  for (int i = 0; i < 40; ++i) items[i].id = i;
  eng::EnabledList<Item> l;
  for (int i = 0; i < 8; ++i) l.Add(&items[i]);
  auto toggle = [&](int round) {
    Item* a = &items[8 + round % 32];
    l.Add(a);
    l.Remove(a);
    l.Remove(&items[round % 8]);
    l.Add(&items[round % 8]);
  };
  for (int r = 0; r < 64; ++r) toggle(r);
  const int64_t before = eng::AllocationCount::Total();
  for (int r = 64; r < 5000; ++r) toggle(r);
  EXPECT_EQ(eng::AllocationCount::Total() - before, 0);
  EXPECT_EQ(l.size(), 8u);
  // Items re-added last in the order of the last eight rounds (4992..4999 % 8 = 0..7).
  EXPECT_EQ(Ids(l), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  l.Remove(&items[3]);
  EXPECT_FALSE(l.Contains(&items[3]));
  EXPECT_EQ(Ids(l), (std::vector<int>{0, 1, 2, 4, 5, 6, 7}));
}

}  // namespace
