// handle_list_test.cpp -- the list of live objects: a removed or foreign handle is refused.
#include "platform/neutral/handle_list.h"

#include <gtest/gtest.h>

namespace {

struct TItem {
  int Id = 0;
  TItem* Next = nullptr;
};

TEST(HandleList, RefusesWhatWasRemovedOrNeverAdded) {
  TItem a{1}, b{2}, c{3}, stranger{4};
  platform::THandleList<TItem> list;
  for (TItem* item : {&a, &b, &c}) list.Add(item);

  EXPECT_TRUE(list.Remove(&b));   // from the middle
  EXPECT_FALSE(list.Remove(&b));  // not twice
  EXPECT_TRUE(list.Remove(&c));   // the head
  EXPECT_EQ(list.Find(&a), &a);
  EXPECT_EQ(list.Find(&b), nullptr);
  EXPECT_EQ(list.Find(&c), nullptr);
  EXPECT_EQ(list.Find(&stranger), nullptr);
  EXPECT_EQ(list.FindIf([](const TItem& AItem) { return AItem.Id == 3; }), nullptr);

  int visited = 0;
  list.ForEach([&](TItem& AItem) { visited += AItem.Id; });
  EXPECT_EQ(visited, 1);
  EXPECT_TRUE(list.Remove(&a));
  EXPECT_TRUE(list.Empty());
}

}  // namespace
