#pragma once

// Runs the built host program as a child process, the way a user's shell would, with what a test
// needs to see around it: its exit status, its output, its peak memory, a limit on the size of the
// files it may write, and a terminal for its standard error.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

struct HostLaunch {
  std::vector<std::string> mArgs;
  /** Largest file the host may write, in bytes; beyond it a write fails as on a full disk. */
  long long mFileSizeLimit = -1;
  /** Standard error on a terminal of its own rather than a file. */
  bool mTerminal = false;
  /** Optional: called with the child's id once it is started, before the host waits for it. */
  std::function<void(pid_t child)> mWhileRunning = nullptr;
};

struct HostResult {
  int mStatus = -1;  // the exit status, or 128 + the signal's number as a shell gives it
  int mSignal = 0;   // the signal that ended it, or 0 when it exited
  std::string mOut;
  std::string mErr;
  long mPeakKilobytes = 0;  // the child's own peak resident memory
};

inline std::string SlurpFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

/** Runs the host with launch's arguments; its output files are kept in folder. */
inline HostResult RunHost(const HostLaunch& launch, const std::string& folder) {
  const std::string outPath = folder + "/host-stdout.txt";
  const std::string errPath = folder + "/host-stderr.txt";
  int master = -1;
  int slave = -1;
  if (launch.mTerminal) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    ::grantpt(master);
    ::unlockpt(master);
    // Held open here too, so the terminal stays up however early the child opens or leaves it.
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
  }
  std::vector<std::string> args = launch.mArgs;
  args.insert(args.begin(), MALVOREN_HOST_BINARY);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    if (launch.mTerminal) {
      ::dup2(slave, STDERR_FILENO);
    } else {
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, STDERR_FILENO);
    }
    if (launch.mFileSizeLimit >= 0) {
      // Ignored, the signal turns into a failing write, as a full disk's would be.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(launch.mFileSizeLimit),
                         static_cast<rlim_t>(launch.mFileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // A host ended by SIGQUIT leaves no core file among the files a test compares.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (launch.mWhileRunning) launch.mWhileRunning(child);
  HostResult result;
  int raw = 0;
  rusage usage{};
  if (launch.mTerminal) {
    // Read while the child runs, so a full terminal buffer never stops it.
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    bool done = false;
    while (!done) {
      done = ::wait4(child, &raw, WNOHANG, &usage) == child;
      ssize_t got;
      while ((got = ::read(master, buffer, sizeof buffer)) > 0)
        result.mErr.append(buffer, size_t(got));
      if (!done) ::usleep(2000);
    }
    ::close(slave);
    ::close(master);
  } else {
    ::wait4(child, &raw, 0, &usage);
  }
  if (WIFSIGNALED(raw)) {
    result.mSignal = WTERMSIG(raw);
    result.mStatus = 128 + result.mSignal;
  } else {
    result.mStatus = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  result.mPeakKilobytes = usage.ru_maxrss;
  result.mOut = SlurpFile(outPath);
  if (!launch.mTerminal) result.mErr = SlurpFile(errPath);
  ::unlink(outPath.c_str());
  ::unlink(errPath.c_str());
  return result;
}
