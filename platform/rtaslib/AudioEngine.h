#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RtasTypes.h"

class DirectMidiClient;

/*
 * The host's audio engine, as the library reaches it, and the host side of the stand-in: what
 * the engine answers is scripted through rtaslib::Engine(), and what it was asked is recorded for
 * tests to read back. All of it may be called from any thread (one lock inside).
 */

/** The engine's 16-bit version word (taken as signed), or a negative library error. */
int16_t FicGetVersion();
/** Answers an engine query by selector; 'vqta': 0 while the host renders fixed 32-frame blocks. */
RtasStatus FicGestalt(uint32_t selector, int32_t* answer);
/** The largest block the host renders while its blocks vary, 0 or less when it gives none. */
int32_t FicGetMaximumRTASQuantum();
/**
 * Asks for a direct MIDI client of the given kind; on success (0) *clientOut is the new client,
 * owned by the engine until unregistered. On failure *clientOut is left as it was.
 */
RtasStatus FicRegisterDirectMIDIClient(int32_t kind, const void* instanceDescription,
                                       DirectMidiClient** clientOut);
/** Releases a client; null (nothing was registered) is accepted and does nothing. */
RtasStatus FicUnRegisterDirectMIDIClient(DirectMidiClient* client);

/** Reserves a name reference through which the host's message server addresses an instance. */
int32_t FicSDSReserveName();
/** Sends a token of size bytes to the host's message server, which records a copy. */
RtasStatus FicSDSDispatchToken(const void* token, int32_t size);

namespace rtaslib {

/** What the engine answers; tests change it before they build a process. */
struct EngineScript {
  /** FicGetVersion: 0x0800 reads as host version 5.0.0. */
  int16_t mVersionWord = 0x0800;
  /** FicGestalt('vqta'): 0 for fixed blocks, otherwise variable blocks. */
  int32_t mVariableQuantum = 0;
  /** FicGetMaximumRTASQuantum. */
  int32_t mMaximumQuantum = 0;
  /** Registration succeeds for kinds up to this one (tried from 7 down); 0 grants none. */
  int32_t mHighestGrantedMidiKind = 7;
  /** Registration answers 0 but hands out no client. */
  bool mGrantWithoutClient = false;
  /** Non-zero: the library's group set-up (`CDSPProcessGroup::InitGroup`) fails with this code. */
  RtasStatus mGroupSetUpError = kRtasNoErr;
  /** Non-zero: building a child view from a description (`CNoResourceView`) fails with this code.
   */
  RtasStatus mViewBuildError = kRtasNoErr;
};

/** The engine's script, to change in place. Set it up before processes run. */
EngineScript& Engine();

/** Back to the default script; records cleared; clients still registered are freed. */
void ResetHost();

/** Appends to the record of constructions and destructions (the library's bases, and tests' own).
 */
void RecordLifecycle(const std::string& event);
std::vector<std::string> LifecycleEvents();
void ClearLifecycle();

/** The kinds asked for by FicRegisterDirectMIDIClient, in order. */
std::vector<int32_t> MidiRegistrationAttempts();
/** The clients passed to FicUnRegisterDirectMIDIClient, null included, in order. */
std::vector<const DirectMidiClient*> MidiUnregistrations();
int LiveMidiClientCount();
/** The tokens sent with FicSDSDispatchToken, byte for byte, in order. */
std::vector<std::vector<uint8_t>> DispatchedTokens();
/** The most recently handed-out client that is still registered, or null. */
DirectMidiClient* LastMidiClient();

}  // namespace rtaslib
