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

// Large blocks bypass the buffer: the part of a read that is at least a buffer long once the
// buffered bytes are used up comes straight from the base stream, and a write of at least a
// buffer goes straight to it after the waiting bytes. With a fill or flush handler assigned
// every byte goes through the buffer, so the handler sees each fill and flush.
TEST(BufferStream, LargeReadsAndWritesBypassTheBuffer) {
  const std::string data = Pattern(50000);
  for (bool handler : {false, true}) {
    SCOPED_TRACE(handler ? "with handlers" : "without handlers");
    MemoryStream base(data);
    TS_BufferStream stream(&base);
    int fills = 0, flushes = 0;
    if (handler) {
      stream.OnBufferFilled = [&](TS_BufferStream&) { ++fills; };
      stream.OnBufferFlushed = [&](TS_BufferStream&) { ++flushes; };
    }
    std::string got(30100, '\0');
    ASSERT_EQ(stream.Read(got.data(), 100), 100);
    ASSERT_EQ(stream.Read(got.data() + 100, 30000), 30000);
    EXPECT_EQ(got, data.substr(0, 30100));
    EXPECT_EQ(base.reads, handler ? 4 : 2);  // the buffer's 8,192 bytes, then the rest at once
    EXPECT_EQ(fills, handler ? 4 : 0);
    EXPECT_EQ(stream.Seek(0, 1), 30100);
    char c = 0;
    ASSERT_EQ(stream.Read(&c, 1), 1);
    EXPECT_EQ(c, data[30100]);

    MemoryStream out;
    {
      TS_BufferStream writer(&out);
      if (handler) writer.OnBufferFlushed = [&](TS_BufferStream&) { ++flushes; };
      EXPECT_EQ(writer.Write(data.data(), 100), 100);
      EXPECT_EQ(writer.Write(data.data() + 100, 20000), 20000);
      EXPECT_EQ(out.writes, 2);  // the waiting bytes and the block, or two full buffers
      EXPECT_EQ(out.data().size(), handler ? 16384u : 20100u);
    }
    EXPECT_EQ(out.data(), data.substr(0, 20100));
    EXPECT_EQ(flushes, handler ? 3 : 0);
  }
}

// A seek among the bytes read into the buffer moves the read position there without
// touching the base stream; as after any seek, nothing can be put back before a byte has
// been read.
TEST(BufferStream, SeekWithinTheBufferedBytesKeepsThem) {
  MemoryStream base(Pattern(1000));
  TS_BufferStream stream(&base);
  char buffer[10];
  ASSERT_EQ(stream.Read(buffer, 10), 10);
  const int reads = base.reads, seeks = base.seeks;
  EXPECT_EQ(stream.Seek(500, 0), 500);
  ASSERT_EQ(stream.Read(buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 5), Pattern(1000).substr(500, 5));
  EXPECT_EQ(stream.Seek(-300, 1), 205);
  try {
    stream.PutBack('x');
    FAIL() << "put back right after a seek";
  } catch (const platform::EStreamError& e) {
    EXPECT_STREQ(e.what(), "Putback overflow");
  }
  ASSERT_EQ(stream.Read(buffer, 1), 1);
  EXPECT_EQ(buffer[0], Pattern(1000)[205]);
  stream.PutBack('y');
  ASSERT_EQ(stream.Read(buffer, 1), 1);
  EXPECT_EQ(buffer[0], 'y');
  EXPECT_EQ(base.reads, reads);
  EXPECT_EQ(base.seeks, seeks);
  EXPECT_EQ(stream.Seek(5000, 0), 5000);  // beyond the buffered bytes: the base stream moves
  EXPECT_EQ(base.seeks, seeks + 1);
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

// A write smaller than the buffer waits in it until the file is closed; one at least as
// large as the buffer goes to the file at once, behind the bytes that were waiting.
TEST(FileStream, SmallWritesWaitInTheBufferLargeOnesGoStraightToTheFile) {
  archive_test::TempDir dir;
  std::string path = dir.File("out.bin");
  const std::string data = Pattern(10010);
  {
    archive::TLFNFileStream stream(path, archive::fmCreate);
    EXPECT_EQ(stream.Write(data.data(), 100), 100);
    EXPECT_EQ(archive_test::ReadFile(path)->size(), 0u);
    EXPECT_EQ(stream.Write(data.data() + 100, 9900), 9900);
    EXPECT_EQ(*archive_test::ReadFile(path), data.substr(0, 10000));
    EXPECT_EQ(stream.Write(data.data() + 10000, 10), 10);
    EXPECT_EQ(stream.Seek(0, 1), 10010);
  }
  EXPECT_EQ(*archive_test::ReadFile(path), data);
}

// The exceptions carry the system's reason and the file, so that a caller tells a missing
// folder or a full disk from damaged data without reading the message.
TEST(FileStream, OpenFailuresRaiseTheFileExceptionsWithTheirCause) {
  archive_test::TempDir dir;
  const std::string missing = dir.File("missing.zip");
  try {
    archive::TLFNFileStream stream(missing, archive::fmOpenReadShareDenyWrite);
    ADD_FAILURE() << "opened";
  } catch (const platform::EFOpenError& e) {
    EXPECT_EQ(e.Cause(), platform::FsError::NotFound);
    EXPECT_EQ(e.Path(), missing);
    EXPECT_EQ(e.Message(), "Cannot open file " + missing + " (file not found)");
  }
  const std::string nowhere = dir.File("no\\such\\folder\\x");
  try {
    archive::TLFNFileStream stream(nowhere, archive::fmCreate);
    ADD_FAILURE() << "created";
  } catch (const platform::EFCreateError& e) {
    EXPECT_EQ(e.Cause(), platform::FsError::PathNotFound);
    EXPECT_EQ(e.Path(), nowhere);
  }
}

}  // namespace
