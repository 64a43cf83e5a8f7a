// The second thread that decrypts an encrypted member's input ahead of its decoder, and the
// caller's side of the ring (see decrypt_ahead.h).
#include "decode/decrypt_ahead.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>

#include "decode/zipcrypt.h"
#include "platform/platform.h"

namespace decode {
namespace {

std::atomic<DecryptAheadUse> use{DecryptAheadUse::Auto};

// On one processor the two threads would only take turns: the plain path is as fast.
bool Allowed() {
  switch (use.load()) {
    case DecryptAheadUse::Never:
      return false;
    case DecryptAheadUse::Always:
      return true;
    case DecryptAheadUse::Auto:
      break;
  }
  static const bool twoOrMore = platform::AvailableProcessors() >= 2;
  return twoOrMore;
}

// The run's second thread, started at its first use; nullptr when none can be had (the plain
// path then serves).
DecryptAhead* Thread(TUnZipState& s) {
  if (!s.Ahead) {
    try {
      s.Ahead = std::make_unique<DecryptAhead>();
    } catch (const std::system_error&) {
      return nullptr;
    }
  }
  return s.Ahead.get();
}

// A member shorter than this is read in one or two blocks; handing them over costs more
// than it saves.
constexpr int64_t kWorthwhile = 2 * kAheadChunk;

}  // namespace

void SetDecryptAheadUse(DecryptAheadUse value) {
  use = value;
}

DecryptAhead::DecryptAhead() : thread_(&DecryptAhead::Run, this) {}

DecryptAhead::~DecryptAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  filled_.notify_one();
  thread_.join();
}

void DecryptAhead::Run() {
  int next = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    filled_.wait(lock, [&] { return stop_ || slots_[next].state == SlotState::Filled; });
    if (stop_) return;
    Slot& slot = slots_[next];
    lock.unlock();
    DecryptBuffer(keys_, slot.data.get(), size_t(slot.size));
    lock.lock();
    slot.state = SlotState::Ready;
    // The caller's thread hears of the chunk it waits for, and of the thread's going idle
    // (Drop waits for that).
    const bool idle = slots_[(next + 1) % kAheadSlots].state != SlotState::Filled;
    if (wakeAt_ == next || idle) ready_.notify_one();
    next = (next + 1) % kAheadSlots;
  }
}

void DecryptAhead::Drop() {
  std::unique_lock lock(mutex_);
  // The thread takes the chunks in order, so when none is Filled it has passed them all and
  // stands at tail_, waiting.
  ready_.wait(lock, [&] {
    return std::none_of(std::begin(slots_), std::end(slots_),
                        [](const Slot& slot) { return slot.state == SlotState::Filled; });
  });
  for (Slot& slot : slots_) slot.state = SlotState::Free;
  head_ = tail_;
  inUse_ = 0;
  knownReady_ = 0;
}

void DecryptAhead::Start(const TZipKeys& keys, int64_t left) {
  Drop();
  prefetchPlace_ = -1;
  keys_ = keys;
  unread_ = left;
  chunk_ = kAheadChunk;
  stalled_ = false;
}

bool DecryptAhead::Prefetch(TUnZipState& s, const TZipKeys& keys, int64_t left, int64_t place) {
  Start(keys, left);
  ReadAhead(s);
  // A short or failed read (it stops the reading, so it is the last) is left for the
  // member's own reading to meet: its volume change or its error comes where it always did.
  if (stalled_ || inUse_ == 0) {
    Drop();
    return false;
  }
  prefetchPlace_ = place;
  prefetchKeys_ = keys;
  prefetchLeft_ = left;
  return true;
}

int64_t DecryptAhead::Resume(const TZipKeys& keys, int64_t left, int64_t place) {
  const bool same = prefetchPlace_ >= 0 && place == prefetchPlace_ && left == prefetchLeft_ &&
                    keys == prefetchKeys_;
  prefetchPlace_ = -1;
  if (!same) return -1;
  return left - unread_;
}

void DecryptAhead::ReadAhead(TUnZipState& s) {
  while (inUse_ < kAheadSlots && unread_ > 0 && !stalled_) {
    Slot& slot = slots_[tail_];
    const auto want = int32_t(std::min<int64_t>(unread_, chunk_));
    chunk_ = std::min(2 * chunk_, kAheadChunkMax);
    slot.size = 0;
    slot.taken = 0;
    slot.error = nullptr;
    try {
      slot.size = std::clamp<int32_t>(s.Host->ReadArchive(slot.data.get(), want), 0, want);
    } catch (...) {
      slot.error = std::current_exception();
    }
    slot.cut = slot.size < want;
    stalled_ = slot.cut;
    unread_ -= slot.size;
    {
      std::lock_guard lock(mutex_);
      slot.state = SlotState::Filled;
    }
    filled_.notify_one();
    tail_ = (tail_ + 1) % kAheadSlots;
    ++inUse_;
  }
}

void DecryptAhead::Take(TUnZipState& s, uint8_t* out, int32_t count) {
  int32_t done = 0;
  // Behind a short read, the rest of the block is read as it always was (from the next
  // volume, or the premature end raised) and decrypted here with the thread's keys: nothing
  // is Filled, so the thread is idle.
  const auto readRestHere = [&] {
    CompleteRead(s, out, count, done);
    DecryptBuffer(keys_, out + done, size_t(count - done));
    unread_ -= count - done;
    stalled_ = false;
  };
  while (done < count) {
    ReadAhead(s);
    if (inUse_ == 0) return readRestHere();  // nothing left to read ahead (not expected)
    Slot& slot = slots_[head_];
    if (knownReady_ == 0) {
      std::unique_lock lock(mutex_);
      if (slot.state != SlotState::Ready) {
        // The thread wakes this one for this chunk alone, not for every chunk it finishes.
        wakeAt_ = head_;
        ready_.wait(lock, [&] { return slot.state == SlotState::Ready; });
        wakeAt_ = -1;
      }
      // A Ready chunk stays so until this thread frees it: the ones seen now are taken
      // without another look.
      while (knownReady_ < inUse_ &&
             slots_[(head_ + knownReady_) % kAheadSlots].state == SlotState::Ready)
        ++knownReady_;
    }
    const int32_t n = std::min(count - done, slot.size - slot.taken);
    std::memcpy(out + done, slot.data.get() + slot.taken, size_t(n));
    slot.taken += n;
    done += n;
    if (slot.taken < slot.size) return;  // the block is complete, the chunk is not
    // The chunk is used up. A failed read is raised where its first byte is needed.
    const std::exception_ptr error = done < count ? slot.error : nullptr;
    const bool cut = slot.cut;
    {
      std::lock_guard lock(mutex_);
      slot.state = SlotState::Free;
    }
    head_ = (head_ + 1) % kAheadSlots;
    --inUse_;
    --knownReady_;
    if (cut) stalled_ = false;  // the next read shows what follows the short one
    if (error) std::rethrow_exception(error);
    if (cut && done < count) return readRestHere();
  }
}

bool StartDecryptAhead(TUnZipState& s) {
  if (!s.Encrypted() || s.Method == 0) return false;
  // A member read ahead goes on from there, whatever its size.
  if (s.Ahead && s.DataPlace >= 0) {
    const int64_t read = s.Ahead->Resume(s.Keys, s.CompressedSize, s.DataPlace);
    if (read >= 0) {
      s.Host->SkipArchive(read);
      return true;
    }
  }
  if (s.CompressedSize < kWorthwhile || !Allowed()) return false;
  DecryptAhead* ahead = Thread(s);
  if (ahead == nullptr) return false;
  ahead->Start(s.Keys, s.CompressedSize);
  return true;
}

bool PrefetchMember(TUnZipState& s, const TZipKeys& keys, int64_t left, int64_t place) {
  if (!Allowed() || left <= 0) return false;
  DecryptAhead* ahead = Thread(s);
  return ahead != nullptr && ahead->Prefetch(s, keys, left, place);
}

}  // namespace decode
