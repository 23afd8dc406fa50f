// The desktop program velto. It reads no arguments of its own; Qt takes its usual ones.
#include "ui/window.h"
#include "procedures/velto001.h"
#include "shell/velto.h"

int main(int argc, char** argv) {
  return velto::ui::runDesktop(argc, argv, [] { velto::_main(&velto::Main); });
}
