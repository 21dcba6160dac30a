// The entry points of the x86-64 kernels, one for each function of ConversionKernel and FastPathKernel (Kernels.h,
// where their contracts stand) and each instruction set. Only Kernels.cpp calls them.
//
// Decoding (DecodeBytes.cpp, DecodeText.cpp, and quill's runs of lines in AVX-512,
// DecodeLinesAvx512.cpp) reads a list in blocks of 64 bytes: the blanks,
// digits and line endings of a block become bit masks, from which the token starts and the
// four-digit tokens follow without a loop over bytes; the byte of every digit pair is made in
// vector registers, and the tokens' bytes or texts are written from there. Encoding
// (EncodeSse2.cpp, EncodeAvx2.cpp) classifies 64 bytes of UTF-8 at once and writes each
// character's token with one store of eight bytes, without a branch on its kind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Conversion.h"
#include "fast/FastPath.h"

namespace convert::x86 {

char* DecodeListBytesSse2(ListSystem system, const char* p, const char* end, const char* limit, char* out);
char* DecodeListBytesAvx2(ListSystem system, const char* p, const char* end, const char* limit, char* out);

char* DecodeListTextSse2(ListSystem system, const char* p, const char* end, const char* limit, const FastTables& tables,
                         char* out);
char* DecodeListTextAvx2(ListSystem system, const char* p, const char* end, const char* limit, const FastTables& tables,
                         char* out);

FastRun DecodeLinesTextSse2(ListSystem system, const char* p, const char* end, const FastTables& tables, char* out);
FastRun DecodeLinesTextAvx2(ListSystem system, const char* p, const char* end, const FastTables& tables, char* out);
FastRun DecodeLinesTextAvx512(ListSystem system, const char* p, const char* end, const FastTables& tables, char* out);

const unsigned char* EncodeTextSse2(const unsigned char* p, const unsigned char* end, const std::uint32_t* tokens,
                                    char*& out);
const unsigned char* EncodeTextAvx2(const unsigned char* p, const unsigned char* end, const std::uint32_t* tokens,
                                    char*& out);

const unsigned char* EncodeLinesSse2(const unsigned char* p, const unsigned char* end, const std::uint32_t* tokens,
                                     char*& out, std::size_t& lines);
const unsigned char* EncodeLinesAvx2(const unsigned char* p, const unsigned char* end, const std::uint32_t* tokens,
                                     char*& out, std::size_t& lines);

}  // namespace convert::x86
