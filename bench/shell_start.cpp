// The program as it starts (its configured shell with the embedded page, handlers and set-up hook),
// reporting on standard output when the main page's first load has finished; it then runs its
// event loop like the program until it is asked to end.

#include <iostream>

#include "main/app_main.h"
#include "main/handlers.h"

int main() {
  auto app = nimbra::main::configured_app().build();
  if (!app) {
    std::cerr << "Error building app: " << app.error() << std::endl;
    return 1;
  }
  while (!(*app)->page_loaded("main")) {
    nimbra::shell::desktop_app::iterate(true);
  }
  std::cout << "loaded" << std::endl;
  return (*app)->run(&nimbra::main::handle_run_event);
}
