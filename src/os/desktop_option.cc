/*
 * Sends system-parameter requests through a replaceable function pointer, so that a test can
 * answer in the system's place.
 */
#include "os/desktop_option.h"

namespace velto {

namespace {

// Never null: the setter turns null into the system's request, so the forwarder calls it
// unchecked.
SystemParametersRequest current = &systemParametersRequest;

}  // namespace

int SystemParametersInfoA(unsigned action, unsigned uiParam, void* pvParam, unsigned fWinIni) {
  return current(action, uiParam, pvParam, fWinIni);
}

SystemParametersRequest setSystemParametersRequest(SystemParametersRequest request) {
  SystemParametersRequest old = current;
  current = request ? request : &systemParametersRequest;
  return old;
}

}  // namespace velto
