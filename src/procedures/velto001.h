// The main window's procedure.
#pragma once

#include <string>

namespace velto {

// Runs the main window and returns when it has closed.
void Main();

// The export the program was started with: the next Main chooses it as soon as its window is
// open, as if it had been picked in the file dialog, and processes it at once, as if "2º
// Procesar" had been pressed. One that does not open is told, and nothing is chosen. Empty:
// none; each Main takes it only once.
void ChooseAtStart(std::string file);

// The main window's field numbers.
namespace main_window {
inline constexpr int LOOKUPFILE = 1;  // "1º Seleccionar archivo txa"
inline constexpr int BUTTON5 = 2;     // "2º Procesar"
inline constexpr int OKBUTTON = 3;    // "3º Salir"
inline constexpr int PROMPT1 = 4;     // the credit line
}  // namespace main_window

}  // namespace velto
