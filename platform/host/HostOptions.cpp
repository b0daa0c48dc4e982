#include "HostOptions.h"

#include <cerrno>
#include <cstdlib>

namespace {

bool ParseBlockSize(const std::string& text, int* out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The range is checked while the value is still a long, so a large number cannot wrap into the
  // valid range when it is narrowed to int. "512k" fails because parsing stops at the k.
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
  // The defaults go in before the loop so that --bundle and --out-dir can replace them. For a
  // repeated option the last value stands, except for --set, which collects.
  options->mBundle = defaultBundle;
  options->mOutDir = defaultOutDir;
  // mOutDir is filled from the default either way, so only this flag can tell that the user named
  // a folder.
  bool outDirGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::string value;
    bool hasValue = false;
    const size_t equals = option.find('=');
    // Only arguments that begin with "--" are split, so an input file named "a=b.wav" stays whole.
    // The first '=' divides: "--set=Mode=Internal" gives the option "--set" and the value
    // "Mode=Internal".
    if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
      hasValue = true;
    }
    // Takes the option's value from "--option=value" or the next argument.
    auto takeValue = [&]() {
      // An attached value counts even when it is empty, so "--png=" sets an empty path and does
      // not consume the next argument.
      if (hasValue) return true;
      if (i + 1 >= args.size()) {
        *error = "option " + option + " needs a value";
        return false;
      }
      // Moves the loop's own index on, so the value is not read again as an argument. Whatever
      // comes next is taken, even with a leading dash: "-o --quiet" names a file "--quiet".
      value = args[++i];
      return true;
    };

    if (option == "-h" || option == "--help") {
      // The loop goes on after this, so a later bad argument still makes Parse fail.
      options->mHelp = true;
    } else if (option == "-q" || option == "--quiet") {
      options->mQuiet = true;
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
      // Checks the form alone. Whether the name and value exist is known only once there is a
      // process, when HostedInstance::Apply resolves them.
      if (!HostControlSettings::Parse(value, &setting, error)) return false;
      // Order is kept because settings are applied one after another; a later one for the same
      // parameter overrides the earlier.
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
      // Reached by arguments that do not start with a dash. A file whose name does start with one
      // can be given as "./-take.wav".
      options->mInput = args[i];
    } else {
      *error = "more than one input file: '" + options->mInput + "' and '" + args[i] + "'";
      return false;
    }
  }
  // Help is answered before the checks below, so --help needs neither an input nor an output.
  if (options->mHelp) return true;

  if (options->mInput.empty()) {
    // These options have no meaning for the demo, which picks its own file names. "--format float"
    // still passes, as it leaves mKeepInputFormat at its default; --set, --block, --bundle and
    // --quiet work in both cases.
    if (!options->mOutput.empty() || !options->mSideChain.empty() || !options->mPng.empty() ||
        options->mKeepInputFormat) {
      *error =
          "--output, --sidechain, --png and --format need an input file; the demo writes "
          "into --out-dir";
      return false;
    }
  } else {
    // Only the output is required with an input file; the side chain and the picture stay
    // optional.
    if (options->mOutput.empty()) {
      *error = "an input file needs --output FILE for the ridden programme";
      return false;
    }
    // The folder would have no effect with an input file, so it is refused rather than silently
    // ignored.
    if (outDirGiven) {
      *error = "--out-dir is for the demo; with an input file give --output (and --png)";
      return false;
    }
  }
  // Catches "--out-dir=" in the demo. The test also runs with an input file, where mOutDir still
  // holds defaultOutDir, so callers must pass a default that is not empty.
  if (options->mOutDir.empty()) {
    *error = "--out-dir needs a folder";
    return false;
  }
  return true;
}

std::string HostOptions::Usage(const std::string& program) {
  // The text is one raw string, printed exactly as laid out, with only the program name inserted.
  // Its figures are typed by hand: the block sizes 512 and 65536 repeat kDefaultBlockSize and
  // kMaxBlockSize, the exit statuses 0 to 3 repeat the kExit constants, and the Automation names
  // repeat the table in HostControlSettings.cpp. A change to any of those has to be made here as
  // well.
  return "Usage: " + program + R"( [options] [INPUT]

Loads the Malvoren plug-in bundle through its entry points, as Pro Tools would,
inserts one instance of its mono effect type and rides a programme through it
with the host's transport playing. Prints the input and output loudness, the
output's true peak, the range of gain applied and the latency. Files of any
length are read, ridden and written block by block in the same memory.

Without INPUT it rides a built-in demo programme (20 s of speech-like phrases
at levels between -38 and -16 dBFS with pauses, plus a side chain whose level
steps up by 10 dB half way) and writes into --out-dir:
  demo-input.wav, demo-sidechain.wav   the programme and its side chain
  demo-ridden.wav                      the ridden programme (32-bit float)
  demo-editor.png                      the plug-in's editor after the ride
The demo rides with side chain only when a side-chain Mode is set.

Options:
  -o, --output FILE     where the ridden programme goes (needed with INPUT)
      --sidechain FILE  an audio file for the side-chain input (same sample
                        rate; cut or padded with silence to the input's length)
      --png FILE        also write a PNG snapshot of the editor after the ride
      --format F        float (default): write the container the output's name
                        gives (.wav, .w64, .rf64, .aif or .aiff: 32-bit float;
                        .flac: 24-bit PCM), a 32-bit float WAV file for any
                        other name; input: write the input's container and
                        sample format, whatever the name (PCM samples are
                        rounded and limited to full scale)
      --set NAME=VALUE  set a parameter before the ride, as an edit in the host;
                        may be given many times, applied in order
      --block N         host block size in frames, 1 to 65536 (default 512)
  -q, --quiet           no progress line (it is shown on a terminal only, for
                        programmes longer than a few seconds)
      --out-dir DIR     the demo's folder (default: out/ in the source folder
                        this host was built from)
      --bundle PATH     the plug-in bundle (default: the one built with this
                        host)
  -h, --help            this text

Input files: WAV, BWF, RF64, W64, AIFF or FLAC; 8, 16, 24 or 32-bit PCM or
32 or 64-bit float; 8 to 384 kHz. A stereo (or wider) file is ridden on its
first channel. The ridden file is mono at the input's rate, aligned with the
input (the plug-in's latency is compensated); a WAV file that would pass 4 GiB
is written as RF64. The input's broadcast chunk (BWF) and text chunks (title,
comment, ...) come through where the output's container holds them. Samples
that are not numbers are read as silence (the summary counts them). A file
that holds fewer frames than its header declares (cut short, or damaged) is a
failed read that says how far it got. Every output is written to a temporary
file beside it, made before the ride (an output that cannot be made fails at
once), and all are put in place together only when all are complete, so a
failed write leaves an existing file as it was; an output that is the same
file as an input, or as the other output, is refused before anything is read
or written. Interrupted (SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE), the host
removes its temporary files and ends by that signal (exit status 128 + its
number); a signal it was started with ignored (nohup) stays ignored.

The loudness figures are by ITU-R BS.1770: integrated loudness in LUFS,
loudness range (LRA) in LU, true peak in dBTP (4x oversampled). The output's
figures are those of the samples as written (PCM rounded and limited).

Parameters (names and values as the host shows them; case is ignored):
  TargetLevel  -90..0 dB (-18)    the level the ride aims at, on the plug-in's
                 own meter; that meter hears a mono track on both of its
                 detector channels, so a mono track reads 3 dB above its
                 LUFS level (-18 lands near -21 LUFS)
  Mode         Internal | SideChain1 | SideChain2   (Internal)
                 SideChain1: the side chain keys the gate;
                 SideChain2: ride toward the side chain's level
  RangeMin, RangeMax  -24..24 dB (-9, 9)   the gain range of the ride
  Sensitivity  10..3000 ms (400)  gain smoothing
  NoiseLevel   -90..0 dB (-48)    gate threshold of the detector
  IdleGain     -24..24 dB (0)     gain while the gate is closed
  GainHold     off | on (off)     hold the last gain while the gate is closed;
                 through pauses the room noise comes up with it
  PreDelay     0..3000 ms (0)     look-ahead, reported to the host as latency
  Volume       -24..24 dB (0)     output volume
  FilterMode   off | on (off)     band filter on the detector:
  LowCut, HighCut  10..22000 Hz (300, 3400)   a corner at or above 0.49 times
                 the sample rate is designed there
  EnableNoiseDetection  off | on (off)   a separate noise meter opens the gate
  NoiseDetectionTiming  1..3000 ms (100) its time constant
  Sync         off | on (off)     ride only while the transport plays
  AB           off | on (off)     compare: gain 1 instead of the ride gain
  Automation   off | write | read (or 0, 1, 2; off); CurrentGain -24..24 dB
               is the gain read back with Automation=read
  ScopeXScale, ScopeXOffset, ScopeYScale, ScopeYOffset  0..1;
  ScopeInputOnOff, ScopeOutputOnOff, ScopeGainOnOff, ScopeRideOnOff,
  ScopePauseOnOff, ScopeReset, ScopeScreenOn  off | on   the editor's scope
  "Master Bypass"  off | on (off)  the host's bypass
A setting that does nothing or is not taken as given is warned about: a
side-chain Mode without --sidechain, --sidechain with Mode=Internal, a side
chain shorter or longer than the input (padded with silence or cut), a band
corner at or above 0.49 times the sample rate, RangeMin above RangeMax or
LowCut above HighCut (the plug-in then uses the values it put in order).

Exit status:
  0  every requested output was written (the demo's snapshot is left out,
     with a note, when the bundle brings no window system)
  1  an input or the bundle could not be read, or an output could not be
     written (an existing output is left as it was)
  2  a bad command line or parameter setting, or an output that is the same
     file as an input or as the other output (nothing read or written)
  3  out of memory, or a fault inside the host (nothing left half-written)
  128 + N  ended by signal N (its temporary files removed)
)";
}
