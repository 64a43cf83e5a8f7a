// Object containers: growth, index checks, identity search, and the sorted list's binary
// search with its duplicate modes.
#include "archive/containers.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "platform/exceptions.h"

namespace archive {

namespace {

// The largest item count an items stream may declare. Growth from 65,520 slots adds 16 and passes
// kMaxCapacity (65,534), so no list can hold more items than this anyway.
constexpr int32_t kMaxItems = 65520;

// A function-local static, so the map is built on first use, whatever order other files' static
// registrations run in. It is keyed by class name, so one name has one record.
std::map<std::string, tRegisterRec>& Registry() {
  static std::map<std::string, tRegisterRec> registry;
  return registry;
}

[[noreturn]] void StreamEndsEarly() {
  throw platform::EStreamError("Object stream ends early");
}

// A count of zero or less reads nothing. Any short read means the stream ended early and raises
// EStreamError, so callers never get partial data.
void ReadExact(TStream& stream, void* buffer, int32_t count) {
  if (count > 0 && stream.Read(buffer, count) != count) StreamEndsEarly();
}

uint8_t ReadU8(TStream& stream) {
  uint8_t b = 0;
  ReadExact(stream, &b, 1);
  return b;
}

// Little-endian: the bytes 10 01 00 00 (hex) give 0x0110 = 272, and FF FF FF FF gives -1.
int32_t ReadI32(TStream& stream) {
  uint8_t b[4];
  ReadExact(stream, b, 4);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 |
                              static_cast<uint32_t>(b[3]) << 24);
}

// Same rule as ReadExact, for writing: a short write raises EStreamError.
void WriteExact(TStream& stream, const void* buffer, int32_t count) {
  if (count > 0 && stream.Write(buffer, count) != count)
    throw platform::EStreamError("Object stream write error");
}

void WriteU8(TStream& stream, uint8_t value) {
  WriteExact(stream, &value, 1);
}

void WriteI32(TStream& stream, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  WriteExact(stream, b, 4);
}

// A counted name of 1 ... 255 bytes.
void WriteName(TStream& stream, const std::string& name) {
  // The length goes in one byte, and a zero byte marks the end of a property block or a null item,
  // so only 1 ... 255 bytes can be told apart.
  if (name.empty() || name.size() > 255)
    throw platform::EStreamError("Name of " + std::to_string(name.size()) +
                                 " bytes cannot be streamed");
  WriteU8(stream, static_cast<uint8_t>(name.size()));
  WriteExact(stream, name.data(), static_cast<int32_t>(name.size()));
}

std::string ReadBytes(TStream& stream, int32_t count) {
  std::string bytes(static_cast<size_t>(count), '\0');
  ReadExact(stream, bytes.data(), count);
  return bytes;
}

// A data length, checked against the bytes that are left in the stream.
int32_t ReadLength(TStream& stream) {
  int32_t length = ReadI32(stream);
  // Size minus position is the bytes left, so a length beyond them raises before ReadBytes makes a
  // string of that size. Example: with size 100 and position 60, a length of 50 raises and 40
  // passes.
  if (length < 0 || length > stream.Size() - stream.Position())
    throw platform::EStreamError("Object stream holds a length of " + std::to_string(length) +
                                 " bytes beyond its end");
  return length;
}

// Collects the defined properties into a property block.
class PropertyWriter : public TFiler {
 public:
  explicit PropertyWriter(TStream& stream) : stream_(stream) {}
  // The data goes into a memory stream first because its byte count must come before it in the
  // block. A property without data or without a writer leaves no entry, so on reading its readData
  // is never called.
  void DefineBinaryProperty(const std::string& name, const std::function<void(TStream&)>&,
                            const std::function<void(TStream&)>& writeData,
                            bool hasData) override {
    if (!hasData || !writeData) return;
    TMemoryStream data;
    writeData(data);
    WriteName(stream_, name);
    WriteI32(stream_, static_cast<int32_t>(data.Bytes().size()));
    WriteExact(stream_, data.Bytes().data(), static_cast<int32_t>(data.Bytes().size()));
  }

 private:
  TStream& stream_;
};

// Hands the properties of a block read beforehand to those who define them.
class PropertyReader : public TFiler {
 public:
  explicit PropertyReader(std::map<std::string, std::string> block) : block_(std::move(block)) {}
  void DefineBinaryProperty(const std::string& name,
                            const std::function<void(TStream&)>& readData,
                            const std::function<void(TStream&)>&, bool) override {
    auto it = block_.find(name);
    if (it == block_.end() || !readData) return;
    // Each reader gets a memory stream holding only its property's bytes, so it cannot read into
    // the next property.
    TMemoryStream data(it->second);
    readData(data);
  }

 private:
  std::map<std::string, std::string> block_;
};

}  // namespace

void WriteProperties(TPersistent& object, TStream& stream) {
  PropertyWriter writer(stream);
  object.DefineProperties(writer);
  // The zero name length that ends the block; ReadProperties stops at it.
  WriteU8(stream, 0);
}

// The whole block is read into a name-to-data map before the object is asked, so the stream ends
// up past the block whichever properties the object defines. A name that appears twice keeps its
// later data.
void ReadProperties(TPersistent& object, TStream& stream) {
  std::map<std::string, std::string> block;
  for (;;) {
    uint8_t nameLength = ReadU8(stream);
    if (nameLength == 0) break;
    std::string name = ReadBytes(stream, nameLength);
    // The argument is evaluated before the call, so the 4-byte length is read before its data.
    block[name] = ReadBytes(stream, ReadLength(stream));
  }
  PropertyReader reader(std::move(block));
  object.DefineProperties(reader);
}

void RegisterObjectClass(tRegisterRec rec) {
  // The name is copied before the move, because the key must not be taken from `rec` after it has
  // moved into the map.
  std::string name = rec.ClassName;
  Registry()[name] = std::move(rec);
}

void UnregisterObjectClass(const std::string& className) {
  Registry().erase(className);
}

const tRegisterRec* FindObjectClass(const std::string& className) {
  auto it = Registry().find(className);
  // The pointer is to the map's node: it stays valid until the name is unregistered, and a later
  // registration of the same name changes the record it points at.
  return it == Registry().end() ? nullptr : &it->second;
}

TObjectList::~TObjectList() {
  // FreeAll frees the items only when OwnsItems is true (through FreeItem), then releases the
  // slots.
  FreeAll();
}

void TObjectList::Raise(const char* message) const {
  throw platform::EListError(message);
}

void TObjectList::Error() {
  Raise("ListIndexError");
}

// Steps of 4 up to 4 slots, 8 at 8 slots, then 16: 0 → 4 → 8 → 16 → 32 → 48. At 65,520 slots the
// next step asks for 65,536, and SetCapacity raises.
void TObjectList::Grow() {
  int32_t delta = capacity_ > 8 ? 16 : (capacity_ > 4 ? 8 : 4);
  SetCapacity(capacity_ + delta);
}

void TObjectList::SetCapacity(int32_t n) {
  if (n < count_ || n > kMaxCapacity) Error();
  // items_ always has exactly capacity_ entries. New slots start as null, and a capacity below
  // count_ was rejected above.
  items_.resize(static_cast<size_t>(n), nullptr);
  capacity_ = n;
}

void TObjectList::SetCount(int32_t n) {
  if (n < 0 || n > kMaxCapacity) Error();
  if (n > capacity_) SetCapacity(n);
  // Slots between the old count and n may still hold pointers left by an earlier shrink, so they
  // are nulled.
  for (int32_t i = count_; i < n; ++i) items_[i] = nullptr;
  count_ = n;
}

TObject* TObjectList::Get(int32_t index) const {
  // Raise is used instead of the virtual Error, which is not const. First and Last go through
  // here, so both raise on an empty list.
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

// Returns the new item's index, which is the count before the increment. A full list of 65,520
// items raises in Grow before anything changes.
int32_t TObjectList::Add(TObject* item) {
  if (count_ == capacity_) Grow();
  items_[count_] = item;
  return count_++;
}

void TObjectList::Clear() {
  // The count goes to 0 first because SetCapacity rejects a capacity below the count. The items
  // are not freed here; FreeAll frees them before calling this.
  count_ = 0;
  SetCapacity(0);
}

void TObjectList::FreeAll() {
  for (int32_t i = 0; i < count_; ++i) FreeItem(items_[i]);
  Clear();
}

// Compares pointers, not keys, and returns the first of repeated entries.
int32_t TObjectList::IndexOf(TObject* item) const {
  for (int32_t i = 0; i < count_; ++i)
    if (items_[i] == item) return i;
  return -1;
}

void TObjectList::InsertAt(int32_t index, TObject* item) {
  if (count_ == capacity_) Grow();
  // copy_backward because the ranges overlap. With count 3 and index 1, entry 2 moves to 3 and
  // then entry 1 to 2, so none is overwritten before it moves. Grow above has made room for the
  // extra slot.
  std::copy_backward(items_.begin() + index, items_.begin() + count_, items_.begin() + count_ + 1);
  items_[index] = item;
  ++count_;
}

void TObjectList::Insert(int32_t index, TObject* item) {
  // An index equal to the count appends.
  if (index < 0 || index > count_) Error();
  InsertAt(index, item);
}

TObject* TObjectList::Neighbour(TObject* item, bool forward) const {
  // A null item starts from an end: the first item going forward, the last going back. On an empty
  // list Get raises.
  if (item == nullptr) return forward ? First() : Last();
  // This is the virtual IndexOf, so a sorted list finds the item by its key and may start from
  // another item with the same key.
  int32_t i = IndexOf(item);
  if (i < 0)
    throw platform::EListError(std::string("tObject ") + item->ClassName() + " not in item list");
  i += forward ? 1 : -1;
  // Stepping past either end gives nullptr, not an error.
  return (i >= 0 && i < count_) ? items_[i] : nullptr;
}

// The last argument is hasData, so an empty list writes no property, and reading a block without
// it leaves the list as it is. Both lambdas call the virtual ReadItems and WriteItems, so a sorted
// list streams its own way.
void TObjectList::DefineProperties(TFiler& filer) {
  filer.DefineBinaryProperty(
      "ObjectContainer", [this](TStream& stream) { ReadItems(stream); },
      [this](TStream& stream) { WriteItems(stream); }, count_ > 0);
}

void TObjectList::WriteItem(TStream& stream, const TObject* item) const {
  // A null item is a zero name length with nothing after it.
  if (item == nullptr) {
    WriteU8(stream, 0);
    return;
  }
  const tRegisterRec* rec = FindObjectClass(item->ClassName());
  if (rec == nullptr || !rec->Writer)
    throw platform::EListError(std::string("Class ") + item->ClassName() +
                               " is not registered for streaming");
  // The record is looked up by the item's run-time class name. Its bytes are made in a memory
  // stream first, so that their count can be written before them.
  TMemoryStream bytes;
  rec->Writer(*item, bytes);
  WriteName(stream, rec->ClassName);
  WriteI32(stream, static_cast<int32_t>(bytes.Bytes().size()));
  WriteExact(stream, bytes.Bytes().data(), static_cast<int32_t>(bytes.Bytes().size()));
}

int32_t TObjectList::ReadItemCount(TStream& stream) {
  // Checked before any item is read, so a damaged count fails at once.
  int32_t n = ReadI32(stream);
  if (n < 0 || n > kMaxItems)
    throw platform::EStreamError("Object stream holds an item count of " + std::to_string(n));
  return n;
}

TObject* TObjectList::ReadItem(TStream& stream) {
  uint8_t nameLength = ReadU8(stream);
  if (nameLength == 0) return nullptr;
  std::string name = ReadBytes(stream, nameLength);
  const tRegisterRec* rec = FindObjectClass(name);
  if (rec == nullptr || !rec->Reader)
    throw platform::EListError("Class " + name + " is not registered for streaming");
  // The reader gets a memory stream holding exactly the item's bytes, so it cannot read into the
  // next item.
  TMemoryStream bytes(ReadBytes(stream, ReadLength(stream)));
  TObject* item = rec->Reader(bytes);
  if (item == nullptr) throw platform::EStreamError("Object of class " + name + " cannot be read");
  return item;
}

void TObjectList::WriteItems(TStream& stream) {
  WriteI32(stream, count_);
  for (int32_t i = 0; i < count_; ++i) WriteItem(stream, items_[i]);
}

void TObjectList::ReadItems(TStream& stream) {
  int32_t n = ReadItemCount(stream);
  for (int32_t i = 0; i < n; ++i) {
    // The unique_ptr frees the new item if Add raises. Once Add succeeds, release hands the item
    // to the list, or to the caller when the list does not own its items. Null items go in as null
    // entries.
    std::unique_ptr<TObject> item(ReadItem(stream));
    Add(item.get());
    item.release();
  }
}

// A binary search for the lower bound of `key`. With keys 1 3 3 3 5 and key 3, mid 2 is equal and
// high becomes 1. With dupAccept the search goes on to the left and ends with index 1, the first
// 3. Otherwise low becomes 2, the loop ends and the index is 2. For key 4, mids 2, 3 and 4 leave
// the index at 4, not found.
bool TSortedObjectList::Find(const TObject* key, int32_t& index) const {
  int32_t low = 0;
  int32_t high = Count() - 1;
  bool found = false;
  while (low <= high) {
    // The count is at most 65,534, so low + high cannot overflow.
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

// The result is always 0, not the item's position; IndexOf gives that.
int32_t TSortedObjectList::Add(TObject* item) {
  Insert(0, item);
  return 0;
}

int32_t TSortedObjectList::IndexOf(TObject* item) const {
  int32_t index = 0;
  // Finds an item with the same key, which need not be `item` itself.
  return Find(KeyOf(item), index) ? index : -1;
}

void TSortedObjectList::Insert(int32_t, TObject* item) {
  int32_t index = 0;
  // With dupAccept, Find's index is the first equal item, so the new item goes in front of the
  // equal ones. With dupIgnore the item is not inserted and stays with the caller.
  if (Find(KeyOf(item), index)) {
    if (DuplicateMode == dupIgnore) return;
    if (DuplicateMode == dupError) Raise("Duplicate Object index");
  }
  InsertAt(index, item);
}

void TSortedObjectList::WriteItems(TStream& stream) {
  // Every item is checked before anything is written, so a null item raises before any of the
  // items stream reaches the stream.
  for (int32_t i = 0; i < Count(); ++i)
    if (Get(i) == nullptr) Raise("A sorted list cannot stream a null item");
  WriteI32(stream, Count());
  // Each run of equal keys goes last to first: reading puts a later equal item in front of
  // the earlier ones, so the list reads back as it is.
  for (int32_t start = 0; start < Count();) {
    int32_t end = start + 1;
    while (end < Count() && Compare(KeyOf(Get(start)), KeyOf(Get(end))) == 0) ++end;
    // Example: equal items A B C are written as C B A. Reading inserts C, then B in front of C,
    // then A in front of B, which gives A B C again.
    for (int32_t i = end - 1; i >= start; --i) WriteItem(stream, Get(i));
    start = end;
  }
}

void TSortedObjectList::ReadItems(TStream& stream) {
  int32_t n = ReadItemCount(stream);
  for (int32_t i = 0; i < n; ++i) {
    std::unique_ptr<TObject> item(ReadItem(stream));
    if (!item) throw platform::EStreamError("Object stream holds a null item for a sorted list");
    // An unchanged count means dupIgnore turned the item away, so the unique_ptr frees it.
    int32_t before = Count();
    Insert(0, item.get());  // raises for a duplicate in dupError; `item` frees it then
    if (Count() != before) item.release();
  }
}

void TSortedObjectList::AddAll(const std::vector<TObject*>& items) {
  // Each item goes through the virtual Add, so a subclass's Insert rules apply to it.
  for (TObject* item : items) Add(item);
}

}  // namespace archive
