// The desktop's system-parameter request, for the full-window-dragging option.
//
// On Windows it is the system's own request. Elsewhere there is no such option: the request
// does nothing, answers failure and leaves the value alone. Tests put a fake in its place.
#pragma once

namespace velto {

// <windows.h> defines these as macros with the same values; then its macros serve.
#ifndef SPI_GETDRAGFULLWINDOWS
inline constexpr unsigned SPI_GETDRAGFULLWINDOWS = 38;  // pvParam: where the current value goes
#endif
#ifndef SPI_SETDRAGFULLWINDOWS
inline constexpr unsigned SPI_SETDRAGFULLWINDOWS = 37;  // uiParam: the new value
#endif
#ifndef SPIF_UPDATEINIFILE
inline constexpr unsigned SPIF_UPDATEINIFILE = 1;  // write the change to the user's profile
#endif
#ifndef SPIF_SENDCHANGE
inline constexpr unsigned SPIF_SENDCHANGE = 2;  // tell every top-level window about it
#endif

// Nonzero when the request succeeded.
using SystemParametersRequest = int (*)(unsigned action, unsigned uiParam, void* pvParam,
                                        unsigned fWinIni);

// Forwards to the request in force.
int SystemParametersInfoA(unsigned action, unsigned uiParam, void* pvParam, unsigned fWinIni);

// Puts `request` in place of the system's (null puts the system's back); returns the one it
// replaces.
SystemParametersRequest setSystemParametersRequest(SystemParametersRequest request);

// The operating system's own request.
int systemParametersRequest(unsigned action, unsigned uiParam, void* pvParam, unsigned fWinIni);

}  // namespace velto
