/*
 * Writes the current parameter values as C++ source for a preset call into a file in the plug-in
 * bundle's folder. DumpPresetSource gets the folder from the graphics object, and the whole text
 * is built from the dump table before the file is opened. The writer derives the path and hands
 * any failure back as a string, leaving the printing to DumpPresetSource.
 */
#include "MalvorenPresetDump.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "IGraphics.h"
#include "IParam.h"
#include "IPlugBase.h"
#include "Malvoren.h"
#include "MalvorenParams.h"
#include "WDL_String.h"

// clang-format off
const PresetDumpRow kPresetDumpTable[kPresetDumpRowCount] = {
  {"kFiltermode",      kFiltermode,      kParamKindInt,    "%d"},
  {"kLowCut",          kLowCut,          kParamKindDouble, "%.1lf"},
  {"kHighCut",         kHighCut,         kParamKindDouble, "%.1lf"},
  {"kInputmode",       kInputmode,       kParamKindInt,    "%d"},
  {"kTargetLevel",     kTargetLevel,     kParamKindDouble, "%.1lf"},
  {"kSensitivityMode", kSensitivityMode, kParamKindDouble, "%.1lf"},
  {"kPreDelay",        kPreDelay,        kParamKindDouble, "%.1lf"},
  {"kRangeMin",        kRangeMin,        kParamKindDouble, "%.1lf"},
  {"kRangeMax",        kRangeMax,        kParamKindDouble, "%.1lf"},
  {"kVolume",          kVolume,          kParamKindDouble, "%.1lf"},
  {"kAB",              kAB,              kParamKindInt,    "%d"},
  {"kAutomation",      kAutomation,      kParamKindInt,    "%d"},
  {"kSync",            kSync,            kParamKindInt,    "%d"},
  {"kXScale",          kXScale,          kParamKindDouble, "%.1lf"},
  {"kXOffset",         kXOffset,         kParamKindDouble, "%.1lf"},
  {"kYScale",          kYScale,          kParamKindDouble, "%.1lf"},
  {"kYOffset",         kYOffset,         kParamKindDouble, "%.1lf"},
  {"kInputOnOff",      kInputOnOff,      kParamKindInt,    "%d"},
  {"kOutputOnOff",     kOutputOnOff,     kParamKindInt,    "%d"},
  {"kGainOnOff",       kGainOnOff,       kParamKindInt,    "%d"},
  {"kRideOnOff",       kRideOnOff,       kParamKindInt,    "%d"},
  {"kPauseOnOff",      kPauseOnOff,      kParamKindInt,    "%d"},
  {"kScreenOn",        kScreenOn,        kParamKindInt,    "%d"},
};
// clang-format on

namespace {

// The indentation of the generated call, as it sits in the constructor's source.
constexpr char kArgumentIndent[] = "\t\t\t\t\t\t\t";
// Stands between a name and its value on the same line, not at the start of a line.
constexpr char kValueIndent[] = "\t\t\t\t";

void AppendFormatted(std::string& text, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  // vsnprintf returns the length the full text would need, not what it stored. A 300-character
  // piece returns 300 while the buffer holds 255 and the terminator, hence the limit below; a
  // negative result means an error and appends nothing.
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // Every piece of the dump is a short name or number; a longer one is cut, never overrun.
  if (length > 0)
    text.append(buffer, std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1));
}

}  // namespace

std::string PresetDumpText(const IPlugBase& plug) {
  std::string text;
  AppendFormatted(text, "%s\n", "mmax_presets++;");
  AppendFormatted(text, "%s\n", "MakePresetFromNamedParams(\"xxx\",");
  // The generated call states the number of name and value pairs ahead of the pairs themselves.
  AppendFormatted(text, "%s%d,\n", kArgumentIndent, kPresetDumpRowCount);
  for (int row = 0; row < kPresetDumpRowCount; ++row) {
    const PresetDumpRow& entry = kPresetDumpTable[row];
    const IParam* param = plug.GetParam(entry.mParamIndex);
    // A missing parameter still produces a pair, with value 0, so the number of pairs matches the
    // count already written.
    const double value = param ? param->mCurrent : 0.0;
    AppendFormatted(text, "%s%s,", kArgumentIndent, entry.mEnumName);
    text += kValueIndent;
    // Variadic arguments are not converted to suit the format, so the kind has to agree with
    // mFormat: an int for %d, a double for %.1lf. Doubles are rounded to one decimal, so -18.04 is
    // dumped as -18.0.
    if (entry.mKind == kParamKindInt) {
      AppendFormatted(text, entry.mFormat, static_cast<int>(value));
    } else {
      AppendFormatted(text, entry.mFormat, value);
    }
    // The last pair gets no comma, since the closing parenthesis follows it.
    text += row + 1 < kPresetDumpRowCount ? ",\n" : "\n";
  }
  AppendFormatted(text, "%s%s\n", kArgumentIndent, ");");
  return text;
}

std::string PresetDumpPath(const std::string& folder) {
  // Relative folders are turned down as well as empty ones, and the empty result is what
  // WritePresetDumpFile tests for. The empty test must come first, because front() needs at least
  // one character.
  if (folder.empty() || folder.front() != '/') return std::string();
  std::string path = folder;
  if (path.back() != '/') path += '/';
  return path + kPresetDumpFileName;
}

bool WritePresetDumpFile(const std::string& folder, const std::string& text, std::string* error) {
  // Returns false so that each failure can store its reason and leave in one statement; error may
  // be null.
  auto fail = [error](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  const std::string path = PresetDumpPath(folder);
  if (path.empty()) return fail("the folder of the plug-in bundle is unknown");

  // Created, or emptied when it exists ("wb"); a symbolic link at the name is refused.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return fail(path + ": " + std::strerror(errno));
  // On success the stream owns the descriptor and fclose closes both. On failure the descriptor
  // still has to be closed here.
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    // Saved first because close may overwrite errno.
    const int reason = errno;
    ::close(fd);
    return fail(path + ": " + std::strerror(reason));
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int writeReason = errno;
  // fwrite may only have filled the stream's buffer, so a full disk can first show up when fclose
  // flushes it. The close runs even after a failed write, to release the stream, which is why that
  // errno was saved above.
  const bool closed = std::fclose(file) == 0;
  if (!written) return fail(path + ": " + std::strerror(writeReason));
  if (!closed) return fail(path + ": " + std::strerror(errno));
  return true;
}

// ApplyParamChange calls this with the plug-in mutex held, so the file is written under that lock.
void Malvoren::DumpPresetSource(IGraphics* graphics) {
  if (!graphics) return;
  WDL_String folder;
  graphics->BundleFolderPath(&folder);
  std::string error;
  // A developer's tool: nothing is shown to the user, but a dump that did not land is said so
  // on the console rather than passed over.
  if (!WritePresetDumpFile(folder.Get(), PresetDumpText(*this), &error))
    std::fprintf(stderr, "Malvoren: preset dump not written: %s\n", error.c_str());
}
