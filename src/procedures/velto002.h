// The selection procedure: lists the global declarations of the chosen export and writes the
// marked ones into OUTPUT.TXD.
#pragma once

namespace velto {

// Runs the selection window over the file named by NOMBREARCHIVO1, owned by the window that
// is open when it is called, and returns when the window has closed.
void procesar();

// The selection window's field numbers, in creation order.
namespace selection_window {
inline constexpr int LIST1 = 1;         // the declarations
inline constexpr int OKBUTTON = 2;      // "Listo / generar txd"
inline constexpr int CANCELBUTTON = 3;  // "Salir"
inline constexpr int IDENTS = 4;        // the counter
inline constexpr int PROMPT1 = 5;       // "Variables:"
inline constexpr int BUTTON5 = 6;       // "Ordenar Alfabetico"
inline constexpr int BUTTON3 = 7;       // "Marcar Todas"
inline constexpr int BUTTON3_2 = 8;     // "Desmarcar Todas"
}  // namespace selection_window

}  // namespace velto
