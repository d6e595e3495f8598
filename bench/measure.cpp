// Runs commands several times, round by round (one run of each in turn, so a change in the
// host's load falls on all of them alike), and prints for each command a line with the median
// wall time, the median CPU time (user and system) and the median peak resident memory of the
// child, and the first run's exit code:
//
//   measure <runs> <stderr-prefix> <command> [args...] [-- <command> [args...]]...
//   => "<wall ms> <cpu ms> <peak KiB> <exit code>" per command, in the order given
//
// On a busy machine the wall time includes waiting for a core; the CPU time does not.
//
// A run is stopped after MEASURE_TIMEOUT seconds (default 120) and may not map more than
// MEASURE_MAX_MIB of memory (default 4096), so one runaway stage cannot take a shared machine
// down. A run over the time limit reports exit code 124 and that command's remaining runs are
// skipped; one over the memory limit fails the way the program fails when an allocation does.
//
// The child's standard output goes to /dev/null (the account is written, not shown) and the
// standard error of the i-th command (from 0) to <stderr-prefix>.<i> (kept from its last run).
// Wall time comes from the monotonic clock around fork and wait; peak memory from the child's
// own rusage, so neither includes a shell or a wrapper process.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

long envLong(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value > 0 ? value : fallback;
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Figures {
  std::vector<double> walls;
  std::vector<double> cpus;
  std::vector<long> peaks;
  int firstExit = -1;
  bool stopped = false;
};

// One run of `command`; false when the process could not be started or waited for.
bool runOnce(char** command, const std::string& errPath, long timeoutSeconds, long maxMiB, Figures& figures) {
  const double start = nowMs();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("measure: fork");
    return false;
  }
  if (pid == 0) {
    const rlim_t bytes = static_cast<rlim_t>(maxMiB) * 1024 * 1024;
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    const int out = open("/dev/null", O_WRONLY);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    execvp(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // The alarm interrupts the blocking wait (no SA_RESTART), so timing needs no polling.
  alarm(static_cast<unsigned>(timeoutSeconds));
  bool timedOut = false;
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("measure: wait4");
      return false;
    }
    kill(pid, SIGKILL);
    timedOut = true;
  }
  alarm(0);
  figures.walls.push_back(nowMs() - start);
  figures.peaks.push_back(usage.ru_maxrss);
  const auto ms = [](const timeval& tv) {
    return static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) / 1e3;
  };
  figures.cpus.push_back(ms(usage.ru_utime) + ms(usage.ru_stime));
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (timedOut) code = 124;
  if (figures.firstExit < 0) figures.firstExit = code;
  figures.stopped = timedOut;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: measure <runs> <stderr-prefix> <command> [args...] [-- <command> [args...]]...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  if (runs < 1) {
    std::fprintf(stderr, "measure: runs must be at least 1\n");
    return 2;
  }
  const std::string errPrefix = argv[2];
  // Each "--" ends a command: it is replaced by the null that execvp needs.
  std::vector<char**> commands{argv + 3};
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") != 0) continue;
    argv[i] = nullptr;
    if (i + 1 < argc) commands.push_back(argv + i + 1);
  }
  for (char** command : commands) {
    if (command[0] == nullptr) {
      std::fprintf(stderr, "measure: empty command\n");
      return 2;
    }
  }

  const long timeoutSeconds = envLong("MEASURE_TIMEOUT", 120);
  const long maxMiB = envLong("MEASURE_MAX_MIB", 4096);

  struct sigaction onAlarm {};
  onAlarm.sa_handler = [](int) {};
  sigaction(SIGALRM, &onAlarm, nullptr);

  std::vector<Figures> figures(commands.size());
  for (int run = 0; run < runs; ++run) {
    for (size_t c = 0; c < commands.size(); ++c) {
      if (figures[c].stopped) continue;
      if (!runOnce(commands[c], errPrefix + "." + std::to_string(c), timeoutSeconds, maxMiB, figures[c])) return 1;
    }
  }
  for (const Figures& f : figures) {
    std::printf("%.2f %.2f %ld %d\n", median(f.walls), median(f.cpus), median(f.peaks), f.firstExit);
  }
  return 0;
}
