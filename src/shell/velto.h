// The program module: the objects that live for the whole run and the entry routine.
#pragma once

#include <cstdint>

#include "classlib/ini_class.h"

namespace velto {

// The settings manager of the program, on "velto.INI".
extern INIClass INIMgr;
// The full-window-dragging option as found at start-up (1: on).
extern std::int32_t LCURRENTFDSETTING;
// Handed to the requests that change the option, which take the new value from their numeric
// argument; its content is never read.
extern std::int32_t LADJFDSETTING;

// Brings up the services, runs the program's first procedure (the main window's, Main) and
// tears the services down again. The desktop option is switched off for the run when it was
// on, and put back at the end, also after a fatal error.
void _main(void (*firstProcedure)());

}  // namespace velto
