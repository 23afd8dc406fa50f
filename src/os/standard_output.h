// Standard output as the system has it, for a program that prints much: bytes handed over in
// large blocks go out as such whatever standard output is (a console, NUL, a pipe, a file).
// The C library's own stream may pass a console or a character device its text a line at a
// time, which under some systems costs far more than the text itself.
#pragma once

#include <string_view>

namespace velto::os {

// The line end of text printed this way: CR LF on Windows, as its consoles and tools expect,
// LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view kOutputLineEnd = "\r\n";
#else
inline constexpr std::string_view kOutputLineEnd = "\n";
#endif

// Writes all of `bytes` to standard output, in as few requests as the system allows.
// Answers 0, or the error code (os_file.h) of the first request the system refused (a closed
// pipe, a full disk). Nothing else may write to standard output through the C library in
// between without flushing it first.
int writeStandardOutput(std::string_view bytes);

}  // namespace velto::os
