// Object containers: growth, index checks, identity search, and the sorted list's binary
// search with its duplicate modes.
#include "archive/containers.h"

#include <algorithm>
#include <string>

#include "platform/exceptions.h"

namespace archive {

TObjectList::~TObjectList() {
  FreeAll();
}

void TObjectList::Raise(const char* message) const {
  throw platform::EListError(message);
}

void TObjectList::Error() {
  Raise("ListIndexError");
}

void TObjectList::Grow() {
  int32_t delta = capacity_ > 8 ? 16 : (capacity_ > 4 ? 8 : 4);
  SetCapacity(capacity_ + delta);
}

void TObjectList::SetCapacity(int32_t n) {
  if (n < count_ || n > kMaxCapacity) Error();
  items_.resize(static_cast<size_t>(n), nullptr);
  capacity_ = n;
}

void TObjectList::SetCount(int32_t n) {
  if (n < 0 || n > kMaxCapacity) Error();
  if (n > capacity_) SetCapacity(n);
  for (int32_t i = count_; i < n; ++i) items_[i] = nullptr;
  count_ = n;
}

TObject* TObjectList::Get(int32_t index) const {
  if (index < 0 || index >= count_) Raise("ListIndexError");
  return items_[index];
}

void TObjectList::Put(int32_t index, TObject* item) {
  if (index < 0 || index >= count_) Error();
  items_[index] = item;
}

void TObjectList::FreeItem(TObject* item) {
  if (OwnsItems) delete item;
}

int32_t TObjectList::Add(TObject* item) {
  if (count_ == capacity_) Grow();
  items_[count_] = item;
  return count_++;
}

void TObjectList::Clear() {
  count_ = 0;
  SetCapacity(0);
}

void TObjectList::FreeAll() {
  for (int32_t i = 0; i < count_; ++i) FreeItem(items_[i]);
  Clear();
}

int32_t TObjectList::IndexOf(TObject* item) const {
  for (int32_t i = 0; i < count_; ++i)
    if (items_[i] == item) return i;
  return -1;
}

void TObjectList::InsertAt(int32_t index, TObject* item) {
  if (count_ == capacity_) Grow();
  std::copy_backward(items_.begin() + index, items_.begin() + count_, items_.begin() + count_ + 1);
  items_[index] = item;
  ++count_;
}

void TObjectList::Insert(int32_t index, TObject* item) {
  if (index < 0 || index > count_) Error();
  InsertAt(index, item);
}

TObject* TObjectList::Neighbour(TObject* item, bool forward) const {
  if (item == nullptr) return forward ? First() : Last();
  int32_t i = IndexOf(item);
  if (i < 0)
    throw platform::EListError(std::string("tObject ") + item->ClassName() + " not in item list");
  i += forward ? 1 : -1;
  return (i >= 0 && i < count_) ? items_[i] : nullptr;
}

bool TSortedObjectList::Find(const TObject* key, int32_t& index) const {
  int32_t low = 0;
  int32_t high = Count() - 1;
  bool found = false;
  while (low <= high) {
    int32_t mid = (low + high) / 2;
    int c = Compare(KeyOf(Get(mid)), key);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        if (DuplicateMode != dupAccept) low = mid;  // stop at the equal item
      }
    }
  }
  index = low;
  return found;
}

void TSortedObjectList::Put(int32_t, TObject*) {
  Raise("Cannot <Put> an Object in a sorted list!");
}

int32_t TSortedObjectList::Add(TObject* item) {
  Insert(0, item);
  return 0;
}

int32_t TSortedObjectList::IndexOf(TObject* item) const {
  int32_t index = 0;
  return Find(KeyOf(item), index) ? index : -1;
}

void TSortedObjectList::Insert(int32_t, TObject* item) {
  int32_t index = 0;
  if (Find(KeyOf(item), index)) {
    if (DuplicateMode == dupIgnore) return;
    if (DuplicateMode == dupError) Raise("Duplicate Object index");
  }
  InsertAt(index, item);
}

void TSortedObjectList::AddAll(const std::vector<TObject*>& items) {
  for (TObject* item : items) Add(item);
}

}  // namespace archive
