#include "HostOptions.h"

#include <cerrno>
#include <cstdlib>

namespace {

bool ParseBlockSize(const std::string& text, int* out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || errno != 0 || *end != '\0' || value < 1 || value > HostOptions::kMaxBlockSize)
    return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace

bool HostOptions::Parse(const std::vector<std::string>& args, const std::string& defaultBundle,
                        const std::string& defaultOutDir, HostOptions* options,
                        std::string* error) {
  *options = HostOptions();
  options->mBundle = defaultBundle;
  options->mOutDir = defaultOutDir;
  bool outDirGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::string value;
    bool hasValue = false;
    const size_t equals = option.find('=');
    if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
      hasValue = true;
    }
    // Takes the option's value from "--option=value" or the next argument.
    auto takeValue = [&]() {
      if (hasValue) return true;
      if (i + 1 >= args.size()) {
        *error = "option " + option + " needs a value";
        return false;
      }
      value = args[++i];
      return true;
    };

    if (option == "-h" || option == "--help") {
      options->mHelp = true;
    } else if (option == "-o" || option == "--output") {
      if (!takeValue()) return false;
      options->mOutput = value;
    } else if (option == "--sidechain") {
      if (!takeValue()) return false;
      options->mSideChain = value;
    } else if (option == "--png") {
      if (!takeValue()) return false;
      options->mPng = value;
    } else if (option == "--out-dir") {
      if (!takeValue()) return false;
      options->mOutDir = value;
      outDirGiven = true;
    } else if (option == "--bundle") {
      if (!takeValue()) return false;
      options->mBundle = value;
    } else if (option == "--set") {
      if (!takeValue()) return false;
      ParamSetting setting;
      if (!HostControlSettings::Parse(value, &setting, error)) return false;
      options->mSettings.push_back(setting);
    } else if (option == "--block") {
      if (!takeValue()) return false;
      if (!ParseBlockSize(value, &options->mBlockSize)) {
        *error = "bad block size '" + value + "': a whole number from 1 to " +
                 std::to_string(kMaxBlockSize);
        return false;
      }
    } else if (option == "--format") {
      if (!takeValue()) return false;
      if (value == "float") {
        options->mKeepInputFormat = false;
      } else if (value == "input") {
        options->mKeepInputFormat = true;
      } else {
        *error = "bad format '" + value + "': float or input";
        return false;
      }
    } else if (!option.empty() && option[0] == '-') {
      *error = "unknown option " + option;
      return false;
    } else if (options->mInput.empty()) {
      options->mInput = args[i];
    } else {
      *error = "more than one input file: '" + options->mInput + "' and '" + args[i] + "'";
      return false;
    }
  }
  if (options->mHelp) return true;

  if (options->mInput.empty()) {
    if (!options->mOutput.empty() || !options->mSideChain.empty() || !options->mPng.empty() ||
        options->mKeepInputFormat) {
      *error =
          "--output, --sidechain, --png and --format need an input file; the demo writes "
          "into --out-dir";
      return false;
    }
  } else {
    if (options->mOutput.empty()) {
      *error = "an input file needs --output FILE for the ridden programme";
      return false;
    }
    if (outDirGiven) {
      *error = "--out-dir is for the demo; with an input file give --output (and --png)";
      return false;
    }
  }
  if (options->mOutDir.empty()) {
    *error = "--out-dir needs a folder";
    return false;
  }
  return true;
}

std::string HostOptions::Usage(const std::string& program) {
  return "Usage: " + program + R"( [options] [INPUT.wav]

Loads the Malvoren plug-in bundle through its entry points, as Pro Tools would,
inserts one instance of its mono effect type and rides a programme through it
with the host's transport playing. Prints the input and output loudness, the
range of gain applied and the latency.

Without INPUT.wav it rides a built-in demo programme (20 s of speech-like
phrases at levels between -38 and -16 dBFS with pauses, plus a side chain
whose level steps up by 10 dB half way) and writes into --out-dir:
  demo-input.wav, demo-sidechain.wav   the programme and its side chain
  demo-ridden.wav                      the ridden programme (32-bit float)
  demo-editor.png                      the plug-in's editor after the ride

Options:
  -o, --output FILE     where the ridden programme goes (needed with INPUT.wav)
      --sidechain FILE  a WAV file for the side-chain input (same sample rate;
                        cut or padded with silence to the input's length)
      --png FILE        also write a PNG snapshot of the editor after the ride
      --format F        float (default): write 32-bit float; input: write the
                        input's sample format (16/24-bit PCM are rounded and
                        limited to full scale)
      --set NAME=VALUE  set a parameter before the ride, as an edit in the host;
                        may be given many times, applied in order
      --block N         host block size in frames, 1 to 65536 (default 512)
      --out-dir DIR     the demo's folder (default: out/ in the source folder
                        this host was built from)
      --bundle PATH     the plug-in bundle (default: the one built with this
                        host)
  -h, --help            this text

Input files: WAV, 16-bit or 24-bit PCM or 32-bit float, 8 to 384 kHz; a file
with more than one channel gives its first. The ridden file is mono at the
input's rate, aligned with the input (the plug-in's latency is compensated).
Samples that are not numbers are read as silence (the summary counts them).

Parameters (names and values as the host shows them; case is ignored):
  TargetLevel  -90..0 dB (-18)    the level the ride aims at
  Mode         Internal | SideChain1 | SideChain2   (Internal)
                 SideChain1: the side chain keys the gate;
                 SideChain2: ride toward the side chain's level
  RangeMin, RangeMax  -24..24 dB (-9, 9)   the gain range of the ride
  Sensitivity  10..3000 ms (400)  gain smoothing
  NoiseLevel   -90..0 dB (-48)    gate threshold of the detector
  IdleGain     -24..24 dB (0)     gain while the gate is closed
  GainHold     off | on (off)     hold the last gain while the gate is closed
  PreDelay     0..3000 ms (0)     look-ahead, reported to the host as latency
  Volume       -24..24 dB (0)     output volume
  FilterMode   off | on (off)     band filter on the detector:
  LowCut, HighCut  10..22000 Hz (300, 3400)
  EnableNoiseDetection  off | on (off)   a separate noise meter opens the gate
  NoiseDetectionTiming  1..3000 ms (100) its time constant
  Sync         off | on (off)     ride only while the transport plays
  AB           off | on (off)     compare: gain 1 instead of the ride gain
  Automation   0 off, 1 write, 2 read (0); CurrentGain -24..24 dB is the gain
               read back with Automation=2
  ScopeXScale, ScopeXOffset, ScopeYScale, ScopeYOffset  0..1;
  ScopeInputOnOff, ScopeOutputOnOff, ScopeGainOnOff, ScopeRideOnOff,
  ScopePauseOnOff, ScopeReset, ScopeScreenOn  off | on   the editor's scope
  "Master Bypass"  off | on (off)  the host's bypass

Exit status: 0 when the ride was written; 1 when a file or the bundle could
not be read or written; 2 for a bad command line or parameter setting.
)";
}
