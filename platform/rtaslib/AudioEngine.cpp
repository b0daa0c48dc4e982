/*
 * Plays the host's audio engine from one shared state: callers ask through the Fic functions, a
 * script decides the answers, and the requests are recorded for later reading. Apart from the
 * accessor that hands out the script, each entry point holds the state's single lock while it
 * works, and the record readers return copies. Registered MIDI clients are owned here and handed
 * out as bare pointers, valid until they are unregistered or the host is reset.
 */
#include "AudioEngine.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "DirectMidiClient.h"

namespace {

// mLiveClients owns the clients, while mMidiUnregistrations keeps bare pointers that may already
// be freed, so use those for comparison only.
struct EngineState {
  std::mutex mLock;
  rtaslib::EngineScript mScript;
  std::vector<std::string> mLifecycle;
  std::vector<int32_t> mMidiAttempts;
  std::vector<const DirectMidiClient*> mMidiUnregistrations;
  std::vector<std::unique_ptr<DirectMidiClient>> mLiveClients;
  std::vector<std::vector<uint8_t>> mTokens;
  int32_t mLastNameReference = 0;
};

// Built on the first call, so code running during static initialisation elsewhere can already use
// it.
EngineState& State() {
  static EngineState state;
  return state;
}

}  // namespace

int16_t FicGetVersion() {
  std::lock_guard<std::mutex> hold(State().mLock);
  return State().mScript.mVersionWord;
}

RtasStatus FicGestalt(uint32_t selector, int32_t* answer) {
  if (!answer) return kRtasErrBadArgument;
  std::lock_guard<std::mutex> hold(State().mLock);
  // An unknown selector leaves the answer untouched.
  if (selector != FourCC("vqta")) return kRtasErrBadArgument;
  *answer = State().mScript.mVariableQuantum;
  return kRtasNoErr;
}

int32_t FicGetMaximumRTASQuantum() {
  std::lock_guard<std::mutex> hold(State().mLock);
  return State().mScript.mMaximumQuantum;
}

RtasStatus FicRegisterDirectMIDIClient(int32_t kind, const void* instanceDescription,
                                       DirectMidiClient** clientOut) {
  (void)instanceDescription;
  if (!clientOut) return kRtasErrBadArgument;
  std::lock_guard<std::mutex> hold(State().mLock);
  EngineState& state = State();
  // Recorded before the kind is checked, so refusals are listed too. With a highest granted kind
  // of 5, asking for 7, 6 and 5 records all three and only the last succeeds.
  state.mMidiAttempts.push_back(kind);
  if (kind < 1 || kind > state.mScript.mHighestGrantedMidiKind) return kRtasErrBadArgument;
  // Success without a client leaves *clientOut unchanged, so a caller must set it to null
  // beforehand to recognise this case.
  if (state.mScript.mGrantWithoutClient) return kRtasNoErr;
  state.mLiveClients.push_back(std::make_unique<DirectMidiClient>(kind));
  *clientOut = state.mLiveClients.back().get();
  return kRtasNoErr;
}

RtasStatus FicUnRegisterDirectMIDIClient(DirectMidiClient* client) {
  std::lock_guard<std::mutex> hold(State().mLock);
  EngineState& state = State();
  // Both records are made before the pointer is examined, so null and unknown clients appear in
  // them as well.
  state.mLifecycle.push_back("FicUnRegisterDirectMIDIClient");
  state.mMidiUnregistrations.push_back(client);
  if (!client) return kRtasNoErr;
  auto found = std::find_if(
      state.mLiveClients.begin(), state.mLiveClients.end(),
      [client](const std::unique_ptr<DirectMidiClient>& live) { return live.get() == client; });
  if (found == state.mLiveClients.end()) return kRtasErrBadArgument;
  // Erasing destroys the client, which ends every pointer to it.
  state.mLiveClients.erase(found);
  return kRtasNoErr;
}

int32_t FicSDSReserveName() {
  std::lock_guard<std::mutex> hold(State().mLock);
  // Incremented before it is returned, so the first reference is 1 and 0 is not the first one
  // handed out.
  return ++State().mLastNameReference;
}

RtasStatus FicSDSDispatchToken(const void* token, int32_t size) {
  if (!token || size < 0) return kRtasErrBadArgument;
  const auto* bytes = static_cast<const uint8_t*>(token);
  std::lock_guard<std::mutex> hold(State().mLock);
  // The bytes are copied, so the caller may reuse its buffer at once; size 0 records an empty
  // token.
  State().mTokens.emplace_back(bytes, bytes + size);
  return kRtasNoErr;
}

namespace rtaslib {

EngineScript& Engine() { return State().mScript; }

// The name reference counter is left running, so names reserved after a reset differ from earlier
// ones.
void ResetHost() {
  std::lock_guard<std::mutex> hold(State().mLock);
  EngineState& state = State();
  state.mScript = EngineScript();
  state.mLifecycle.clear();
  state.mMidiAttempts.clear();
  state.mMidiUnregistrations.clear();
  state.mLiveClients.clear();
  state.mTokens.clear();
}

void RecordLifecycle(const std::string& event) {
  std::lock_guard<std::mutex> hold(State().mLock);
  State().mLifecycle.push_back(event);
}

std::vector<std::string> LifecycleEvents() {
  std::lock_guard<std::mutex> hold(State().mLock);
  return State().mLifecycle;
}

void ClearLifecycle() {
  std::lock_guard<std::mutex> hold(State().mLock);
  State().mLifecycle.clear();
}

std::vector<int32_t> MidiRegistrationAttempts() {
  std::lock_guard<std::mutex> hold(State().mLock);
  return State().mMidiAttempts;
}

std::vector<const DirectMidiClient*> MidiUnregistrations() {
  std::lock_guard<std::mutex> hold(State().mLock);
  return State().mMidiUnregistrations;
}

int LiveMidiClientCount() {
  std::lock_guard<std::mutex> hold(State().mLock);
  return static_cast<int>(State().mLiveClients.size());
}

std::vector<std::vector<uint8_t>> DispatchedTokens() {
  std::lock_guard<std::mutex> hold(State().mLock);
  return State().mTokens;
}

// Clients are appended on registration and erasing keeps their order, so the last element is the
// newest one left. The engine still owns it.
DirectMidiClient* LastMidiClient() {
  std::lock_guard<std::mutex> hold(State().mLock);
  return State().mLiveClients.empty() ? nullptr : State().mLiveClients.back().get();
}

}  // namespace rtaslib
