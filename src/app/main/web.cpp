// Brindell in a web page. The page puts the data file in /data and the
// browser's stored layout files in /layouts before this runs.
#include <emscripten.h>

#include "app/brindell.h"
#include "platform/host/web/web_host.h"
#include "platform/program_end.h"

// clang-format off
EM_JS(void, web_ended, (int status), { Module.page.ended(status); });
// clang-format on

int main() {
  int status = 0;
  try {
    brindell::WebHost host;
    brindell::Machine machine(host, "/layouts");
    status = brindell::brindellMain(machine, "/data");
  } catch (const brindell::ProgramEnd& end) { status = end.status; }
  web_ended(status);
  return status;
}
