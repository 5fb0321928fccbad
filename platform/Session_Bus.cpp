#include "platform/Session_Bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

constexpr const char* Address_Variable = "DBUS_SESSION_BUS_ADDRESS";

// Whether this process set the address itself (the programs it starts are
// then given the environment without it).
bool& Kept_Off() {
  static bool kept_off = false;
  return kept_off;
}

}  // namespace

bool Session_Bus_Found(const char* address, const char* runtime_folder) {
  if (address && *address) return true;
  // libdbus takes $XDG_RUNTIME_DIR/bus when it is a socket of this user,
  // whatever it answers, and autolaunches otherwise.
  if (!runtime_folder || !*runtime_folder) return false;
  const std::string socket = std::string(runtime_folder) + "/bus";
  struct stat status {};
  return lstat(socket.c_str(), &status) == 0 && status.st_uid == getuid() && S_ISSOCK(status.st_mode);
}

void Session_Bus_Keep_Off() {
  if (Session_Bus_Found(std::getenv(Address_Variable), std::getenv("XDG_RUNTIME_DIR"))) return;
  setenv(Address_Variable, Session_Bus_None, 1);
  Kept_Off() = true;
}

bool Session_Bus_Kept_Off() { return Kept_Off(); }

std::vector<std::string> Session_Bus_User_Environment() {
  const size_t name_length = std::strlen(Address_Variable);
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    if (Kept_Off() && std::strncmp(*entry, Address_Variable, name_length) == 0 && (*entry)[name_length] == '=')
      continue;
    entries.emplace_back(*entry);
  }
  return entries;
}

QProcessEnvironment Session_Bus_User_Process_Environment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (Kept_Off()) environment.remove(QString::fromLatin1(Address_Variable));
  return environment;
}
