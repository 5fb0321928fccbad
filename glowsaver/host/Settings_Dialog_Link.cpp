// Settings_Dialog_Link: the registered maker of the settings dialog.
#include "glowsaver/host/Settings_Dialog_Link.h"

namespace {

Settings_Dialog_Maker& Registered_Maker() {
  static Settings_Dialog_Maker maker;
  return maker;
}

}  // namespace

void Settings_Dialog_Register(Settings_Dialog_Maker maker) { Registered_Maker() = std::move(maker); }

std::unique_ptr<Settings_Dialog> Settings_Dialog_Make() {
  const Settings_Dialog_Maker& maker = Registered_Maker();
  return maker ? maker() : nullptr;
}
