// Object containers under the catalogue: `TObjectList`, a growable array of object
// references that may own its items, and `TSortedObjectList`, which keeps its items in the
// order of an abstract key comparison and finds positions by binary search.
//
// Streaming. A list writes its items with WriteItems and reads them back with ReadItems;
// each item travels through the registration of its class (tRegisterRec: the class name,
// a reader that makes a new item from its bytes, a writer that makes those bytes). The
// items stream, all integers little-endian:
//
//   4 bytes   N, the number of items (signed, 0 ... 65,520)
//   N times:
//     1 byte    L, the length of the item's class name; 0 for a null item, which has
//               nothing more (plain lists only: a sorted list has no null items)
//     L bytes   the class name as registered
//     4 bytes   B, the number of the item's bytes (signed, 0 ... the bytes left)
//     B bytes   the item's bytes as its class's writer made them; its reader is given
//               exactly these bytes
//
// As a persistent object a list with items has the binary property "ObjectContainer",
// whose data is that items stream; an empty list has no such property. Properties travel
// in a property block (WriteProperties / ReadProperties):
//
//   per property:  1 byte name length (1 ... 255), the name, 4 bytes data length, the data
//   at the end:    1 zero byte
//
// Reading raises EStreamError for a stream that ends early or holds a count or length
// outside its range, and EListError for a class name that is not registered.
//
// Growth runs 0, 4, 8, 16, 32, 48, ... slots, and a list never holds more than 65,534 slots;
// since 65,520 + 16 passes that limit, a list grows to at most 65,520 items. Every index
// and capacity outside its range raises EListError "ListIndexError".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/bufstream.h"

namespace archive {

// The root of the objects the containers hold: a virtual destructor and a class name for
// messages.
class TObject {
 public:
  virtual ~TObject() = default;
  virtual const char* ClassName() const { return "TObject"; }
};

class TPersistent;

// The side of a property transfer that a persistent object sees in DefineProperties: a
// writing filer calls `writeData` when `hasData` is true; a reading filer calls `readData`
// with the property's data when the block holds the property.
class TFiler {
 public:
  virtual ~TFiler() = default;
  virtual void DefineBinaryProperty(const std::string& name,
                                    const std::function<void(TStream&)>& readData,
                                    const std::function<void(TStream&)>& writeData,
                                    bool hasData) = 0;
};

class TPersistent : public TObject {
 public:
  const char* ClassName() const override { return "TPersistent"; }
  // Names the properties that travel beyond the published ones; none by default.
  virtual void DefineProperties(TFiler& filer) { (void)filer; }
};

// Writes the property block of `object` at the stream's position.
void WriteProperties(TPersistent& object, TStream& stream);
// Reads a property block at the stream's position and hands each property that `object`
// defines to it; properties it does not define are passed over.
void ReadProperties(TPersistent& object, TStream& stream);

// The streaming registration of an item class.
struct tRegisterRec {
  std::string ClassName;                                // as TObject::ClassName answers
  std::function<TObject*(TStream& bytes)> Reader;       // a new item from its bytes
  std::function<void(const TObject& item, TStream& bytes)> Writer;
};

// Registers an item class; a later registration of the same name replaces the earlier one.
void RegisterObjectClass(tRegisterRec rec);
void UnregisterObjectClass(const std::string& className);
// The registration of a class name, or nullptr.
const tRegisterRec* FindObjectClass(const std::string& className);

class TObjectList : public TPersistent {
 public:
  static constexpr int32_t kMaxCapacity = 65534;

  TObjectList() = default;
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  ~TObjectList() override;
  const char* ClassName() const override { return "TObjectList"; }

  virtual void Error();  // raises EListError "ListIndexError"
  virtual void Grow();
  virtual void Put(int32_t index, TObject* item);
  virtual void FreeItem(TObject* item);
  virtual int32_t Add(TObject* item);
  virtual void Clear();
  virtual int32_t IndexOf(TObject* item) const;
  virtual void Insert(int32_t index, TObject* item);
  TObject* First() const { return Get(0); }
  TObject* Last() const { return Get(count_ - 1); }
  // Reads an items stream (layout above) at the stream's position and adds its items to
  // the list, behind those it holds. The items are new objects made by the readers; a
  // list that does not own its items leaves them to the caller.
  virtual void ReadItems(TStream& stream);
  // Writes the items stream of the list at the stream's position; EListError for an item
  // whose class is not registered.
  virtual void WriteItems(TStream& stream);
  virtual TObject* Neighbour(TObject* item, bool forward) const;
  // The binary property "ObjectContainer", written only when the list has items.
  void DefineProperties(TFiler& filer) override;

  TObject* Get(int32_t index) const;
  void SetCapacity(int32_t n);
  void SetCount(int32_t n);
  void FreeAll();

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  // Whether the list frees its items (true after creation).
  bool OwnsItems = true;

 protected:
  [[noreturn]] void Raise(const char* message) const;
  // Shifts items [index, count) up by one and stores `item` at `index`; the caller has
  // checked the index and made room.
  void InsertAt(int32_t index, TObject* item);
  // The items as an array of exactly Count() entries, for bulk rebuilding by subclasses.
  std::vector<TObject*>& Items() { return items_; }
  void SetCountRaw(int32_t n) { count_ = n; }
  // One item of the items stream; the caller has written the count.
  void WriteItem(TStream& stream, const TObject* item) const;
  // The number of items of an items stream, checked against the list's limit.
  static int32_t ReadItemCount(TStream& stream);
  // One item of an items stream (nullptr for a null item); the caller owns it.
  static TObject* ReadItem(TStream& stream);

 private:
  std::vector<TObject*> items_;  // size() == capacity_
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

// Duplicate handling of a sorted list.
enum TDuplicateMode : uint8_t {
  dupIgnore = 0,  // an item whose key is present is not inserted (it stays with the caller)
  dupAccept = 1,  // it is inserted in front of the equal items
  dupError = 2,   // EListError "Duplicate Object index"
};

class TSortedObjectList : public TObjectList {
 public:
  explicit TSortedObjectList(TDuplicateMode mode) : DuplicateMode(mode) {}
  const char* ClassName() const override { return "TSortedObjectList"; }

  virtual const TObject* KeyOf(const TObject* item) const { return item; }
  // Negative when key1 sorts before key2.
  virtual int Compare(const TObject* key1, const TObject* key2) const = 0;
  // Binary search; `index` is where the key is, or would be inserted. With dupAccept the
  // index is that of the first of the equal items.
  virtual bool Find(const TObject* key, int32_t& index) const;

  void Put(int32_t index, TObject* item) override;     // raises: a sorted list has no slots
  int32_t Add(TObject* item) override;                 // Insert(0, item); returns 0
  int32_t IndexOf(TObject* item) const override;       // by key; -1 when absent
  void Insert(int32_t index, TObject* item) override;  // the index is ignored
  // Inserts every item read by its key under the list's duplicate rule: with dupIgnore an
  // item whose key is present is freed, with dupError EListError "Duplicate Object index"
  // ends the reading (the item is freed, the items read before it stay in the list). A null
  // item raises EStreamError.
  void ReadItems(TStream& stream) override;
  // Writes the items in key order, each run of equal keys last to first, so that ReadItems
  // gives the same order back; a null item raises EListError.
  void WriteItems(TStream& stream) override;

  // Adds every item of `items`, in that order, with the same result as adding them one by
  // one. The default does exactly that; lists that know their comparison can do better.
  virtual void AddAll(const std::vector<TObject*>& items);

  TDuplicateMode DuplicateMode;
};

}  // namespace archive
