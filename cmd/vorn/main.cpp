#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app.h"

int main(int argc, char** argv) {
  vorn::app::FdWriter out(1, "standard output");
  vorn::app::FdWriter err(2, "standard error");
  vorn::app::App app = vorn::app::NewApp(out, err);
  // The run's results, kept past the output so they are not freed node by node.
  std::unique_ptr<vorn::app::LifeResult> retained;
  app.Retain = &retained;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int code = app.Run(vorn::app::Context{}, args);
  // exit() instead of returning: main's locals, the results among them, are not destroyed, and
  // the kernel takes the whole heap back at once. Every byte is already written (the writers
  // write straight to the descriptors), and the leak checker still sees the results reachable.
  std::exit(code);
}
