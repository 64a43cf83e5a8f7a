// Object containers: growth steps, the capacity limit, index checks, and the sorted list's
// binary search with its three duplicate modes.
#include "archive/containers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace {

using archive::TObject;
using archive::TObjectList;

// A test object keyed by an int. When given freedCount, its destructor counts each destruction,
// which lets the tests see exactly which items a list freed; ClassName feeds the text of the
// not-in-list error.
struct Item : TObject {
  Item(int k, int* freed = nullptr) : key(k), freedCount(freed) {}
  ~Item() override {
    if (freedCount) ++*freedCount;
  }
  const char* ClassName() const override { return "TItem"; }
  int key;
  int* freedCount;
};

class IntList : public archive::TSortedObjectList {
 public:
  using TSortedObjectList::TSortedObjectList;
  // The sign of the key difference orders the items; the keys used here are small, so the
  // subtraction stays in range.
  int Compare(const TObject* a, const TObject* b) const override {
    return static_cast<const Item*>(a)->key - static_cast<const Item*>(b)->key;
  }
};

// The action must throw EListError with exactly this text; a normal return is recorded as a
// failure.
void ExpectListError(const std::function<void()>& action, const char* text) {
  try {
    action();
    ADD_FAILURE() << "no EListError";
  } catch (const platform::EListError& e) {
    EXPECT_STREQ(e.what(), text);
  }
}

// Capacity grows 0 to 4 to 8 to 16 and then in steps of 16: 17 items give 32, 33 give 48, 49 give
// 64.
TEST(ObjectList, GrowsInStepsOfFourEightAndSixteen) {
  const std::pair<int, int> steps[] = {{1, 4},   {4, 4},   {5, 8},   {8, 8},  {9, 16},
                                       {16, 16}, {17, 32}, {33, 48}, {49, 64}};
  for (auto [count, capacity] : steps) {
    SCOPED_TRACE(count);
    TObjectList list;
    // Null entries are added, so the list must not own them.
    list.OwnsItems = false;
    for (int i = 0; i < count; ++i) list.Add(nullptr);
    EXPECT_EQ(list.Capacity(), capacity);
  }
}

// The 65520th Add grows capacity exactly to that limit, a multiple of 16. The next Add throws and
// leaves Count unchanged.
TEST(ObjectList, HoldsAtMost65520Items) {
  TObjectList list;
  list.OwnsItems = false;
  for (int i = 0; i < 65520; ++i) list.Add(nullptr);
  EXPECT_EQ(list.Capacity(), 65520);
  ExpectListError([&] { list.Add(nullptr); }, "ListIndexError");
  EXPECT_EQ(list.Count(), 65520);
}

TEST(ObjectList, CountAndCapacityLimits) {
  TObjectList list;
  list.OwnsItems = false;
  // SetCount may reach 65534, beyond the Add limit, and fills the new slots with null; 65535, a
  // negative count, or a capacity below Count all throw.
  list.SetCount(65534);
  EXPECT_EQ(list.Count(), 65534);
  EXPECT_EQ(list.Get(65533), nullptr);
  ExpectListError([&] { list.SetCount(65535); }, "ListIndexError");
  ExpectListError([&] { list.SetCapacity(10); }, "ListIndexError");  // below Count
  list.SetCount(0);
  ExpectListError([&] { list.SetCount(-1); }, "ListIndexError");
}

TEST(ObjectList, IndexChecks) {
  TObjectList empty;
  ExpectListError([&] { empty.Get(0); }, "ListIndexError");
  ExpectListError([&] { empty.First(); }, "ListIndexError");
  ExpectListError([&] { empty.Last(); }, "ListIndexError");
  // On an empty list, Insert at index 1 and Put at index 0 both throw.
  ExpectListError([&] { empty.Insert(1, nullptr); }, "ListIndexError");
  ExpectListError([&] { empty.Put(0, nullptr); }, "ListIndexError");
}

TEST(ObjectList, InsertNeighbourAndOwnership) {
  int freed = 0;
  {
    TObjectList list;
    auto* a = new Item(1, &freed);
    auto* b = new Item(2, &freed);
    auto* c = new Item(3, &freed);
    list.Add(a);
    list.Add(c);
    list.Insert(1, b);
    EXPECT_EQ(list.Get(1), b);
    EXPECT_EQ(list.IndexOf(c), 2);
    // A null start gives the first item going forward and the last going backward; stepping back
    // from the first item gives null.
    EXPECT_EQ(list.Neighbour(nullptr, true), a);
    EXPECT_EQ(list.Neighbour(nullptr, false), c);
    EXPECT_EQ(list.Neighbour(b, true), c);
    EXPECT_EQ(list.Neighbour(a, false), nullptr);
    Item stranger(9);
    ExpectListError([&] { list.Neighbour(&stranger, true); }, "tObject TItem not in item list");
    auto* replaced = list.Get(0);
    list.Put(0, new Item(4, &freed));  // Put does not free what it replaces
    EXPECT_EQ(freed, 0);
    delete replaced;
    EXPECT_EQ(freed, 1);
  }
  // Four destructions: the replaced a deleted by hand, plus b, c and the item put in, all freed by
  // the list, which owns its items by default.
  EXPECT_EQ(freed, 4);  // destruction frees the owned items
}

TEST(ObjectList, ClearForgetsWithoutFreeing) {
  int freed = 0;
  Item a(1, &freed);
  TObjectList list;
  list.Add(&a);
  // Clear resets count and capacity to zero but frees nothing, even though the list owns its items
  // by default.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_EQ(freed, 0);
}

TEST(SortedObjectList, DuplicateModes) {
  int freed = 0;
  {
    // dupAccept keeps equal keys and places a later equal item before the earlier one, so adding
    // a(5), b(5), c(1) gives c, b, a.
    IntList accept(archive::dupAccept);
    accept.OwnsItems = false;
    Item a(5), b(5), c(1);
    accept.Add(&a);
    accept.Add(&b);
    accept.Add(&c);
    ASSERT_EQ(accept.Count(), 3);
    EXPECT_EQ(accept.Get(0), &c);
    EXPECT_EQ(accept.Get(1), &b);  // the later equal item goes first
    EXPECT_EQ(accept.Get(2), &a);
  }
  {
    IntList ignore(archive::dupIgnore);
    auto* a = new Item(5, &freed);
    auto b = std::make_unique<Item>(5, &freed);
    ignore.Add(a);
    // dupIgnore rejects the equal item with a result of 0. The list keeps a and frees only a,
    // while the unique_ptr frees b, which makes two destructions.
    EXPECT_EQ(ignore.Add(b.get()), 0);
    EXPECT_EQ(ignore.Count(), 1);
    EXPECT_EQ(ignore.Get(0), a);  // b stays with its owner
  }
  EXPECT_EQ(freed, 2);
  IntList error(archive::dupError);
  error.Add(new Item(5));
  Item dup(5);
  ExpectListError([&] { error.Add(&dup); }, "Duplicate Object index");
  // A sorted list refuses Put in every case, since a replacement could break its order.
  ExpectListError([&] { error.Put(0, &dup); }, "Cannot <Put> an Object in a sorted list!");
}

TEST(SortedObjectList, FindReportsPositionAndFirstOfEquals) {
  IntList list(archive::dupAccept);
  list.OwnsItems = false;
  // The vector is never resized after this, so the item addresses held by the list stay valid.
  std::vector<Item> items = {Item(1), Item(3), Item(3), Item(3), Item(7)};
  for (Item& i : items) list.Add(&i);
  struct Case {
    int key;
    bool found;
    int index;
  };
  // A found key reports the first of its equals (3 gives 1); a missing key reports its insertion
  // position: 0 gives 0, 2 gives 1, 5 gives 4, and 9 gives 5, which is past the end.
  const Case cases[] = {{0, false, 0}, {1, true, 0}, {2, false, 1}, {3, true, 1},
                        {5, false, 4}, {7, true, 4}, {9, false, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Item key(c.key);
    int32_t index = -1;
    EXPECT_EQ(list.Find(&key, index), c.found);
    EXPECT_EQ(index, c.index);
  }
  Item absent(4);
  EXPECT_EQ(list.IndexOf(&absent), -1);
}

}  // namespace
