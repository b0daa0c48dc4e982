#pragma once

/**
 * The host transport as the host reports it. A caller creates the record with these defaults and
 * passes it to `IPlugBase::QueryTransport`; a host that cannot say writes nothing, and a tempo of
 * -1.0 then means "no transport information".
 */
struct TransportInfo {
  double mBeatsPerMinute = -1.0;
  double mSamplePosition = -1.0;
  double mQuarterNotes = -1.0;
  double mBarStart = -1.0;
  double mLoopStart = -1.0;
  double mLoopEnd = -1.0;
  int mMeterTop = 4;
  int mMeterBottom = 4;
  bool mIsPlaying = false;
  bool mIsLooping = false;
};
