/*
 * Routes control values between the process and its host. A write is logged, then either stored at
 * once or queued until the idle call; both paths end in HostSetControl, which stores, calls back
 * and counts. The window port and the view tree are held side by side, so either may arrive first.
 * The chunk callbacks here are fallbacks for a process that overrides nothing, while HostSaveChunk
 * calls them in the order a save needs.
 */
#include "CProcess.h"

#include <cstring>
#include <utility>

#include "AudioEngine.h"

CProcess::CProcess() : mNameReference(FicSDSReserveName()) { rtaslib::RecordLifecycle("CProcess"); }

CProcess::~CProcess() { rtaslib::RecordLifecycle("~CProcess"); }

void CProcess::AppendControl(CPluginControl* control) {
  if (control) mControls.emplace_back(control);
}

CPluginControl* CProcess::ControlAtIndex(int index) const {
  return ControlIndexInRange(index) ? mControls[static_cast<size_t>(index - 1)].get() : nullptr;
}

// The event is logged in both modes, but a bad index leaves no trace. In host-message mode the
// control keeps its old value until BaseIdle delivers the new one, even though the write already
// reports success.
RtasStatus CProcess::WriteControlValue(int index, int32_t value) {
  if (!ControlIndexInRange(index)) return kRtasErrBadControlIndex;
  mSentEvents.push_back({ControlEvent::kWrite, index, value});
  if (mWriteMode == ControlWriteMode::kHostMessage) {
    mPendingMessages.push_back({index, value});
    return kRtasNoErr;
  }
  return HostSetControl(index, value);
}

// Storing comes first so that ApplyHostValue can read the new value from the control; a bad index
// neither calls back nor counts.
RtasStatus CProcess::HostSetControl(int index, int32_t value) {
  RtasStatus status = StoreControlValue(index, value);
  if (status != kRtasNoErr) return status;
  ApplyHostValue(index);
  IncrementChangeCounter();
  return kRtasNoErr;
}

RtasStatus CProcess::StoreControlValue(int index, int32_t value) {
  CPluginControl* control = ControlAtIndex(index);
  if (!control) return kRtasErrBadControlIndex;
  control->SetCachedValue(value);
  // Relaxed order covers the flag alone; it does not make other data written here visible to the
  // reading thread.
  if (index == mMasterBypassIndex) mMasterBypassed.store(value > 0, std::memory_order_relaxed);
  return kRtasNoErr;
}

RtasStatus CProcess::ReadControlValue(int index, int32_t* out) const {
  const CPluginControl* control = ControlAtIndex(index);
  // A bad index takes precedence over a null out.
  if (!control || !out) return control ? kRtasErrBadArgument : kRtasErrBadControlIndex;
  *out = control->GetValue();
  return kRtasNoErr;
}

RtasStatus CProcess::ReadControlDefault(int index, int32_t* out) const {
  const CPluginControl* control = ControlAtIndex(index);
  if (!control || !out) return control ? kRtasErrBadArgument : kRtasErrBadControlIndex;
  *out = control->GetDefaultValue();
  return kRtasNoErr;
}

RtasStatus CProcess::BeginControlGesture(int index) {
  if (!ControlIndexInRange(index)) return kRtasErrBadControlIndex;
  mSentEvents.push_back({ControlEvent::kBeginGesture, index, 0});
  return kRtasNoErr;
}

RtasStatus CProcess::EndControlGesture(int index) {
  if (!ControlIndexInRange(index)) return kRtasErrBadControlIndex;
  mSentEvents.push_back({ControlEvent::kEndGesture, index, 0});
  return kRtasNoErr;
}

void CProcess::BaseIdle() {
  // Only what was sent before this idle comes back now; what the deliveries send in turn waits
  // for the next idle, as it would with a real host.
  std::vector<PendingMessage> delivering;
  // Swapping also keeps the loop valid: a callback that writes again appends to mPendingMessages,
  // not to the vector being walked.
  delivering.swap(mPendingMessages);
  for (const PendingMessage& message : delivering) HostSetControl(message.mIndex, message.mValue);
}

void CProcess::BaseAttachPort(void* port) {
  // Kept even without a tree, so that HostCreateView can hand it to one made later.
  mAttachedPort = port;
  if (mHostViewTree) mHostViewTree->SetPortOfTree(port);
}

CPlugInView* CProcess::HostCreateView() {
  // The tree held so far goes only once there is a new one: the process may still point into it.
  std::unique_ptr<CPlugInView> made(CreateHostView());
  if (!made) return nullptr;
  // The new tree has its port before the move assignment below deletes the old one.
  made->SetPortOfTree(mAttachedPort);
  mHostViewTree = std::move(made);
  return mHostViewTree.get();
}

void CProcess::HostDeleteView() { mHostViewTree.reset(); }

void CProcess::ApplyHostValue(int index) { (void)index; }

RtasStatus CProcess::ReportControlAutomatable(int index, short* out) {
  const CPluginControl* control = ControlAtIndex(index);
  if (!control) return kRtasErrBadControlIndex;
  // A null out is accepted here, unlike in ReadControlValue.
  if (out) *out = control->IsAutomatable() ? 1 : 0;
  return kRtasNoErr;
}

RtasStatus CProcess::GetControlUnderMouse(HostPoint point, int* out) {
  (void)point;
  if (out) *out = 0;
  return kRtasNoErr;
}

RtasStatus CProcess::SetControlHighlight(int index, bool on, short color) {
  (void)index;
  (void)on;
  (void)color;
  return kRtasNoErr;
}

RtasStatus CProcess::GetChunkCount(int32_t* out) {
  if (out) *out = 0;
  return kRtasNoErr;
}

RtasStatus CProcess::GetChunkIdAt(int index, uint32_t* out) {
  (void)index;
  (void)out;
  return kRtasErrNoSuchChunk;
}

RtasStatus CProcess::GetStateChunkSize(uint32_t chunkId, int32_t* sizeOut) {
  (void)chunkId;
  (void)sizeOut;
  return kRtasErrNoSuchChunk;
}

RtasStatus CProcess::GetStateChunk(uint32_t chunkId, SFicPlugInChunk* record) {
  (void)chunkId;
  (void)record;
  return kRtasErrNoSuchChunk;
}

RtasStatus CProcess::SetStateChunk(uint32_t chunkId, SFicPlugInChunk* record) {
  (void)chunkId;
  (void)record;
  return kRtasErrNoSuchChunk;
}

RtasStatus CProcess::CompareStateChunk(SFicPlugInChunk* record, bool* matchesOut) {
  (void)record;
  (void)matchesOut;
  return kRtasErrNoSuchChunk;
}

std::vector<uint8_t> CProcess::HostSaveChunk(uint32_t chunkId) {
  int32_t size = 0;
  // The header-size floor keeps a negative size from reaching the cast to size_t, where it would
  // become a huge allocation.
  if (GetStateChunkSize(chunkId, &size) != kRtasNoErr || size < SFicPlugInChunk::kHeaderSize)
    return {};
  std::vector<uint8_t> record(static_cast<size_t>(size), kHostFieldFill);
  if (GetStateChunk(chunkId, reinterpret_cast<SFicPlugInChunk*>(record.data())) != kRtasNoErr)
    return {};
  // Written after GetStateChunk, so this ID replaces whatever the process left in those bytes.
  std::memcpy(record.data() + SFicPlugInChunk::kChunkIdOffset, &chunkId, sizeof chunkId);
  return record;
}
