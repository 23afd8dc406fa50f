// A service of the process that a window system, or a test, puts its own in place of for a
// while (the message boxes, the file dialog): the one in force, and the one that serves until
// another is installed, and again whenever none is; and an installation for a while.
#pragma once

namespace velto::ui {

template <class Service>
class Replaceable {
 public:
  explicit constexpr Replaceable(Service& fallback) : fallback_(fallback), current_(&fallback) {}
  Replaceable(const Replaceable&) = delete;
  Replaceable& operator=(const Replaceable&) = delete;

  Service& current() const { return *current_; }
  // Installs `service` (not owned; null puts the fallback back). Returns the one it replaces.
  Service* replace(Service* service) {
    Service* replaced = current_;
    current_ = service ? service : &fallback_;
    return replaced;
  }

 private:
  Service& fallback_;
  Service* current_;
};

// `service` installed by `install` (setMessageBoxes, setFileDialog) for as long as this lives;
// the one before is put back after.
template <class Service, Service* (*install)(Service*)>
class Installed {
 public:
  explicit Installed(Service& service) : before_(install(&service)) {}
  ~Installed() { install(before_); }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

 private:
  Service* before_;
};

}  // namespace velto::ui
