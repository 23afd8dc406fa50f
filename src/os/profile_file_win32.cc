// The profile-file requests on Windows: the system's own, which resolve a bare file name in the
// Windows directory.
//
// A standard user may not write there. Windows then puts the user's velto.INI in their own
// VirtualStore instead, and reads it back from there, but only for a 32-bit program whose
// manifest asks for no execution level: velto's must never ask for one (scripts/
// check-windows-exe looks), or its settings would be lost. Wine does not virtualise, so the
// tests cannot show it.
#include <windows.h>

#include "os/profile_file.h"

namespace velto::os {

std::string profilePath(const std::string& fileName) {
  if (fileName.find_first_of("\\/:") != std::string::npos) return fileName;
  char folder[MAX_PATH];
  const UINT n = GetWindowsDirectoryA(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return fileName;
  return std::string(folder, n) + "\\" + fileName;
}

std::string readProfileString(const std::string& section, const std::string& key,
                              const std::string& defaultValue, const std::string& fileName) {
  char value[kProfileValueBuffer];
  const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(),
                                           value, static_cast<DWORD>(sizeof value),
                                           fileName.c_str());
  return std::string(value, n < sizeof value ? n : 0);
}

void writeProfileString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& fileName) {
  WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), fileName.c_str());
}

void deleteProfileKey(const std::string& section, const std::string& key,
                      const std::string& fileName) {
  WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, fileName.c_str());
}

}  // namespace velto::os
