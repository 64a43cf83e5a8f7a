// Object containers under the catalogue: `TObjectList`, a growable array of object
// references that may own its items, and `TSortedObjectList`, which keeps its items in the
// order of an abstract key comparison and finds positions by binary search.
//
// Growth runs 0, 4, 8, 16, 32, 48, ... slots, and a list never holds more than 65,534 slots;
// since 65,520 + 16 passes that limit, a list grows to at most 65,520 items. Every index
// and capacity outside its range raises EListError "ListIndexError".
#pragma once

#include <cstdint>
#include <vector>

namespace archive {

// The root of the objects the containers hold: a virtual destructor and a class name for
// messages.
class TObject {
 public:
  virtual ~TObject() = default;
  virtual const char* ClassName() const { return "TObject"; }
};

class TPersistent : public TObject {
 public:
  const char* ClassName() const override { return "TPersistent"; }
};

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
  virtual TObject* Neighbour(TObject* item, bool forward) const;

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

  // Adds every item of `items`, in that order, with the same result as adding them one by
  // one. The default does exactly that; lists that know their comparison can do better.
  virtual void AddAll(const std::vector<TObject*>& items);

  TDuplicateMode DuplicateMode;
};

}  // namespace archive
