// The settings chunk of IPlugProcess: the plug-in's state chunk behind the host's record header.
#include <cstdint>
#include <cstring>
#include <vector>

#include "IPlugProcess.h"
#include "IPlugRTAS.h"
#include "StateChunk.h"

namespace {

constexpr int kHeaderSize = SFicPlugInChunk::kHeaderSize;

unsigned char* BytesOf(SFicPlugInChunk* record) { return reinterpret_cast<unsigned char*>(record); }

int32_t SizeFieldOf(SFicPlugInChunk* record) {
  int32_t size = 0;
  std::memcpy(&size, BytesOf(record) + SFicPlugInChunk::kSizeOffset, sizeof size);
  return size;
}

uint32_t ChunkIdOf(SFicPlugInChunk* record) {
  uint32_t id = 0;
  std::memcpy(&id, BytesOf(record) + SFicPlugInChunk::kChunkIdOffset, sizeof id);
  return id;
}

}  // namespace

RtasStatus IPlugProcess::GetChunkCount(int32_t* out) {
  if (out) *out = 1;
  return kRtasNoErr;
}

RtasStatus IPlugProcess::GetChunkIdAt(int index, uint32_t* out) {
  if (index != 1) return kRtasErrNoSuchChunk;
  if (out) *out = mChunkId;
  return kRtasNoErr;
}

RtasStatus IPlugProcess::GetStateChunkSize(uint32_t chunkId, int32_t* sizeOut) {
  if (chunkId != mChunkId || !mPlugInstance) return kRtasErrNoSuchChunk;
  StateChunk state;
  if (!mPlugInstance->WriteState(&state)) return kRtasErrNoSuchChunk;
  if (sizeOut) *sizeOut = state.Size() + kHeaderSize;
  return kRtasNoErr;
}

RtasStatus IPlugProcess::GetStateChunk(uint32_t chunkId, SFicPlugInChunk* record) {
  if (chunkId != mChunkId || !mPlugInstance || !record) return kRtasErrNoSuchChunk;
  StateChunk state;
  if (!mPlugInstance->WriteState(&state)) return kRtasErrNoSuchChunk;
  // The host allocated the size it was told; the state's size is fixed by the parameter count.
  const int32_t size = state.Size() + kHeaderSize;
  std::memcpy(BytesOf(record) + SFicPlugInChunk::kSizeOffset, &size, sizeof size);
  if (state.Size() > 0)
    std::memcpy(BytesOf(record) + kHeaderSize, state.Data(), static_cast<size_t>(state.Size()));
  return kRtasNoErr;
}

RtasStatus IPlugProcess::SetStateChunk(uint32_t chunkId, SFicPlugInChunk* record) {
  if (chunkId != mChunkId || !mPlugInstance || !record) return kRtasErrNoSuchChunk;
  IPlugRTAS* plug = mPlugInstance;

  // The size field is all the record says of itself: read no more than it claims, and of that no
  // more than the state can use (one double per parameter; the XML form has no fixed length).
  const int32_t size = SizeFieldOf(record);
  int stateBytes = size > kHeaderSize ? size - kHeaderSize : 0;
  if (!plug->mXmlStateMode) {
    const long long usable = static_cast<long long>(plug->NParams()) * sizeof(double);
    if (stateBytes > usable) stateBytes = static_cast<int>(usable);
  }
  StateChunk state;
  // A chunk that cannot grow stays empty; reading an empty state is a short record.
  if (stateBytes > 0) state.Append(BytesOf(record) + kHeaderSize, stateBytes);
  // What the host has yet to pass back of earlier writes must not undo what this restore sets.
  plug->BeginHostRestore();
  plug->ReadState(&state, 0);

  // Each push takes the plug-in mutex on its own (for its write and echo), so a block may run
  // between the restore and the pushes, or between two pushes.
  for (int i = 0; i < plug->NParams(); ++i) plug->SendRestoredParamToHostControl(i);
  IncrementChangeCounter();
  return kRtasNoErr;
}

RtasStatus IPlugProcess::CompareStateChunk(SFicPlugInChunk* record, bool* matchesOut) {
  if (!record || ChunkIdOf(record) != mChunkId || !mPlugInstance) return kRtasErrNoSuchChunk;
  const int params = mPlugInstance->NParams();
  const long long needed = kHeaderSize + static_cast<long long>(params) * sizeof(double);
  if (SizeFieldOf(record) < needed) {
    // Too short to hold a value per parameter: no match, and nothing read past the record.
    if (matchesOut) *matchesOut = false;
    return kRtasNoErr;
  }
  // Host memory of any alignment: copy the values out before reading them as doubles.
  std::vector<double> values(static_cast<size_t>(params));
  if (params > 0)
    std::memcpy(values.data(), BytesOf(record) + kHeaderSize, values.size() * sizeof(double));
  const bool matches = mPlugInstance->StateMatches(values.data(), 0);
  if (matchesOut) *matchesOut = matches;
  return kRtasNoErr;
}
