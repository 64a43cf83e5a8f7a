// Decryption beside decoding: while the decoder works on one input block of an encrypted
// member, a second thread decrypts the next ones, so the serial cipher and the decoder run
// on two cores.
//
// Who does what. The caller's thread does everything the host sees: it reads the member's
// data through the host in chunks, a few chunks ahead of the decoder (kAheadChunk bytes at
// first and twice as many each time after, up to kAheadChunkMax: the decoder starts soon,
// and a long member is handed over in few chunks, each a wake-up between the threads), and
// takes the decrypted bytes block by block in ReadInputBlock, right after BeforeInputBlock,
// exactly where a block was read and decrypted before. The second thread only decrypts the
// chunks in file order with its own copy of the keys; it never calls the host, never
// throws, and touches nothing but the ring and the keys.
//
// What stays as it was. A read that comes up short (the end of a volume or of the file) or
// fails stops the reading ahead; the decoder gets the bytes before that point, and at the
// block where it needs more, the rest is read as before: from the next volume (the host's
// volume change on the caller's thread), or the premature end or the read's exception is
// raised there. Bytes read ahead that the decoder does not take (it stopped early) are
// dropped. So the events, errors and output are those of reading block by block.
//
// Reading into the next member (PrefetchMember). Once a member is decoded, the component
// reads the first chunks of the next encrypted one it will extract (its header checked with
// the password) while it finishes the first: the cipher then works during the output file's
// closing, placing and creating, which cost most where every file call is dear. The member
// goes on from those chunks, whatever its size, when it begins at the same place with the
// same keys and length (the archive's position skips them); anything else drops them. A
// read ahead that comes up short or fails is not kept, so the member's own reading meets
// the volume's end or the error where it always did.
//
// The ring: kAheadSlots chunks, each Free (the caller's thread may fill it), Filled (read,
// waiting for the cipher) or Ready (decrypted, the caller's thread takes from it), in file
// order. The mutex guards the states; a chunk's bytes belong to whichever side its state
// gives them to. The keys belong to the second thread while any chunk is Filled.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <thread>

#include "decode/unzip_state.h"
#include "platform/sync.h"

namespace decode {

constexpr int kAheadChunk = 4 * kBlockSize;  // a member's first chunk
constexpr int kAheadChunkMax = 16 * kBlockSize;
constexpr int kAheadSlots = 8;

// When the second thread decrypts: Auto for members large enough to gain from it and for
// members read ahead (PrefetchMember), when the process may use two processors or more;
// Never (nothing is read ahead either) and Always for tests and benchmarks.
enum class DecryptAheadUse { Auto, Never, Always };
void SetDecryptAheadUse(DecryptAheadUse use);

class DecryptAhead {
 public:
  DecryptAhead();  // starts the thread (std::system_error when it cannot)
  ~DecryptAhead();
  DecryptAhead(const DecryptAhead&) = delete;
  DecryptAhead& operator=(const DecryptAhead&) = delete;

  // Begins a member: `left` bytes of its data follow at the archive's position, to be
  // decrypted from `keys` on. What an earlier member left in the ring is dropped.
  void Start(const TZipKeys& keys, int64_t left);
  // Reads the first chunks of a member at `place` before it begins (PrefetchMember); false
  // when nothing could be kept.
  bool Prefetch(TUnZipState& s, const TZipKeys& keys, int64_t left, int64_t place);
  // Begins the member read ahead by Prefetch when it is the one at `place` with these keys
  // and length: returns the bytes already read from the archive, or -1 (nothing kept).
  int64_t Resume(const TZipKeys& keys, int64_t left, int64_t place);
  // The next `count` bytes of the member's data, decrypted, into `out` (as reading them
  // through the host, completing a short read from the next volume, and decrypting would).
  void Take(TUnZipState& s, uint8_t* out, int32_t count);

 private:
  enum class SlotState { Free, Filled, Ready };
  struct Slot {
    std::unique_ptr<uint8_t[]> data = std::make_unique<uint8_t[]>(kAheadChunkMax);
    int32_t size = 0;  // bytes read into it
    int32_t taken = 0;
    bool cut = false;          // the read came up short: reading ahead stopped behind it
    std::exception_ptr error;  // the read failed: raised where its bytes would begin
    SlotState state = SlotState::Free;
  };

  void Run();                      // the second thread
  void ReadAhead(TUnZipState& s);  // fills the free chunks (caller's thread)
  void Drop();                     // waits for the cipher to finish, empties the ring

  Slot slots_[kAheadSlots];
  int head_ = 0;                 // the chunk the decoder takes from
  int tail_ = 0;                 // the next chunk to fill
  int inUse_ = 0;                // chunks Filled or Ready
  int knownReady_ = 0;           // chunks from head_ on that this thread has seen Ready
  int64_t unread_ = 0;           // bytes of the member not read yet
  int32_t chunk_ = kAheadChunk;  // the size of the member's next chunk
  bool stalled_ = false;
  TZipKeys keys_;
  // The member read ahead before it began: its place, keys and length (place -1: none).
  int64_t prefetchPlace_ = -1;
  TZipKeys prefetchKeys_;
  int64_t prefetchLeft_ = 0;

  platform::Mutex mutex_;
  platform::ConditionVariable filled_;  // a chunk to decrypt, or stop
  platform::ConditionVariable ready_;   // the chunk at wakeAt_ decrypted, or the thread idle
  int wakeAt_ = -1;                     // the chunk the caller's thread waits for, -1 for none
  bool stop_ = false;
  std::thread thread_;
};

// Whether this member's data goes through the second thread; creates it at the run's
// first such member. Called by ResetForMember.
bool StartDecryptAhead(TUnZipState& s);

}  // namespace decode
