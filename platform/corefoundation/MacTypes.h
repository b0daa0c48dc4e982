#pragma once

#include <cstdint>

// The basic integer and result types the Mac system interfaces share, for the stand-ins of
// CoreFoundation, CoreGraphics, Carbon and Cocoa. Sizes are those of a 32-bit Intel process.

using UInt8 = uint8_t;
using SInt8 = int8_t;
using UInt16 = uint16_t;
using SInt16 = int16_t;
using UInt32 = uint32_t;
using SInt32 = int32_t;
using UInt64 = uint64_t;
using SInt64 = int64_t;
using Boolean = unsigned char;
using OSStatus = SInt32;
using OSErr = SInt16;
using OSType = UInt32;
using ResType = UInt32;
using Size = long;
using URefCon = uintptr_t;
/** A Pascal string: a length byte, then up to 255 characters. */
using ConstStr255Param = const unsigned char*;

constexpr OSStatus noErr = 0;
constexpr OSStatus paramErr = -50;
constexpr OSStatus memFullErr = -108;

/** A four-character code such as 'wind', spelled out so no multi-character literal is needed. */
constexpr UInt32 FourCharCode(const char (&text)[5]) {
  return static_cast<UInt32>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<UInt32>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<UInt32>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<UInt32>(static_cast<unsigned char>(text[3]));
}
