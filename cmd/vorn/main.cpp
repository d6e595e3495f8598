#include <string>
#include <vector>

#include "app.h"

int main(int argc, char** argv) {
  vorn::app::FdWriter out(1, "standard output");
  vorn::app::FdWriter err(2, "standard error");
  const vorn::app::App app = vorn::app::NewApp(out, err);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vorn::app::Context ctx;
  ctx.ExitsAfterRun = true;
  return app.Run(ctx, args);
}
