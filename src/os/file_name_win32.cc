// The system converts its "A" names through the ANSI code page (the OEM one where a program
// asked it so); the standard library's paths hold the wide names of the "W" requests.
#include <windows.h>

#include "os/file_name.h"

namespace velto::os {

namespace {

UINT namesCodePage() { return AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

}  // namespace

std::filesystem::path pathOf(const std::string& name) {
  if (name.empty()) return {};
  const int size = static_cast<int>(name.size());
  const int n = MultiByteToWideChar(namesCodePage(), 0, name.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(namesCodePage(), 0, name.data(), size, wide.data(), n);
  return std::filesystem::path(std::move(wide));
}

std::string nameOf(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n =
      WideCharToMultiByte(namesCodePage(), 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string name(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(namesCodePage(), 0, wide.data(), size, name.data(), n, nullptr, nullptr);
  return name;
}

}  // namespace velto::os
