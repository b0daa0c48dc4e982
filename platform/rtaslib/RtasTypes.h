#pragma once

#include <cstdint>

/** Status returned by the library's calls: 0 for success, a negative library error otherwise. */
using RtasStatus = int32_t;

constexpr RtasStatus kRtasNoErr = 0;
/** A call named a control index outside 1 .. the number of registered controls. */
constexpr RtasStatus kRtasErrBadControlIndex = -7010;
/** A call needed something the process does not have (a null pointer, no such client). */
constexpr RtasStatus kRtasErrBadArgument = -7011;
/** A settings chunk ID or index the process does not have, or a state that cannot be written. */
constexpr RtasStatus kRtasErrNoSuchChunk = -7157;
/** The bundle's process group could not be created. */
constexpr RtasStatus kRtasErrNoGroup = -7003;
/** Loading failed for a reason that carries no library error code. */
constexpr RtasStatus kRtasErrLoadFailed = -7401;
/** The render callback caught a failure; the host played its substitute buffer for the block. */
constexpr RtasStatus kRtasErrRenderFailed = -7012;

/** A four-character code packed big-end first, as the host writes 'bypa': FourCC("bypa"). */
constexpr uint32_t FourCC(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
         (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

/** A point in a view, in the host's order (vertical first). */
struct HostPoint {
  short v = 0;
  short h = 0;
};

/** A rectangle in a view, in the host's order (top, left, bottom, right). */
struct HostRect {
  short top = 0;
  short left = 0;
  short bottom = 0;
  short right = 0;
};
