// The enabled-instances list: enable order survives removals, a re-enabled item goes last, and
// removing what is not listed is harmless.
#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
