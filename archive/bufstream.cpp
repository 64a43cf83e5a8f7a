// The buffered stream: reading, writing, seeking and putting back through one 8,192-byte
// buffer, with the rules of the three buffer modes (see bufstream.h).
#include "archive/bufstream.h"

#include <algorithm>
#include <cstring>

#include "archive/filelib.h"
#include "archive/strres.h"
#include "platform/exceptions.h"

namespace archive {

int64_t TStream::Size() {
  int64_t position = Seek(0, 1);
  int64_t size = Seek(0, 2);
  Seek(position, 0);
  return size;
}

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || position_ >= static_cast<int64_t>(bytes_.size())) return 0;
  int64_t n = std::min<int64_t>(count, static_cast<int64_t>(bytes_.size()) - position_);
  std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return static_cast<int32_t>(n);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  size_t end = static_cast<size_t>(position_) + static_cast<size_t>(count);
  if (end > bytes_.size()) bytes_.resize(end, '\0');
  std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = static_cast<int64_t>(end);
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, int origin) {
  int64_t size = static_cast<int64_t>(bytes_.size());
  int64_t target = origin == 0   ? offset
                   : origin == 1 ? position_ + offset
                                 : size - (offset < 0 ? -offset : offset);
  if (origin < 0 || origin > 2 || target < 0) throw platform::EStreamError("Seek error");
  position_ = target;
  return position_;
}

TS_BufferStream::TS_BufferStream(TStream* baseStream, int32_t bufferSize)
    : baseStream_(baseStream), buffer_(new uint8_t[bufferSize]), bufferSize_(bufferSize) {}

TS_BufferStream::~TS_BufferStream() {
  if (mode_ == 2) FlushBuffer();
}

bool TS_BufferStream::FillBuffer() {
  int32_t got = baseStream_->Read(buffer_.get(), bufferSize_);
  if (got < 0) got = 0;
  bufferPos_ = 0;
  bufferEnd_ = got;
  putBackFloor_ = 0;
  mode_ = got > 0 ? 1 : 0;
  DoBufferFilled();
  return got > 0;
}

bool TS_BufferStream::FlushBuffer() {
  int32_t pending = bufferPos_ > 0 ? bufferPos_ : 0;
  int32_t written = pending > 0 ? baseStream_->Write(buffer_.get(), pending) : 0;
  bufferPos_ = 0;
  mode_ = 0;
  DoBufferFlushed();
  return written == pending;
}

void TS_BufferStream::DoBufferFilled() {
  if (OnBufferFilled) OnBufferFilled(*this);
}

void TS_BufferStream::DoBufferFlushed() {
  if (OnBufferFlushed) OnBufferFlushed(*this);
}

int32_t TS_BufferStream::Read(void* buffer, int32_t count) {
  if (mode_ == 2) {
    FlushBuffer();
    bufferPos_ = bufferEnd_ = putBackFloor_ = 0;  // empty: the next byte comes from a fill
  } else if (bufferPos_ < 0) {
    bufferPos_ = bufferEnd_ = putBackFloor_ = 0;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    if (bufferPos_ >= bufferEnd_ && count - done >= bufferSize_ && !OnBufferFilled) {
      // The buffer is used up and what is still asked for would fill it: straight from the
      // base stream into the caller's memory, one call instead of one per buffer.
      const int32_t got = std::max(baseStream_->Read(out + done, count - done), 0);
      bufferPos_ = bufferEnd_ = putBackFloor_ = 0;
      mode_ = 0;
      done += got;
      break;
    }
    if (bufferPos_ >= bufferEnd_ && !FillBuffer()) break;
    int32_t n = std::min(bufferEnd_ - bufferPos_, count - done);
    std::memcpy(out + done, buffer_.get() + bufferPos_, static_cast<size_t>(n));
    bufferPos_ += n;
    done += n;
  }
  return done;
}

int32_t TS_BufferStream::Write(const void* buffer, int32_t count) {
  if (mode_ == 1) {
    // The base stream stands behind the unread bytes; writing starts at the logical position.
    baseStream_->Seek(-static_cast<int64_t>(bufferEnd_ - bufferPos_), 1);
    mode_ = 0;
  }
  if (mode_ != 2) bufferPos_ = 0;  // an empty buffer set up for writing
  bufferEnd_ = bufferSize_;
  if (count >= bufferSize_ && !OnBufferFlushed) {
    // A block at least as large as the buffer: the pending bytes first, then the block
    // straight from the caller's memory. A block the base stream takes only in part counts
    // as not taken, as a buffer whose flush comes short does.
    if (bufferPos_ > 0 && !FlushBuffer()) return 0;
    mode_ = 0;
    bufferPos_ = 0;
    return baseStream_->Write(buffer, count) == count ? count : 0;
  }
  const auto* in = static_cast<const uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    int32_t n = std::min(bufferEnd_ - bufferPos_, count - done);
    std::memcpy(buffer_.get() + bufferPos_, in + done, static_cast<size_t>(n));
    bufferPos_ += n;
    if (bufferPos_ == bufferEnd_ && !FlushBuffer()) {
      // The base stream took only part of the block: this call's bytes in it are not
      // counted, so the caller sees fewer bytes than it gave even when the block was its last.
      break;
    }
    done += n;
  }
  if (bufferPos_ > 0) mode_ = 2;
  return done;
}

int64_t TS_BufferStream::Seek(int64_t offset, int origin) {
  int64_t logical = baseStream_->Seek(0, 1);
  if (mode_ == 1) logical -= bufferEnd_ - bufferPos_;
  if (mode_ == 2) logical += bufferPos_;
  int64_t target;
  switch (origin) {
    case 0:
      target = offset;
      break;
    case 1:
      target = logical + offset;
      break;
    case 2: {
      int64_t end = std::max(logical, baseStream_->Size());
      target = end - (offset < 0 ? -offset : offset);
      break;
    }
    default:
      throw platform::Exception(
          FormatText(GetStringResource("S_Stream", kSeekOriginMessage), origin));
  }
  if (target == logical) return target;
  if (mode_ == 1 && !OnBufferFilled && target >= logical - bufferPos_ &&
      target <= logical + (bufferEnd_ - bufferPos_)) {
    // Within the bytes the buffer holds: the read position moves there (skipping a local
    // header's name, or going back a few bytes) without touching BaseStream. As after any
    // repositioning seek, nothing can be put back until a byte has been read.
    bufferPos_ += static_cast<int32_t>(target - logical);
    putBackFloor_ = bufferPos_;
    return target;
  }
  if (mode_ == 2 && !FlushBuffer())
    throw platform::EStreamError(GetStringResource("S_Stream", kSeekErrorMessage));
  baseStream_->Seek(target, 0);
  bufferPos_ = -1;
  putBackFloor_ = 0;
  mode_ = 0;
  return target;
}

void TS_BufferStream::PutBack(uint8_t ch) {
  if (bufferPos_ <= putBackFloor_)
    throw platform::EStreamError(GetStringResource("S_Stream", kPutbackOverflowMessage));
  buffer_[--bufferPos_] = ch;
}

}  // namespace archive
