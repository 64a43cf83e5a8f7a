// Buffered streams: `TStream`, the abstract stream the archive reader reads and writes
// through, and `TS_BufferStream`, which puts an 8,192-byte buffer in front of another stream
// so that the catalogue's many small reads and the byte-wise local-header scan cost one read
// of the underlying file per 8,192 bytes. (A creator may give the buffer another size: the
// extraction's output files have a larger one.)
//
// Buffer contract. The buffer holds bytes of `BaseStream` in one of three modes:
//   0 idle     nothing buffered (after creation, a repositioning seek, a flush, an empty fill);
//   1 reading  [BufferPos, BufferEnd) are unread bytes that were read from BaseStream, which
//              stands behind them;
//   2 writing  [0, BufferPos) are bytes not yet written; BaseStream stands where they go.
// BufferPos is "unset" (-1) after creation and after a repositioning seek. A seek to the
// current logical position touches nothing and keeps the buffer, and so does a seek to a
// position among the bytes read into it (while no OnBufferFilled handler is assigned).
//
// Large blocks bypass the buffer: a write of at least BufferSize bytes, and the part of a
// read that is at least BufferSize bytes once the buffered bytes are used up, go straight
// between BaseStream and the caller's memory in one call (the data path moves 16,000-byte
// and larger blocks). While an OnBufferFilled or OnBufferFlushed handler is assigned every
// byte goes through the buffer, so the handler sees every fill and flush.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace archive {

// The abstract stream: Read and Write move bytes and return how many moved; Seek takes
// origin 0 (from the beginning), 1 (from the current position) or 2 (from the end) and
// returns the new position. Size and position come from Seek.
class TStream {
 public:
  virtual ~TStream() = default;
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  virtual int64_t Seek(int64_t offset, int origin) = 0;

  int64_t Position() { return Seek(0, 1); }
  void SetPosition(int64_t position) { Seek(position, 0); }
  int64_t Size();
};

// A stream over bytes held in memory: reads stop at the end, writes overwrite and extend,
// a seek beyond the end is accepted (the next write fills the gap with zero bytes).
// Origin 2 counts backwards from the end, whatever the sign of the offset.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, int origin) override;

  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int64_t position_ = 0;
};

class TS_BufferStream : public TStream {
 public:
  static constexpr int32_t kBufferSizeDefault = 8192;

  explicit TS_BufferStream(TStream* baseStream, int32_t bufferSize = kBufferSizeDefault);
  TS_BufferStream(const TS_BufferStream&) = delete;
  TS_BufferStream& operator=(const TS_BufferStream&) = delete;
  // Writes pending bytes (mode 2); BaseStream is left alone.
  ~TS_BufferStream() override;

  int32_t Read(void* buffer, int32_t count) override;
  // Returns the bytes taken; fewer than `count` when a flush on the way could not write
  // the whole block (a full disk), the bytes of this call in that block not counted.
  int32_t Write(const void* buffer, int32_t count) override;
  // Raises platform::Exception "Invalid seek origin (%d)" for an origin other than 0, 1, 2
  // and EStreamError "Seek error" when pending bytes cannot be written.
  int64_t Seek(int64_t offset, int origin) override;

  virtual bool FillBuffer();
  virtual bool FlushBuffer();
  // Puts one byte back in front of the read position; EStreamError "Putback overflow" when
  // there is nothing to step back over in the buffer.
  virtual void PutBack(uint8_t ch);
  virtual void DoBufferFilled();
  virtual void DoBufferFlushed();

  // One byte, or -1 at the end of BaseStream: the fast path of byte-wise readers such as the
  // local-header scan (no virtual call while the buffer has bytes).
  int ReadByte() {
    if (mode_ == 1 && bufferPos_ >= 0 && bufferPos_ < bufferEnd_) return buffer_[bufferPos_++];
    uint8_t b;
    return Read(&b, 1) == 1 ? b : -1;
  }

  int Mode() const { return mode_; }
  int32_t BufferSize() const { return bufferSize_; }
  TStream* BaseStream() const { return baseStream_; }

  std::function<void(TS_BufferStream& sender)> OnBufferFilled;
  std::function<void(TS_BufferStream& sender)> OnBufferFlushed;

 protected:
  TStream* baseStream_;  // not owned

 private:
  std::unique_ptr<uint8_t[]> buffer_;
  int32_t bufferPos_ = -1;  // -1: unset
  int32_t bufferEnd_ = 0;
  // PutBack steps back no further than this: the start of the buffer, or where a seek
  // within the buffer put the read position.
  int32_t putBackFloor_ = 0;
  int32_t bufferSize_ = kBufferSizeDefault;
  int mode_ = 0;
};

}  // namespace archive
