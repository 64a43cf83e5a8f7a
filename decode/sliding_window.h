// The window that implode and reduce decode into: bytes go in at the write position; when
// it reaches the window's end the whole window goes to WriteOutput and writing starts again
// at 0. A match copies from a distance behind the write position, wrapping around the end,
// in pieces that end at the window's end or at the source's wrap: a block move where source
// and destination do not overlap, byte by byte where they do (so an overlapping match
// repeats its pattern). Until the window has wrapped once, a source position that has not
// been written yet reads as zero.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "decode/unzip_state.h"

namespace decode {

class SlidingWindow {
 public:
  // `size` is a power of two; every distance given to Copy is at most `size`.
  SlidingWindow(TUnZipState& state, uint8_t* data, int size)
      : s_(state), data_(data), size_(size) {}

  int64_t Produced() const { return produced_; }

  void Put(uint8_t b) {
    data_[w_++] = b;
    ++produced_;
    if (w_ == size_) Wrap();
  }

  void Copy(int distance, int n) {
    while (n > 0) {
      int piece;
      if (!wrapped_ && distance > w_) {
        piece = std::min(n, distance - w_);
        std::memset(data_ + w_, 0, size_t(piece));
      } else {
        const int from = (w_ - distance) & (size_ - 1);
        piece = std::min({n, size_ - w_, size_ - from});
        if (distance >= piece) {
          std::memcpy(data_ + w_, data_ + from, size_t(piece));
        } else {
          for (int i = 0; i < piece; ++i) data_[w_ + i] = data_[from + i];
        }
      }
      w_ += piece;
      produced_ += piece;
      n -= piece;
      if (w_ == size_) Wrap();
    }
  }

  // Hands what the window holds since its last wrap to WriteOutput.
  void WriteOutRest() { WriteOutput(s_, data_, w_); }

 private:
  void Wrap() {
    WriteOutput(s_, data_, size_);
    w_ = 0;
    wrapped_ = true;
  }

  TUnZipState& s_;
  uint8_t* data_;
  const int size_;
  int w_ = 0;
  bool wrapped_ = false;
  int64_t produced_ = 0;
};

}  // namespace decode
