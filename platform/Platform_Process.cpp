/*
 * Termination signals, cross-process window messages and child processes for the run. A caught
 * SIGTERM or SIGINT writes its number as one byte into a non-blocking pipe; a poller added to the
 * message pump drains that pipe on the GUI thread and calls the stored handler. The first signal
 * also wakes the deadline thread, which sleeps Signals_Deadline_Ms, runs the deadline function and
 * exits. Channel messages are fixed-size datagrams on abstract Unix sockets named by window
 * handle; a listener's poller posts each one into this process's queue. Children are started with
 * fork and execve, and are reaped and checked through waitpid and /proc.
 */
#include "platform/Platform_Process.h"

#include <QProcess>
#include <QStringList>

#include "platform/Platform_Messages.h"
#include "platform/Session_Bus.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <thread>

namespace {

// The record a datagram carries.
struct Channel_Record {
  uint32_t Message;
  // Always sent as 0; it fills the gap before WParam so the record has no hidden padding and both
  // processes agree on its 24 bytes.
  uint32_t Reserved;
  uint64_t WParam;
  int64_t LParam;
};

// One per process, reached only through State(), so the signal handler, the deadline thread and
// the pollers all share it.
struct Process_State {
  int Signal_Pipe[2] = {-1, -1};
  std::function<void(int)> Signal_Handler;
  int Signal_Poller = 0;
  // The deadline watcher: the signal handler posts the semaphore, the thread
  // waits out the deadline and then runs `Deadline`.
  sem_t Deadline_Start;
  std::function<void()> Deadline;
  // Set only after sem_init succeeded; On_Signal checks it before posting, so an uninitialised
  // semaphore is never posted.
  bool Deadline_Thread = false;
  // The poller id is kept so Channel_Stop_Listening can remove the poller before it closes the
  // socket.
  std::map<Window_Handle, std::pair<int, int>> Listeners; // window -> socket, poller id
};

Process_State& State() {
  static Process_State state;
  return state;
}

// Set by the signal handler; lock-free, so reading it anywhere is safe.
std::atomic<bool> Termination_Pending{false};

// Runs inside the signal handler, so it uses only write and sem_post and restores errno. The
// exchange lets only the first signal start the deadline; every signal still reaches the pipe. A
// write to a full pipe is dropped.
void On_Signal(int number) {
  int saved = errno;
  bool first = !Termination_Pending.exchange(true);
  unsigned char byte = static_cast<unsigned char>(number);
  ssize_t ignored = write(State().Signal_Pipe[1], &byte, 1);
  (void)ignored;
  if (first && State().Deadline_Thread) sem_post(&State().Deadline_Start);
  errno = saved;
}

void Deadline_Watch() {
  auto& s = State();
  while (sem_wait(&s.Deadline_Start) != 0 && errno == EINTR) {
  }
  // Example: 750 ms gives {0 s, 750000000 ns}. nanosleep stores the time left in pause, so an
  // interrupted sleep resumes for the remainder only.
  timespec pause{Signals_Deadline_Ms / 1000, (Signals_Deadline_Ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
  if (s.Deadline) s.Deadline();
  // The process ends here even when Deadline returns or is empty.
  _exit(0);
}

socklen_t Make_Address(Window_Handle window, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::string name = Channel_Name(window);
  // Abstract namespace: a leading NUL byte, then the name.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  // The memset left sun_path[0] as the NUL that marks the abstract namespace. The length counts
  // that NUL and the name but no terminator, because abstract names are compared by their exact
  // bytes.
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

} // namespace

bool Signals_Termination_Pending() { return Termination_Pending.load(); }

// Calling it again replaces the handler. The deadline thread and the pipe are each made only once.
void Signals_Catch_Termination(std::function<void(int)> handler, std::function<void()> deadline) {
  auto& s = State();
  s.Signal_Handler = std::move(handler);
  if (deadline && !s.Deadline_Thread) {
    s.Deadline = std::move(deadline);
    if (sem_init(&s.Deadline_Start, 0, 0) == 0) {
      s.Deadline_Thread = true;
      std::thread(Deadline_Watch).detach();
    }
  }
  if (s.Signal_Pipe[0] < 0) {
    // If the pipe cannot be made, no handler is installed and both signals keep their default
    // action.
    if (pipe2(s.Signal_Pipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
    s.Signal_Poller = Messages_Add_Poller([] {
      unsigned char byte;
      while (read(State().Signal_Pipe[0], &byte, 1) == 1)
        if (State().Signal_Handler) State().Signal_Handler(byte);
    });
  }
  struct sigaction action{};
  action.sa_handler = On_Signal;
  sigemptyset(&action.sa_mask);
  // System calls the signal interrupts on other threads resume rather than fail with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

std::string Channel_Name(Window_Handle window) { return "glowsaver-window-" + std::to_string(window); }

bool Channel_Send(Window_Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // A fresh socket per message; sendto fails when no process has bound the name, which makes the
  // result false.
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address;
  socklen_t length = Make_Address(window, address);
  Channel_Record record{message, 0, wparam, lparam};
  bool sent = sendto(fd, &record, sizeof record, 0, reinterpret_cast<sockaddr*>(&address), length) ==
              static_cast<ssize_t>(sizeof record);
  close(fd);
  return sent;
}

bool Channel_Listen(Window_Handle window) {
  auto& s = State();
  // A second listen for the same window binds nothing new.
  if (s.Listeners.count(window)) return true;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  sockaddr_un address;
  socklen_t length = Make_Address(window, address);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    close(fd);
    return false;
  }
  // Drains every whole datagram waiting at each pump. The socket is non-blocking, so an empty
  // queue ends the loop at once.
  int poller = Messages_Add_Poller([fd, window] {
    Channel_Record record;
    while (recv(fd, &record, sizeof record, 0) == static_cast<ssize_t>(sizeof record))
      Post_Message(window, record.Message, static_cast<uintptr_t>(record.WParam), static_cast<intptr_t>(record.LParam));
  });
  s.Listeners[window] = {fd, poller};
  return true;
}

void Channel_Stop_Listening(Window_Handle window) {
  auto& s = State();
  auto it = s.Listeners.find(window);
  if (it == s.Listeners.end()) return;
  // The poller goes first so it never reads the descriptor after it is closed.
  Messages_Remove_Poller(it->second.second);
  close(it->second.first);
  s.Listeners.erase(it);
}

bool Process_Start_Detached(const std::string& program, const std::vector<std::string>& arguments,
                            std::string* error, int64_t* pid) {
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.setProgram(QString::fromStdString(program));
  process.setArguments(list);
  process.setProcessEnvironment(Session_Bus_User_Process_Environment());
  qint64 started = 0;
  if (process.startDetached(&started)) {
    if (pid) *pid = started;
    return true;
  }
  if (error) *error = process.errorString().toStdString();
  return false;
}

int64_t Process_Start_Child(const std::string& program, const std::vector<std::string>& arguments,
                            std::string* error) {
  // Everything the child needs is made before the fork: between fork and
  // exec a child of a threaded process may make system calls only.
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers stay valid because words and environment outlive the fork and exec.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = Session_Bus_User_Environment();
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // The child tells a failed exec through this pipe (closed by a good one).
  int report[2];
  // The write end has O_CLOEXEC: a successful exec closes it, and the parent's read then sees end
  // of file.
  if (pipe2(report, O_CLOEXEC) != 0) {
    if (error) *error = std::strerror(errno);
    return -1;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have ended before the line above took effect.
    if (getppid() != parent) _exit(0);
    sigset_t none;
    sigemptyset(&none);
    // The child inherits this thread's signal mask; it is cleared so the program starts with no
    // signal blocked.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Whatever this process ignores, the child starts with the defaults:
    // the SIGTERM that ties it to this process must end it.
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) signal(sig, SIG_DFL);
    // execve does no PATH search, so program must name the file itself.
    execve(argv[0], argv.data(), envp.data());
    const int why = errno;
    (void)!write(report[1], &why, sizeof why);
    _exit(127);
  }
  // Without closing this copy of the write end, the parent's read would never see end of file.
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    if (error) *error = std::strerror(errno);
    return -1;
  }
  int why = 0;
  ssize_t n;
  do n = read(report[0], &why, sizeof why);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof why)) {
    // The failed child has already exited with 127; it is reaped here so no zombie is left.
    waitpid(pid, nullptr, 0);
    if (error) *error = program + ": " + std::strerror(why);
    return -1;
  }
  return pid;
}

int Process_Child_Ended(int64_t pid) {
  if (pid <= 0) return -1;
  int status = 0;
  pid_t done;
  // WNOHANG returns 0 while the child runs, which makes the result -1. Example: a child ended by
  // SIGTERM (15) gives 143.
  do done = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  while (done < 0 && errno == EINTR);
  if (done != static_cast<pid_t>(pid)) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

void Process_Signal(int64_t pid, int signal) {
  if (pid > 0) kill(static_cast<pid_t>(pid), signal);
}

bool Process_Running(int64_t pid) {
  if (pid <= 0) return false;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[512];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  // The state follows the name in brackets, which may itself hold brackets.
  const char* end = std::strrchr(text, ')');
  // In /proc stat the state letter follows the last ')' and a space; Z (zombie) and X (dead) count
  // as not running.
  return end && end[1] == ' ' && end[2] != 'Z' && end[2] != 'X';
}
