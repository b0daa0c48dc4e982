#pragma once

#include <cstdint>

#include "CEffectGroup.h"

class CCustomView;
class CEffectProcess;

/**
 * The bundle's process group: tells the host who makes the plug-in, offers one effect type per
 * input-output pair of the plug-in's channel configuration, registers the editor's view class and
 * creates a process for every instance the host inserts. [main thread]
 */
class IPlugGroup : public CEffectGroup {
 public:
  /** Channel-format code the host uses for a channel count it has no format for. */
  static constexpr int32_t kNoStemFormat = -1;
  /** Category of a keyword that names none. */
  static constexpr int32_t kUnknownCategory = 0x2000;

  /** Maker, plug-in name and version, and the group's capability. */
  IPlugGroup();
  ~IPlugGroup() override = default;

  /** The library's set-up (which builds the effect types), then the view class "IPlugDigiView". */
  void InitGroup() override;

  /** The host's category value of a keyword such as "Dynamics" (exact match). */
  static int32_t CategoryOfKeyword(const char* keyword);
  /** The host's channel-format code for a channel count; kNoStemFormat for 0 and above 8. */
  static int32_t StemFormatOfChannels(int channels);
  /**
   * One effect type per blank-separated "%d-%d" pair of channelIOText, in order, with the type IDs
   * 'EFN1', 'EFN2'. The last input of a pair with two or more is the side chain, not part of the
   * type's input format. A pair that does not read as two numbers makes no type and uses no ID;
   * pairs past the last type ID make none.
   */
  void BuildEffectTypesFrom(const char* channelIOText, const char* categoryKeyword);

 protected:
  /** From the plug-in's channel configuration "2-1" in the category "Dynamics". */
  void BuildEffectTypes() override;
};

/** The process creator of every effect type: a new `IPlugProcessRTAS` for the plug-in's ID. */
CEffectProcess* CreateRtasProcess();
/** The creator of the view class "IPlugDigiView": a view without a bridge. */
CCustomView* CreateDigiView();
