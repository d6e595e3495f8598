// Runs one command several times and prints the median wall time, the median CPU time (user
// and system) and the median peak resident memory of the child, and the first run's exit code:
//
//   measure <runs> <stderr-file> <command> [args...]
//   => "<wall ms> <cpu ms> <peak KiB> <exit code>"
//
// On a busy machine the wall time includes waiting for a core; the CPU time does not.
//
// A run is stopped after MEASURE_TIMEOUT seconds (default 120) and may not map more than
// MEASURE_MAX_MIB of memory (default 4096), so one runaway stage cannot take a shared machine
// down. A run over the time limit reports exit code 124 and the remaining runs are skipped;
// one over the memory limit fails the way the program fails when an allocation does.
//
// The child's standard output goes to /dev/null (the account is written, not shown) and its
// standard error to <stderr-file> (kept from the last run). Wall time comes from the monotonic
// clock around fork and wait; peak memory from the child's own rusage, so neither includes a
// shell or a wrapper process.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: measure <runs> <stderr-file> <command> [args...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  if (runs < 1) {
    std::fprintf(stderr, "measure: runs must be at least 1\n");
    return 2;
  }
  const char* errPath = argv[2];
  char** command = argv + 3;

  const long timeoutSeconds = envLong("MEASURE_TIMEOUT", 120);
  const long maxMiB = envLong("MEASURE_MAX_MIB", 4096);

  struct sigaction onAlarm {};
  onAlarm.sa_handler = [](int) {};
  sigaction(SIGALRM, &onAlarm, nullptr);

  std::vector<double> walls;
  std::vector<double> cpus;
  std::vector<long> peaks;
  int firstExit = -1;
  for (int run = 0; run < runs; ++run) {
    const double start = nowMs();
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("measure: fork");
      return 1;
    }
    if (pid == 0) {
      const rlim_t bytes = static_cast<rlim_t>(maxMiB) * 1024 * 1024;
      const rlimit limit{bytes, bytes};
      setrlimit(RLIMIT_AS, &limit);
      const int out = open("/dev/null", O_WRONLY);
      const int err = open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
        return 1;
      }
      kill(pid, SIGKILL);
      timedOut = true;
    }
    alarm(0);
    walls.push_back(nowMs() - start);
    peaks.push_back(usage.ru_maxrss);
    const auto ms = [](const timeval& tv) {
      return static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) / 1e3;
    };
    cpus.push_back(ms(usage.ru_utime) + ms(usage.ru_stime));
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (timedOut) code = 124;
    if (run == 0) firstExit = code;
    if (timedOut) break;
  }
  std::printf("%.2f %.2f %ld %d\n", median(walls), median(cpus), median(peaks), firstExit);
  return 0;
}
