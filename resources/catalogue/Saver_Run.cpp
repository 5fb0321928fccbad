/*
 * Runs the saver as a child process for build-time tools. Saver_Work_Folder owns a temporary
 * folder; Saver_Run_Folders puts an install folder and a key store in it and returns the
 * environment changes that point the saver there. Saver_Run starts the program with those changes
 * and sends its stdout and stderr to a log. It then polls the child until it ends or passes its
 * time limit, and turns any failure into an exception carrying the log's text.
 */
#include "resources/catalogue/Saver_Run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

// The process's own environment, the base of the child's before the changes are applied.
extern char** environ;

namespace fs = std::filesystem;

Saver_Work_Folder::Saver_Work_Folder(const std::string& prefix) {
  // mkdtemp replaces the trailing six X characters in place, so afterwards the buffer names the
  // folder it made.
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a temporary folder: " + std::string(std::strerror(errno)));
  Path = pattern;
}

Saver_Work_Folder::~Saver_Work_Folder() {
  std::error_code ignored;  // a leftover temporary folder is harmless
  // The error_code overload reports failure instead of throwing, so the destructor never throws.
  fs::remove_all(Path, ignored);
}

void Saver_Run_Write_File(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::map<std::string, std::string> Saver_Run_Folders(const std::string& program, const fs::path& work) {
  const fs::path install = work / "install";
  fs::create_directories(install);
  // Made absolute so the link resolves from inside the work folder whatever the current folder is.
  fs::create_directory_symlink(fs::absolute(fs::path(program)).parent_path() / "Plugins", install / "Plugins");
  const fs::path key_store = work / "keys.ini";
  Saver_Run_Write_File(key_store, "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\Quenloth]\nPath=" + install.string() + "\n");
  // Saver_Run drops variables whose value is empty, so these four display variables are removed
  // from the child's environment.
  return {
      {"DISPLAY", ""},
      {"WAYLAND_DISPLAY", ""},
      {"QT_QPA_PLATFORM", ""},
      {"XSCREENSAVER_WINDOW", ""},
      {"LIBGL_ALWAYS_SOFTWARE", "1"},
      {"GLOWSAVER_KEY_STORE", key_store.string()},
      {"XDG_CONFIG_HOME", (work / "config").string()},
      {"XDG_DATA_HOME", (work / "data").string()},
      {"XDG_CACHE_HOME", (work / "cache").string()},
  };
}

void Saver_Run(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& changes, const fs::path& log, std::chrono::seconds limit) {
  // Inherited variables named in `changes` are left out first; only non-empty changes are added
  // back. A set value therefore replaces the old entry rather than adding a second one.
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    std::string name = entry.substr(0, entry.find('='));
    if (!changes.count(name)) environment.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (!value.empty()) environment.push_back(name + "=" + value);

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // envp and argv point into strings that stay unchanged until posix_spawn returns.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The log is opened before stdout is copied onto stderr, so both streams go into the truncated
  // log.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
  // Reads the log when the error is built, so the message holds everything the child wrote up to
  // then.
  auto failed = [&](const std::string& why) {
    std::ifstream in(log, std::ios::binary);
    std::string output(std::istreambuf_iterator<char>(in), {});
    return std::runtime_error(why + (output.empty() ? "" : "; the saver wrote:\n" + output));
  };

  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    // Polling with WNOHANG every 20 ms is what lets the deadline be checked; EINTR just retries.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR)
      throw std::runtime_error(std::string("waiting for the saver: ") + std::strerror(errno));
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The blocking wait reaps the killed child, so no zombie is left behind.
      waitpid(pid, &status, 0);
      throw failed("the saver's run did not end within " + std::to_string(limit.count()) + " s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A signal is checked first because the exit code means nothing for a child ended by a signal.
  if (WIFSIGNALED(status)) throw failed("the saver's run ended by signal " + std::to_string(WTERMSIG(status)));
  if (WEXITSTATUS(status) != 0)
    throw failed("the saver's run ended with exit code " + std::to_string(WEXITSTATUS(status)));
}
