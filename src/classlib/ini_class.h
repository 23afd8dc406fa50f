// The settings manager: keeps window states and its own bookkeeping in a profile (INI) file.
//
// Every operation holds the manager's own lock. Nothing here reports a failure: a file that
// cannot be read reads as empty, a write that fails is lost.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window_geometry.h"
#include "text/fixed_text.h"

namespace velto {

// One window's state on its way between the window and the file.
struct WindowInfo {
  std::int32_t XPos = NoValue;
  std::int32_t YPos = NoValue;
  std::int32_t Width = NoValue;
  std::int32_t Height = NoValue;
  std::uint8_t Maximized = 0;
  std::uint8_t Minimized = 0;
  std::uint8_t Got = 0;
};

// A value read as a decimal number: leading blanks and a minus sign allowed, ends at the first
// character that cannot continue it, 0 when there is no number at all. Values beyond 32 bits
// give the nearest 32-bit one.
std::int32_t numberValue(std::string_view text);

class INIClass {
 public:
  // Storage kinds; only the profile file is used by velto.
  static constexpr std::int32_t kProfileFile = 0;

  INIClass();
  virtual ~INIClass();

  // Stores the name, creates the empty bookkeeping list, runs Fetch(), reads the list.
  void Init(std::string_view fileName, std::int32_t storageKind = kProfileFile,
            std::int32_t extraData = 0);
  // Writes the bookkeeping list and frees it.
  void Kill();

  // Hooks for loading and saving everything at once; velto stores per window instead.
  virtual void Fetch();
  virtual void Update();

  // A window's section, applied to the window right after it opens.
  void Fetch(std::string_view procedure, WindowGeometry& window);
  // The section of a window as stored; Got is 0 when its "Maximize" is neither "Yes" nor "No".
  void FetchWindowInfo(std::string_view procedure, WindowInfo& info);
  // Writes the section; a field holding NoValue is removed from it.
  void UpdateWindowInfo(std::string_view procedure, const WindowInfo& info);
  // The window's state, written when it closes.
  void Update(std::string_view procedure, WindowGeometry& window);

  // The value, or the empty text when the key or section is missing.
  std::string TryFetch(std::string_view section, std::string_view key);
  // Reads into `variable`, its current content the default; a missing key leaves it as it was.
  void Fetch(std::string_view section, std::string_view key, std::int32_t& variable);
  void Fetch(std::string_view section, std::string_view key, std::string& variable);
  void Update(std::string_view section, std::string_view key, std::string_view value);
  void Update(std::string_view section, std::string_view key, std::int32_t value);
  void Remove(std::string_view section, std::string_view key);
  // The n-th (1-based) comma-separated field of the value.
  std::string FetchField(std::string_view section, std::string_view key, std::int32_t n);

  // The bookkeeping list: entries of three texts of up to 99 characters.
  struct Sector {
    FixedText<99> Family;
    FixedText<99> Item;
    FixedText<99> Type;
  };
  const std::vector<Sector>& sectors() const { return sectors_; }

  // Where the file is, as the profile requests resolve the stored name.
  std::string filePath() const;

 protected:
  void FetchQueue(std::string_view section, std::string_view key);
  void UpdateQueue(std::string_view section, std::string_view key);

 private:
  mutable std::recursive_mutex lock_;
  FixedText<260> fileName_;
  std::vector<Sector> sectors_;
};

}  // namespace velto
