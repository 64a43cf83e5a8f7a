// The per-run extraction state and the data path of one member: the byte source that reads
// (and decrypts) the member's data in blocks of up to 16,000 bytes, the output block with
// its flush (size guard, CRC-32, progress), the stored copy and the dispatch to the decoder
// of the member's method.
//
// The extraction component (archive/unzipper) owns the archive stream, the output file and
// the events; it lends them to the decoders through `MemberHost`, so this layer depends on
// nothing above it. Calls through the host happen once per block, never per byte.
//
// How the component uses it for one member (after skipping the local header):
//   state.Host = &host; state.CompressedSize = ...; state.UncompressedSize = ...;
//   state.Flags = ...; state.Method = ...;
//   encrypted: check = DecryptHeader(state, password)   (reads 12 bytes, CompressedSize -= 12)
//              on a retry the component seeks back 12 bytes and adds 12 to CompressedSize
//   state.DataPlace = where its data begins (for a member read ahead, see PrefetchMember)
//   ResetForMember(state);            // before OnStartUnZip
//   try { DecodeMember(state); } catch (const EBiggerThanUncompressed&) {}
//   crc = FinalCrc(state);            // compared with the record's CRC32
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace decode {

class DecryptAhead;

constexpr int kBlockSize = 16000;     // input and output blocks
constexpr int kBlockAlloc = 16001;    // as allocated
constexpr int kWorkAreaSize = 32780;  // windows and code tables of the decoders
// Runs of whole blocks are written to the file, and stored data read, in one call of up to
// this many bytes; they are still counted, checked and reported block by block.
constexpr int kLargeWrite = 8 * kBlockSize;

// What the component provides to the data path of one member.
class MemberHost {
 public:
  virtual ~MemberHost() = default;

  // Before every input block of a compressed member: processes pending window messages
  // when the component is asked to, and raises EUserCanceled ("User Aborted Operation")
  // when an abort was requested meanwhile.
  virtual void BeforeInputBlock() = 0;
  // Reads up to `count` bytes of the archive at its current position; returns the count read
  // (fewer only at the end of the current volume).
  virtual int32_t ReadArchive(uint8_t* buffer, int32_t count) = 0;
  // Whether a short read may go on in the next volume (a spanned set with a volume handler).
  virtual bool CanContinueOnNextVolume() = 0;
  // Opens the next volume of the spanned set; later reads come from it.
  virtual void OpenNextVolume() = 0;
  // Moves the archive's position `count` bytes on: bytes the component had the data path
  // read ahead into the member before it began (PrefetchMember) are not read again.
  virtual void SkipArchive(int64_t count) = 0;

  // The output file: its current size and the write of one flushed block.
  virtual int64_t OutputPosition() = 0;
  virtual void WriteOutputFile(const uint8_t* data, int32_t count) = 0;
  // After each flushed block: `count` bytes were written, `written` in the member so far
  // (fires the percent events).
  virtual void OutputFlushed(int32_t count, int32_t written) = 0;
};

// The three keys of the traditional encryption (decode/zipcrypt.h).
struct TZipKeys {
  uint32_t Key0 = 0;
  uint32_t Key1 = 0;
  uint32_t Key2 = 0;
  bool operator==(const TZipKeys&) const = default;
};

// The run state: allocated once per UnZip call (it is large; keep it on the heap, e.g.
// std::make_unique<TUnZipState>()), reused for every member.
struct TUnZipState {
  TUnZipState();
  ~TUnZipState();  // ends the decryption thread, when there is one

  // Windows and code tables of the decoders (layout per method in the decoder files).
  alignas(8) uint8_t WorkArea[kWorkAreaSize];
  // Input block: InCount bytes not yet delivered, starting at InBuffer[InPos].
  uint8_t InBuffer[kBlockAlloc];
  uint16_t InCount = 0;
  int32_t InPos = 0;
  // Output block: OutCount bytes waiting from OutBuffer[0]; OutPos is where the next goes.
  uint8_t OutBuffer[kBlockAlloc];
  uint16_t OutCount = 0;
  int32_t OutPos = 0;

  // Member data bytes the decoders may still fetch; below 0 once a decoder reads past the end.
  int64_t CompressedLeft = 0;
  // The member's uncompressed size as the decoders see it (reduce and implode stop there).
  int64_t OutputSize = 0;
  // Bytes of the current member flushed so far.
  int32_t Written = 0;

  // Bit reader of shrink and reduce; LastByte is the byte the deflate and implode readers
  // repeat past the end of the data.
  uint32_t BitBuffer = 0;
  uint16_t BitCount = 0;
  bool EndOfData = false;
  uint16_t LastByte = 0;

  // The count UnZip returns, and the request to extract the same member again.
  int32_t FilesCount = 0;
  bool Retry = false;

  // ---- The member being extracted, filled by the component before decoding ----
  MemberHost* Host = nullptr;
  // The working copy of the record's compressed size: the header check takes 12 from it and
  // the byte source and stored copy count it down block by block.
  int64_t CompressedSize = 0;
  // The record's uncompressed size: the size guard of FlushOutput.
  int64_t UncompressedSize = 0;
  uint16_t Flags = 0;  // bit 0 encrypted, bit 1 8K implode dictionary, bit 2 three trees
  uint16_t Method = 0;

  // The running CRC-32 register of the member's output (0xFFFFFFFF at the start).
  uint32_t Crc = 0xFFFFFFFFu;
  // The keys of the traditional encryption, seeded by DecryptHeader.
  TZipKeys Keys;

  // Output window of the deflate decoder, allocated at the run's first deflated member.
  std::unique_ptr<uint8_t[]> InflateWindow;
  // The stored copy's blocks (kLargeWrite bytes), allocated at the run's first stored member.
  std::unique_ptr<uint8_t[]> CopyBuffer;
  // The thread that decrypts input ahead of the decoder (decode/decrypt_ahead.h), started at
  // the run's first member that uses it, and whether the current member does.
  std::unique_ptr<DecryptAhead> Ahead;
  bool AheadActive = false;
  // Where the member's data begins, in the component's own terms (-1: not told): a member
  // read ahead by PrefetchMember for the same place and keys goes on from what was read.
  int64_t DataPlace = -1;

  bool Encrypted() const { return (Flags & 1) != 0; }
};

// Decoder statuses. They are not examined by the component: a member that a decoder could
// not decode fails its CRC check.
enum DecodeStatus : int {
  kStatusOk = 0,
  kStatusBadData = 1,       // bad stored length, bad header, invalid code, ...
  kStatusBadBlockType = 2,  // deflate block type 3
  kStatusNoMemory = 3,      // a decode table could not be allocated
  kStatusBadTree = 4,       // implode tree description
  kStatusInputLeft = 5,     // implode: compressed bytes remain after the last byte
  kStatusUnsupportedMethod = 6,
};

// Whether DecodeMember has a decoder for the method: 0 stored, 1 shrink, 2-5 reduce, 6
// implode, 8 deflate.
bool IsSupportedMethod(uint16_t method);

// Reads the 12-byte encryption header through the host (data that ends before it raises
// EFatalUnzipError, as in ReadInputBlock), takes 12 from CompressedSize, seeds the keys from
// `password` (its bytes as given: the caller converts the text to the ANSI code page) and
// decrypts the header; returns its twelfth plain byte, the check byte.
uint8_t DecryptHeader(TUnZipState& state, const std::string& password);

// Prepares the data path for the member described by the fields above: CompressedLeft and
// OutputSize from the record, empty blocks, cleared bit reader, CRC register 0xFFFFFFFF,
// Written 0. The keys are kept (DecryptHeader has just seeded them); a large encrypted
// member's input, and any member's read ahead, is decrypted from them by the second thread.
void ResetForMember(TUnZipState& state);

// Reads the first chunks of a member that has not begun yet (its encryption header read and
// checked by the component, its data next in the archive) so that the second thread
// decrypts them while the component finishes the member before. `keys` are those after the
// header, `left` the data bytes behind it, `place` as DataPlace will be. When the member
// begins with the same place and keys, ResetForMember goes on from what was read (skipping
// it in the archive); otherwise it is dropped. Nothing is kept when a read comes up short
// or fails: the member's own reading then meets it where it always did. Returns whether
// anything was read ahead (only where the second thread would be used).
bool PrefetchMember(TUnZipState& state, const TZipKeys& keys, int64_t left, int64_t place);

// Runs the decoder of state.Method and returns its status: 0 stored, 1 shrink, 2-5 reduce
// (factor 1-4), 6 implode, 8 deflate. Any other method writes nothing and returns
// kStatusUnsupportedMethod (the component refuses such members before they get here).
// EBiggerThanUncompressed and the host's exceptions (EFatalUnzipError, EUserCanceled,
// stream errors) pass through.
int DecodeMember(TUnZipState& state);

// The member's computed CRC-32: the complemented register.
inline uint32_t FinalCrc(const TUnZipState& state) {
  return ~state.Crc;
}

// ---- The byte source and output path shared by the decoders ----

// Delivers the next byte of the member's (decrypted) data in `b` and returns 8, or returns 0
// once the data is used up (CompressedLeft then keeps going down). Reads a new block of up to
// 16000 bytes when the current one is used up; a short read raises EFatalUnzipError
// ("Premature end of file reached") unless the host can continue on the next volume.
inline int FetchByte(TUnZipState& state, uint8_t& b);

// Reads the next input block (BeforeInputBlock, read, volume change, decryption). Returns
// false when no byte was asked for (CompressedSize was 0). Data that ends before the block
// does raises EFatalUnzipError ("Premature end of file reached") unless the host can go on
// in the next volume. Used by FetchByte and the fast readers.
bool ReadInputBlock(TUnZipState& state);

// Completes a read of `count` bytes of which `got` are in `buffer`: raises EFatalUnzipError
// ("Premature end of file reached") when some are missing and the host cannot go on in the
// next volume, else reads the rest from the following volumes.
void CompleteRead(TUnZipState& state, uint8_t* buffer, int32_t count, int32_t got);

inline int FetchByte(TUnZipState& state, uint8_t& b) {
  if (state.CompressedLeft <= 0) {
    --state.CompressedLeft;
    return 0;
  }
  --state.CompressedLeft;
  if (state.InCount == 0 && !ReadInputBlock(state)) return 0;
  b = state.InBuffer[state.InPos++];
  --state.InCount;
  return 8;
}

// Appends one byte / n bytes to OutBuffer, flushing whenever it holds 16000 bytes.
void PutOutputByte(TUnZipState& state, uint8_t b);
void WriteOutput(TUnZipState& state, const uint8_t* bytes, int64_t n);

// Writes what OutBuffer holds: raises EBiggerThanUncompressed ("File is larger than
// uncompressed size!") when it would pass UncompressedSize, else writes it through the host,
// advances the CRC and Written and reports the flush. Does nothing when OutCount is 0.
void FlushOutput(TUnZipState& state);

// Method 0: copies CompressedSize bytes in blocks of up to 16000 straight into OutBuffer
// (decrypting them), flushing each block. Does not use FetchByte; data that ends early
// raises EFatalUnzipError as in ReadInputBlock.
void CopyStored(TUnZipState& state);

}  // namespace decode
