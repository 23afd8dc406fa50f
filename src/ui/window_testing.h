// For the tests of each window system: one small window that has a control of every kind, the
// same for both, so that what one backend is tested for the other is tested for on the same
// definition.
#pragma once

#include <functional>
#include <string>

#include "ui/window.h"

namespace velto::ui::testing {

// The fields of the test window, in creation order.
enum : int { kList = 1, kFirst = 2, kDefault = 3, kCounter = 4, kPrompt = 5 };

// A 200 x 100 window: a list with a name and a mark column that takes the left double-click,
// two buttons (the second the default one), a counter showing `counter`, and its prompt.
inline WindowDef testWindow(std::function<std::string()> counter) {
  WindowDef def;
  def.title = "Prueba \xBA";
  def.width = 200;
  def.height = 100;
  ControlDef list;
  list.kind = ControlKind::kList;
  list.x = 4, list.y = 4, list.width = 120, list.height = 90;
  list.format = "60L(2)|~Nombre~@s10@4C(2)|~Exportar~@s2@";
  list.alertKeys = {kMouseLeft2};
  ControlDef first;
  first.kind = ControlKind::kButton;
  first.text = "Uno";
  first.x = 130, first.y = 4, first.width = 60, first.height = 14;
  ControlDef second = first;
  second.text = "Dos";
  second.y = 24;
  second.defaultButton = true;
  ControlDef value;
  value.kind = ControlKind::kString;
  value.x = 160, value.y = 60, value.width = 26, value.height = 10;
  value.value = std::move(counter);
  ControlDef prompt;
  prompt.kind = ControlKind::kPrompt;
  prompt.text = "Cuenta:";
  prompt.x = 130, prompt.y = 60;
  def.controls = {list, first, second, value, prompt};
  return def;
}

}  // namespace velto::ui::testing
