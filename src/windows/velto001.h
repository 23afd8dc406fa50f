// The main window's procedure.
#pragma once

namespace velto {

// Runs the main window and returns when it has closed.
void Main();

}  // namespace velto
