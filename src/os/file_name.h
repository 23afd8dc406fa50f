// Names of files as the system's file requests take them, and the std::filesystem paths the
// standard library reckons with. On Windows a name is bytes of the code page the "A" requests
// read it in (the ANSI one), and a path built from those bytes as they are would read them in
// another and give back other bytes: a folder "Se\xF1or" would come back in UTF-8, a name no
// request finds. Elsewhere a name is its bytes, and a path holds them as they are.
#pragma once

#include <filesystem>
#include <string>

namespace velto::os {

// The path that the name `name` stands for, and back: nameOf(pathOf(n)) is n, byte for byte.
std::filesystem::path pathOf(const std::string& name);
std::string nameOf(const std::filesystem::path& path);

// The folder `name` lies in: "." for a bare name, the root itself for a name in the root ("/",
// "C:\"), otherwise without a separator at its end.
std::string folderOf(const std::string& name);
// The last part of `name`, after its folder: empty when `name` ends in a separator.
std::string leafOf(const std::string& name);
// The name of `leaf` in the folder `name` lies in ("C:\x\OUTPUT.TXD" and "OUTPUT.TXA":
// "C:\x\OUTPUT.TXA"); a bare name gives `leaf` alone.
std::string siblingOf(const std::string& name, const std::string& leaf);

}  // namespace velto::os
