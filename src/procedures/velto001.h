// The main window's procedure.
#pragma once

namespace velto {

// Runs the main window and returns when it has closed.
void Main();

// The main window's field numbers.
namespace main_window {
inline constexpr int LOOKUPFILE = 1;  // "1º Seleccionar archivo txa"
inline constexpr int BUTTON5 = 2;     // "2º Procesar"
inline constexpr int OKBUTTON = 3;    // "3º Salir"
inline constexpr int PROMPT1 = 4;     // the credit line
}  // namespace main_window

}  // namespace velto
