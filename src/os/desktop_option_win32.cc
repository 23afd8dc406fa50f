/*
 * Passes the request on to Windows and reduces its answer to 1 or 0.
 */
#include "os/desktop_option.h"

#include <windows.h>

namespace velto {

int systemParametersRequest(unsigned action, unsigned uiParam, void* pvParam, unsigned fWinIni) {
  return ::SystemParametersInfoA(action, uiParam, pvParam, fWinIni) ? 1 : 0;
}

}  // namespace velto
