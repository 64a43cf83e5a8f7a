// Streaming of the object containers: the items stream of plain and sorted lists through
// the registry of item classes, the "ObjectContainer" property, and damaged or cut streams.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/bufstream.h"
#include "archive/containers.h"
#include "platform/exceptions.h"

namespace {

using archive::TMemoryStream;
using archive::TObject;
using archive::TObjectList;
using archive::TStream;

// Reads four bytes, low byte first; 04 00 00 00 gives 4 and FF FF FF FF gives -1. The top byte is
// shifted as uint32_t so that a byte of 0x80 or more is not shifted into the sign bit of an int. A
// short read throws EStreamError.
int32_t ReadInt(TStream& stream) {
  uint8_t b[4];
  if (stream.Read(b, 4) != 4) throw platform::EStreamError("short item");
  return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// The inverse of ReadInt: -2 is written as FE FF FF FF.
void WriteInt(TStream& stream, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  stream.Write(b, 4);
}

// Two item classes: a key alone, and a key with a text (which also tells equal keys apart).
struct KeyItem : TObject {
  explicit KeyItem(int k) : key(k) {}
  // This name must equal the name registered in SetUp, since the registry finds the reader and
  // writer by it.
  const char* ClassName() const override { return "TKeyItem"; }
  int key;
};

// Derives from KeyItem so that KeyList::Compare can cast every item to KeyItem.
struct NamedItem : KeyItem {
  NamedItem(int k, std::string n) : KeyItem(k), name(std::move(n)) {}
  const char* ClassName() const override { return "TNamedItem"; }
  std::string name;
};

// An item class that is never registered.
struct Stranger : TObject {
  // No registration carries this name, so writing it must be refused.
  const char* ClassName() const override { return "TStranger"; }
};

class KeyList : public archive::TSortedObjectList {
 public:
  using TSortedObjectList::TSortedObjectList;
  // The difference of the keys: negative, zero or positive. Zero makes two items duplicates under
  // the list's TDuplicateMode. For example, 5 against 1 gives 4.
  int Compare(const TObject* a, const TObject* b) const override {
    return static_cast<const KeyItem*>(a)->key - static_cast<const KeyItem*>(b)->key;
  }
};

class Streaming : public ::testing::Test {
 protected:
  // Both classes are registered by name, with a reader and a writer. TearDown unregisters them, so
  // each test starts from the same registry, and one test unregisters a class itself.
  void SetUp() override {
    archive::RegisterObjectClass(
        {"TKeyItem", [](TStream& s) -> TObject* { return new KeyItem(ReadInt(s)); },
         [](const TObject& item, TStream& s) {
           WriteInt(s, static_cast<const KeyItem&>(item).key);
         }});
    archive::RegisterObjectClass(
        {"TNamedItem",
         [](TStream& s) -> TObject* {
           int key = ReadInt(s);
           // The name has no length of its own; it is everything from after the key to the
           // stream's end, so the writer below writes none either.
           std::string name(static_cast<size_t>(s.Size() - s.Position()), '\0');
           s.Read(name.data(), static_cast<int32_t>(name.size()));
           return new NamedItem(key, name);
         },
         [](const TObject& item, TStream& s) {
           const auto& named = static_cast<const NamedItem&>(item);
           WriteInt(s, named.key);
           s.Write(named.name.data(), static_cast<int32_t>(named.name.size()));
         }});
  }
  void TearDown() override {
    archive::UnregisterObjectClass("TKeyItem");
    archive::UnregisterObjectClass("TNamedItem");
  }

  // "key" for a KeyItem, "key:name" for a NamedItem, "-" for a null item.
  static std::vector<std::string> Describe(const TObjectList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TObject* item = list.Get(i);
      if (item == nullptr) {
        out.push_back("-");
      } else if (auto* named = dynamic_cast<const NamedItem*>(item)) {
        out.push_back(std::to_string(named->key) + ":" + named->name);
      } else {
        out.push_back(std::to_string(static_cast<const KeyItem*>(item)->key));
      }
    }
    return out;
  }

  // The items stream of a plain list holding 5:a, 1, 1:b, 3 in that order.
  static std::string UnsortedStream() {
    // Insertion order is kept here. Key 1 appears twice, as a KeyItem and as a NamedItem, and 5:a
    // comes first, so sorted readers must reorder and meet a duplicate.
    TObjectList list;
    list.Add(new NamedItem(5, "a"));
    list.Add(new KeyItem(1));
    list.Add(new NamedItem(1, "b"));
    list.Add(new KeyItem(3));
    TMemoryStream out;
    list.WriteItems(out);
    return out.Bytes();
  }
};

TEST_F(Streaming, PlainListRoundTripKeepsClassesOrderAndNullItems) {
  TObjectList source;
  source.Add(new KeyItem(7));
  source.Add(new NamedItem(-2, "two words"));
  source.Add(nullptr);
  source.Add(new KeyItem(7));
  TMemoryStream stream;
  source.WriteItems(stream);

  // Count, then the first item: name "TKeyItem", 4 bytes, key 7.
  const std::string& bytes = stream.Bytes();
  // The minimum length is 4 (count) + 1 (name length) + 8 ("TKeyItem") + 4 (item length) + 4 (key)
  // = 21 bytes.
  ASSERT_GE(bytes.size(), 4u + 1 + 8 + 4 + 4);
  // The count is 4 because the null item is counted too.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\0\0\0", 4));
  EXPECT_EQ(bytes.substr(4, 9), "\x08TKeyItem");
  EXPECT_EQ(bytes.substr(13, 8), std::string("\x04\0\0\0\x07\0\0\0", 8));

  TObjectList copy;
  copy.Add(new KeyItem(99));  // reading adds behind the items the list holds
  stream.SetPosition(0);
  copy.ReadItems(stream);
  // Reading consumes exactly the bytes that were written.
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(Describe(copy), (std::vector<std::string>{"99", "7", "-2:two words", "-", "7"}));
  EXPECT_STREQ(copy.Get(2)->ClassName(), "TNamedItem");
}

TEST_F(Streaming, SortedListReadsByKeyUnderItsDuplicateRule) {
  struct Case {
    archive::TDuplicateMode mode;
    std::vector<std::string> items;
    const char* error;  // EListError text, or nullptr
  };
  // With the stream 5:a, 1, 1:b, 3: dupIgnore drops 1:b as equal to 1; dupAccept puts 1:b before
  // 1; dupError throws at 1:b, after 5:a and 1 are already in the list.
  const Case cases[] = {
      {archive::dupIgnore, {"1", "3", "5:a"}, nullptr},
      // A later equal key goes in front of the equal items.
      {archive::dupAccept, {"1:b", "1", "3", "5:a"}, nullptr},
      // The reading stops at the duplicate; the items before it stay.
      {archive::dupError, {"1", "5:a"}, "Duplicate Object index"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    KeyList list(c.mode);
    // Each case gets a fresh stream, since reading moves the position to the end.
    TMemoryStream stream(UnsortedStream());
    if (c.error != nullptr) {
      try {
        list.ReadItems(stream);
        ADD_FAILURE() << "no EListError";
      } catch (const platform::EListError& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
    } else {
      list.ReadItems(stream);
    }
    // This is checked after an error too, so the items kept by a failed read are fixed by the
    // test.
    EXPECT_EQ(Describe(list), c.items);
  }
}

TEST_F(Streaming, SortedListRoundTripInKeyOrder) {
  for (archive::TDuplicateMode mode : {archive::dupIgnore, archive::dupAccept}) {
    SCOPED_TRACE(static_cast<int>(mode));
    KeyList source(mode);
    TMemoryStream first(UnsortedStream());
    source.ReadItems(first);
    TMemoryStream stream;
    source.WriteItems(stream);

    KeyList copy(mode);
    stream.SetPosition(0);
    copy.ReadItems(stream);
    EXPECT_EQ(Describe(copy), Describe(source));

    // The items are written in key order, each run of equal keys last to first, since
    // reading puts a later equal item in front of the earlier ones.
    TObjectList plain;
    stream.SetPosition(0);
    plain.ReadItems(stream);
    // For dupAccept the source holds 1:b, 1, 3, 5:a, and the stream holds 1, 1:b, 3, 5:a. Reading
    // that stream into a sorted list puts 1:b in front again, so the copy equals the source.
    EXPECT_EQ(Describe(plain), mode == archive::dupAccept
                                   ? (std::vector<std::string>{"1", "1:b", "3", "5:a"})
                                   : (std::vector<std::string>{"1", "3", "5:a"}));
  }
}

TEST_F(Streaming, SortedListRefusesNullItems) {
  KeyList list(archive::dupAccept);
  list.OwnsItems = false;
  list.SetCount(1);  // a null slot
  TMemoryStream out;
  // A null slot in a sorted list is refused on writing with EListError. Reading a null item into a
  // sorted list below fails with EStreamError instead, and adds nothing.
  EXPECT_THROW(list.WriteItems(out), platform::EListError);

  TObjectList plain;
  plain.Add(nullptr);
  TMemoryStream stream;
  plain.WriteItems(stream);
  stream.SetPosition(0);
  KeyList sorted(archive::dupAccept);
  EXPECT_THROW(sorted.ReadItems(stream), platform::EStreamError);
  EXPECT_EQ(sorted.Count(), 0);
}

TEST_F(Streaming, ObjectContainerPropertyOnlyWithItems) {
  TObjectList empty;
  TMemoryStream none;
  archive::WriteProperties(empty, none);
  EXPECT_EQ(none.Bytes(), std::string(1, '\0'));  // the end mark alone

  TObjectList list;
  list.Add(new KeyItem(4));
  list.Add(new NamedItem(2, "x"));
  TMemoryStream items;
  list.WriteItems(items);
  TMemoryStream block;
  archive::WriteProperties(list, block);
  // The block has the name length 15, the name, the items' length as four bytes low first (only
  // the low byte is set, which holds while the items stay under 256 bytes), the items, and the end
  // mark 0.
  EXPECT_EQ(block.Bytes(), "\x0fObjectContainer" +
                               std::string(1, static_cast<char>(items.Bytes().size())) +
                               std::string(3, '\0') + items.Bytes() + std::string(1, '\0'));

  TObjectList copy;
  block.SetPosition(0);
  archive::ReadProperties(copy, block);
  EXPECT_EQ(Describe(copy), (std::vector<std::string>{"4", "2:x"}));

  // A block without the property leaves the list as it is; other properties are passed
  // over.
  TObjectList untouched;
  // Length byte 5, "Other", length 2, "zz", end mark: 1 + 5 + 4 + 2 + 1 = 13 bytes, all of which
  // are consumed.
  TMemoryStream other(std::string("\x05Other\x02\0\0\0zz\0", 13));
  archive::ReadProperties(untouched, other);
  EXPECT_EQ(untouched.Count(), 0);
  EXPECT_EQ(other.Position(), 13);
}

TEST_F(Streaming, UnregisteredClassesAreRefused) {
  TObjectList list;
  list.Add(new Stranger);
  TMemoryStream out;
  try {
    list.WriteItems(out);
    ADD_FAILURE() << "no EListError";
  } catch (const platform::EListError& e) {
    // Writing fails on the first item, whose class is not registered.
    EXPECT_STREQ(e.what(), "Class TStranger is not registered for streaming");
  }

  std::string bytes = UnsortedStream();
  // The second item of the stream is KeyItem(1), so both kinds of list stop there and keep only
  // 5:a.
  archive::UnregisterObjectClass("TKeyItem");  // the second item's class
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted);
    std::unique_ptr<TObjectList> reader;
    if (sorted) {
      reader = std::make_unique<KeyList>(archive::dupAccept);
    } else {
      reader = std::make_unique<TObjectList>();
    }
    TMemoryStream in(bytes);
    try {
      reader->ReadItems(in);
      ADD_FAILURE() << "no EListError";
    } catch (const platform::EListError& e) {
      EXPECT_STREQ(e.what(), "Class TKeyItem is not registered for streaming");
    }
    EXPECT_EQ(Describe(*reader), (std::vector<std::string>{"5:a"}));
  }
}

TEST_F(Streaming, CutStreamsRaiseTheStreamError) {
  const std::string bytes = UnsortedStream();
  // Every proper prefix, length 0 included, must throw for both kinds of list. A count under 4
  // shows that no cut stream yields all the items.
  for (size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    for (bool sorted : {false, true}) {
      std::unique_ptr<TObjectList> list;
      if (sorted) {
        list = std::make_unique<KeyList>(archive::dupAccept);
      } else {
        list = std::make_unique<TObjectList>();
      }
      TMemoryStream in(bytes.substr(0, length));
      EXPECT_THROW(list->ReadItems(in), platform::EStreamError);
      EXPECT_LT(list->Count(), 4);
    }
  }
}

TEST_F(Streaming, DamagedFieldsRaiseTheStreamError) {
  const std::string bytes = UnsortedStream();
  // The first item: count (0..3), name length 10 (4), "TNamedItem" (5..14), length (15..18).
  struct Case {
    const char* what;
    size_t at;
    std::string value;
  };
  const Case cases[] = {
      {"negative count", 0, std::string("\xff\xff\xff\xff", 4)},
      {"count beyond the list limit", 0, std::string("\xf1\xff\0\0", 4)},
      {"count beyond the items", 0, std::string("\x05\0\0\0", 4)},
      {"negative item length", 15, std::string("\xff\xff\xff\xff", 4)},
      {"item length beyond the end", 15, std::string("\0\0\0\x40", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = bytes;
    // Each case overwrites one four-byte field in place and keeps the stream's length, so only
    // that field's value differs from a stream that reads cleanly.
    damaged.replace(c.at, c.value.size(), c.value);
    TObjectList list;
    TMemoryStream in(damaged);
    EXPECT_THROW(list.ReadItems(in), platform::EStreamError);
  }
}

}  // namespace
