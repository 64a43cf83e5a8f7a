// Buffered streams: the read, write, seek, put-back and flush rules of TS_BufferStream
// over an in-memory base stream that counts what reaches it, and the file-backed
// TLFNFileStream.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/bufstream.h"
#include "archive/filelib.h"
#include "platform/exceptions.h"
#include "support.h"

namespace {

using archive::TS_BufferStream;

// A base stream over a string; `writeLimit` makes it accept only that many bytes in all
// (a full disk).
class MemoryStream : public archive::TStream {
 public:
  explicit MemoryStream(std::string data = {}) : data_(std::move(data)) {}
  int32_t Read(void* buffer, int32_t count) override {
    ++reads;
    int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, (int64_t)data_.size() - pos_));
    if (n > 0) std::memcpy(buffer, data_.data() + pos_, (size_t)n);
    pos_ += n;
    return (int32_t)n;
  }
  int32_t Write(const void* buffer, int32_t count) override {
    ++writes;
    int64_t n = std::min<int64_t>(count, writeLimit - written);
    if (n <= 0) return 0;
    if ((size_t)(pos_ + n) > data_.size()) data_.resize((size_t)(pos_ + n));
    std::memcpy(data_.data() + pos_, buffer, (size_t)n);
    pos_ += n;
    written += n;
    return (int32_t)n;
  }
  int64_t Seek(int64_t offset, int origin) override {
    if (!(origin == 1 && offset == 0)) ++seeks;
    pos_ = origin == 0 ? offset : origin == 1 ? pos_ + offset : (int64_t)data_.size() + offset;
    return pos_;
  }
  const std::string& data() const { return data_; }
  int reads = 0, writes = 0, seeks = 0;
  int64_t writeLimit = INT64_MAX, written = 0;

 private:
  std::string data_;
  int64_t pos_ = 0;
};

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

TEST(BufferStream, ReadsThroughOneBufferPerBlock) {
  MemoryStream base(Pattern(20000));
  TS_BufferStream stream(&base);
  std::string got;
  char byte;
  while (stream.Read(&byte, 1) == 1) got.push_back(byte);
  EXPECT_EQ(got, base.data());
  EXPECT_EQ(base.reads, 4);  // 8192 + 8192 + 3616 + the empty read at the end
  EXPECT_EQ(stream.Mode(), 0);
}

TEST(BufferStream, SeekRules) {
  struct Case {
    const char* what;
    int64_t offset;
    int origin;
    int64_t expected;
  };
  // The stream has read 100 bytes of a 1000-byte base, which stands at 1000 (all buffered).
  const Case cases[] = {
      {"current position", 0, 1, 100},
      {"forward from current", 10, 1, 110},
      {"from the beginning", 5, 0, 5},
      {"negative from the end", -10, 2, 990},
      {"positive from the end counts backwards", 10, 2, 990},
      {"beyond the end is accepted", 5000, 0, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStream base(Pattern(1000));
    TS_BufferStream stream(&base);
    char buffer[100];
    ASSERT_EQ(stream.Read(buffer, 100), 100);
    EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected);
    EXPECT_EQ(stream.Seek(0, 1), c.expected);
  }
}

TEST(BufferStream, SeekToTheCurrentPositionKeepsTheBuffer) {
  MemoryStream base(Pattern(1000));
  TS_BufferStream stream(&base);
  char buffer[10];
  stream.Read(buffer, 10);
  int seeks = base.seeks, reads = base.reads;
  EXPECT_EQ(stream.Seek(10, 0), 10);
  EXPECT_EQ(stream.Seek(0, 1), 10);
  EXPECT_EQ(stream.Mode(), 1);
  EXPECT_EQ(base.seeks, seeks);
  stream.Read(buffer, 10);
  EXPECT_EQ(base.reads, reads);
  EXPECT_EQ(std::string(buffer, 10), Pattern(20).substr(10));
}

TEST(BufferStream, ReadAfterSeekBeyondEndGivesNothing) {
  MemoryStream base(Pattern(100));
  TS_BufferStream stream(&base);
  stream.Seek(500, 0);
  char buffer[10];
  EXPECT_EQ(stream.Read(buffer, 10), 0);
}

TEST(BufferStream, InvalidOriginRaisesTheBaseException) {
  MemoryStream base(Pattern(100));
  TS_BufferStream stream(&base);
  try {
    stream.Seek(5, 3);
    FAIL() << "no exception";
  } catch (const platform::EStreamError&) {
    FAIL() << "must be the base class itself";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid seek origin (3)");
  }
}

TEST(BufferStream, PutBack) {
  MemoryStream base(Pattern(100));
  TS_BufferStream stream(&base);
  stream.Seek(3, 0);
  try {
    stream.PutBack('x');
    FAIL() << "put back right after a seek";
  } catch (const platform::EStreamError& e) {
    EXPECT_STREQ(e.what(), "Putback overflow");
  }
  char c = 0;
  ASSERT_EQ(stream.Read(&c, 1), 1);
  EXPECT_EQ(c, 'd');
  stream.PutBack('d');
  char again = 0;
  ASSERT_EQ(stream.Read(&again, 1), 1);
  EXPECT_EQ(again, 'd');
  stream.PutBack('Z');  // any byte may be put back
  ASSERT_EQ(stream.Read(&again, 1), 1);
  EXPECT_EQ(again, 'Z');
}

TEST(BufferStream, WritesInBlocksAndFlushesOnDestruction) {
  MemoryStream base;
  int flushes = 0;
  {
    TS_BufferStream stream(&base);
    stream.OnBufferFlushed = [&](TS_BufferStream&) { ++flushes; };
    std::string data = Pattern(10000);
    EXPECT_EQ(stream.Write(data.data(), 10000), 10000);
    EXPECT_EQ(base.data().size(), 8192u);
    EXPECT_EQ(stream.Mode(), 2);
    EXPECT_EQ(stream.Seek(0, 1), 10000);  // pending bytes count in the position
  }
  EXPECT_EQ(base.data(), Pattern(10000));
  EXPECT_EQ(base.writes, 2);
  EXPECT_EQ(flushes, 2);  // the full buffer, then the rest at destruction
}

TEST(BufferStream, WriteAfterReadStartsAtTheLogicalPosition) {
  MemoryStream base(Pattern(100));
  {
    TS_BufferStream stream(&base);
    char buffer[10];
    stream.Read(buffer, 10);
    stream.Write("XYZ", 3);
    EXPECT_EQ(stream.Seek(0, 1), 13);
    // Reading after writing flushes and continues behind the written bytes.
    char c;
    ASSERT_EQ(stream.Read(&c, 1), 1);
    EXPECT_EQ(c, Pattern(100)[13]);
  }
  std::string expected = Pattern(100);
  expected.replace(10, 3, "XYZ");
  EXPECT_EQ(base.data(), expected);
}

TEST(BufferStream, ShortWritesStopAndSeekReportsThem) {
  MemoryStream base;
  base.writeLimit = 100;
  TS_BufferStream stream(&base);
  std::string data = Pattern(20000);
  // The first full buffer cannot be written: the write stops there, and its bytes do not
  // count as taken.
  EXPECT_EQ(stream.Write(data.data(), 20000), 0);
  stream.Write("abc", 3);
  base.writeLimit = 100;  // still full
  try {
    stream.Seek(0, 0);
    FAIL() << "pending bytes could not be written";
  } catch (const platform::EStreamError& e) {
    EXPECT_STREQ(e.what(), "Seek error");
  }
}

// A write that ends exactly where the buffer fills up flushes it; when that flush comes
// short the write reports fewer bytes than it was given.
TEST(BufferStream, ShortFlushAtTheEndOfAWriteIsReported) {
  MemoryStream base;
  TS_BufferStream stream(&base);
  const std::string data = Pattern(8192);
  EXPECT_EQ(stream.Write(data.data(), 100), 100);
  base.writeLimit = 8000;
  EXPECT_LT(stream.Write(data.data() + 100, 8092), 8092);
}

TEST(FileStream, WritesTheFirstBlockAtOnceAndTheRestOnClose) {
  archive_test::TempDir dir;
  std::string path = dir.File("out.bin");
  {
    archive::TLFNFileStream stream(path, archive::fmCreate);
    std::string data = Pattern(10000);
    EXPECT_EQ(stream.Write(data.data(), 10000), 10000);
    EXPECT_EQ(archive_test::ReadFile(path)->size(), 8192u);
  }
  EXPECT_EQ(*archive_test::ReadFile(path), Pattern(10000));
}

TEST(FileStream, OpenFailuresRaiseTheFileExceptions) {
  archive_test::TempDir dir;
  EXPECT_THROW(archive::TLFNFileStream(dir.File("missing.zip"), archive::fmOpenReadShareDenyWrite),
               platform::EFOpenError);
  EXPECT_THROW(archive::TLFNFileStream(dir.File("no\\such\\folder\\x"), archive::fmCreate),
               platform::EFCreateError);
}

}  // namespace
