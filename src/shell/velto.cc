#include "shell/velto.h"

#include "os/desktop_option.h"
#include "classlib/error_class.h"
#include "dictionary/VELTOBC0.h"

namespace velto {

INIClass INIMgr;
std::int32_t LCURRENTFDSETTING = 0;
std::int32_t LADJFDSETTING = 0;

namespace {

constexpr unsigned kChangeFlags = SPIF_UPDATEINIFILE | SPIF_SENDCHANGE;

// True from switching the option off until it is on again; a fatal end in between puts it back.
bool dragSwitchedOff = false;
bool haltHookRegistered = false;

void switchDragOn() {
  SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, 1, &LADJFDSETTING, kChangeFlags);
  dragSwitchedOff = false;
}

}  // namespace

void _main(void (*firstProcedure)()) {
  GlobalErrors.Init(GlobalErrorStatus);
  INIMgr.Init("velto.INI", 0, 0);
  DctInit();
  SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &LCURRENTFDSETTING, 0);
  if (LCURRENTFDSETTING == 1) {
    SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, 0, &LADJFDSETTING, kChangeFlags);
    dragSwitchedOff = true;
    // The change went into the user's profile: an end by a fatal error must not leave it off.
    if (!haltHookRegistered) {
      haltHookRegistered = true;
      GlobalErrors.OnHalt([] {
        if (dragSwitchedOff) switchDragOn();
      });
    }
  }

  firstProcedure();

  INIMgr.Update();
  if (LCURRENTFDSETTING == 1) switchDragOn();
  INIMgr.Kill();
}

}  // namespace velto
