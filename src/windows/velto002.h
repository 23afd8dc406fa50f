// The selection procedure: lists the global declarations of the chosen export and writes the
// marked ones into OUTPUT.TXD.
#pragma once

namespace velto {

// Runs the selection window over the file named by NOMBREARCHIVO1, owned by the window that
// is open when it is called, and returns when the window has closed.
void procesar();

}  // namespace velto
