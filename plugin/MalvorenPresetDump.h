#pragma once

#include <string>

class IPlugBase;

/**
 * The developer preset dump: the current values of 23 parameters as the source text of a factory
 * preset (a `MakePresetFromNamedParams` call), so that a developer can paste it into the
 * plug-in's constructor. The plug-in writes it on a Shift-click on the editor's click area.
 */

/** One parameter of the dump: its enumerator name, index, how its value is written. */
struct PresetDumpRow {
  const char* mEnumName;
  int mParamIndex;
  int mKind;  // kParamKindInt: written as an int truncated toward zero; kParamKindDouble: a double
  const char* mFormat;
};

inline constexpr int kPresetDumpRowCount = 23;

/** The rows in file order: the parameters the factory preset "Reset" names, in its order. */
extern const PresetDumpRow kPresetDumpTable[kPresetDumpRowCount];

/** The dump's file name; it is always written straight into the folder holding the bundle. */
inline constexpr char kPresetDumpFileName[] = "preset.txt";

/** The dump text for plug's current values; plug has the plug-in's parameters. [plug-in mutex
 * held] */
std::string PresetDumpText(const IPlugBase& plug);

/**
 * The dump file's path in folder: folder, one "/", then "preset.txt". Empty when folder is not an
 * absolute path (an unknown bundle gives an empty folder, and a relative one would put the file
 * wherever the host's working directory happens to be).
 */
std::string PresetDumpPath(const std::string& folder);

/**
 * Writes text as the dump file in folder, replacing an earlier dump. The file is opened without
 * following a symbolic link, so a link planted under the dump's name cannot redirect the write
 * out of the folder. False, with the reason in error (when given), when folder is not absolute or
 * the file cannot be opened, written or closed. [main thread]
 */
bool WritePresetDumpFile(const std::string& folder, const std::string& text,
                         std::string* error = nullptr);
