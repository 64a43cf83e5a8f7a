// The decoders of the compressed methods. Each decodes the current member of `state`
// completely: it reads only through FetchByte (or the block buffer behind it), writes only
// through PutOutputByte / WriteOutput / FlushOutput, and returns a DecodeStatus that the
// component does not examine (a member that could not be decoded fails its CRC check).
#pragma once

#include "decode/unzip_state.h"

namespace decode {

// Method 1 (shrink, dynamic LZW with partial clearing): ends when the data is used up.
int DecodeShrunk(TUnZipState& state);
// Methods 2-5 (reduce with factor = method - 1): ends after OutputSize bytes.
int DecodeReduced(TUnZipState& state, int factor);
// Method 6 (implode, Shannon-Fano trees over a 4K or 8K dictionary): ends after OutputSize.
int DecodeImploded(TUnZipState& state);
// Method 8 (deflate, RFC 1951): ends with the final block.
int DecodeDeflated(TUnZipState& state);

}  // namespace decode
