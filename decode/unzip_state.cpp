// The data path of one member: input blocks through the host (with decryption and volume
// changes), the output block with its size guard, CRC and progress report, the stored copy,
// the encryption header and the dispatch by method.
#include "decode/unzip_state.h"

#include <algorithm>
#include <cstring>

#include "decode/crc32.h"
#include "decode/decrypt_ahead.h"
#include "decode/methods.h"
#include "decode/unzip_errors.h"
#include "decode/zipcrypt.h"

namespace decode {
namespace {

// Writes `count` bytes, whole 16000-byte blocks and possibly a shorter last one, to the file
// in one call, then reports them block by block exactly as one flush per block would: size
// guard, CRC, counters, progress. A block that would pass the recorded size is neither
// written nor counted, and neither is anything behind it.
void FlushBlocks(TUnZipState& s, const uint8_t* data, int64_t count) {
  const int64_t room = s.UncompressedSize - s.Host->OutputPosition();
  const int64_t fitting =
      count <= room ? count : std::max<int64_t>(room, 0) / kBlockSize * kBlockSize;
  if (fitting > 0) s.Host->WriteOutputFile(data, int32_t(fitting));
  for (int64_t at = 0; at < fitting; at += kBlockSize) {
    const auto block = int32_t(std::min<int64_t>(fitting - at, kBlockSize));
    s.Crc = CrcUpdate(s.Crc, data + at, size_t(block));
    s.Written += block;
    s.Host->OutputFlushed(block, s.Written);
  }
  if (fitting < count) throw EBiggerThanUncompressed("File is larger than uncompressed size!");
}

// Reads up to `count` bytes of the archive; a read that returns less (or a negative count)
// gives 0.
int32_t ReadSome(TUnZipState& s, uint8_t* buffer, int32_t count) {
  return std::clamp<int32_t>(s.Host->ReadArchive(buffer, count), 0, count);
}

}  // namespace

void CompleteRead(TUnZipState& s, uint8_t* buffer, int32_t count, int32_t got) {
  if (got < count && !s.Host->CanContinueOnNextVolume())
    throw EFatalUnzipError("Premature end of file reached");
  while (got < count) {
    s.Host->OpenNextVolume();
    got += ReadSome(s, buffer + got, count - got);
  }
}

namespace {

// Reads exactly `count` bytes of the member's data. Data that ends early raises
// EFatalUnzipError ("Premature end of file reached") unless the archive goes on in its next
// volume, from which a block that spans two volumes is completed (and decrypted as one).
void ReadFull(TUnZipState& s, uint8_t* buffer, int32_t count) {
  CompleteRead(s, buffer, count, ReadSome(s, buffer, count));
}

}  // namespace

TUnZipState::TUnZipState() = default;
TUnZipState::~TUnZipState() = default;

bool ReadInputBlock(TUnZipState& s) {
  s.Host->BeforeInputBlock();
  const auto length = int32_t(std::clamp<int64_t>(s.CompressedSize, 0, kBlockSize));
  s.CompressedSize -= length;
  if (s.AheadActive) {
    s.Ahead->Take(s, s.InBuffer, length);
  } else {
    ReadFull(s, s.InBuffer, length);
    if (s.Encrypted()) DecryptBuffer(s.Keys, s.InBuffer, size_t(length));
  }
  s.InCount = uint16_t(length);
  s.InPos = 0;
  return length > 0;
}

void PutOutputByte(TUnZipState& s, uint8_t b) {
  s.OutBuffer[s.OutPos++] = b;
  if (++s.OutCount >= kBlockSize) FlushOutput(s);
}

void WriteOutput(TUnZipState& s, const uint8_t* bytes, int64_t n) {
  while (n > 0) {
    if (s.OutCount == 0 && n >= kBlockSize) {
      // Whole blocks go out straight from the caller's bytes, in one write.
      const int64_t whole = std::min<int64_t>(n, 1 << 30) / kBlockSize * kBlockSize;
      FlushBlocks(s, bytes, whole);
      bytes += whole;
      n -= whole;
      continue;
    }
    const auto piece = int32_t(std::min<int64_t>(n, kBlockSize - s.OutCount));
    std::memcpy(s.OutBuffer + s.OutCount, bytes, size_t(piece));
    s.OutCount = uint16_t(s.OutCount + piece);
    s.OutPos = s.OutCount;
    bytes += piece;
    n -= piece;
    if (s.OutCount >= kBlockSize) FlushOutput(s);
  }
}

void FlushOutput(TUnZipState& s) {
  if (s.OutCount == 0) return;
  FlushBlocks(s, s.OutBuffer, s.OutCount);
  s.OutCount = 0;
  s.OutPos = 0;
}

void CopyStored(TUnZipState& s) {
  if (!s.CopyBuffer) s.CopyBuffer = std::make_unique<uint8_t[]>(kLargeWrite);
  uint8_t* const buffer = s.CopyBuffer.get();
  while (s.CompressedSize > 0) {
    // A run of whole blocks is read, decrypted and written at once; the blocks are counted
    // and reported one by one, as if each had been copied on its own.
    const auto length = int32_t(std::min<int64_t>(s.CompressedSize, kLargeWrite));
    const int32_t got = ReadSome(s, buffer, length);
    const int32_t whole = got == length ? length : got / kBlockSize * kBlockSize;
    if (s.Encrypted()) DecryptBuffer(s.Keys, buffer, size_t(whole));
    s.CompressedSize -= whole;
    FlushBlocks(s, buffer, whole);
    if (whole == length) continue;
    // The data came up short inside a block: that block is completed from the next volume
    // (or refused) before it is decrypted and written, as a block read on its own would be.
    const auto block = int32_t(std::min<int64_t>(s.CompressedSize, kBlockSize));
    std::memmove(buffer, buffer + whole, size_t(got - whole));
    CompleteRead(s, buffer, block, got - whole);
    if (s.Encrypted()) DecryptBuffer(s.Keys, buffer, size_t(block));
    s.CompressedSize -= block;
    FlushBlocks(s, buffer, block);
  }
}

uint8_t DecryptHeader(TUnZipState& s, const std::string& password) {
  uint8_t header[12] = {};
  ReadFull(s, header, 12);
  s.CompressedSize -= 12;
  InitKeys(s.Keys, password);
  DecryptBuffer(s.Keys, header, 12);
  return header[11];
}

void ResetForMember(TUnZipState& s) {
  s.CompressedLeft = s.CompressedSize;
  s.OutputSize = s.UncompressedSize;
  s.BitBuffer = 0;
  s.BitCount = 0;
  s.EndOfData = false;
  s.LastByte = 0;
  s.Written = 0;
  s.InCount = 0;
  s.InPos = 0;
  s.OutCount = 0;
  s.OutPos = 0;
  s.Crc = 0xFFFFFFFFu;
  s.AheadActive = StartDecryptAhead(s);
  s.DataPlace = -1;
}

int DecodeMember(TUnZipState& s) {
  switch (s.Method) {
    case 0:
      CopyStored(s);
      return kStatusOk;
    case 1:
      return DecodeShrunk(s);
    case 2:
    case 3:
    case 4:
    case 5:
      return DecodeReduced(s, s.Method - 1);
    case 6:
      return DecodeImploded(s);
    case 8:
      return DecodeDeflated(s);
    default:
      return kStatusUnsupportedMethod;
  }
}

bool IsSupportedMethod(uint16_t method) {
  return method <= 6 || method == 8;
}

}  // namespace decode
