// Platform_Process: what reaches a process from outside besides its windows'
// events: termination signals, and window messages from other processes.
//
// Signals: SIGTERM and SIGINT (how XScreenSaver and its settings program end
// a run) are caught and turned into a call of the given handler on the GUI
// thread, at the next message pump, so the run ends the orderly way; a
// watcher thread ends the process if that has not happened in time.
//
// Channel: a message for a window of another process (message 984 from a
// full-screen run to the settings dialog that started it) travels as a
// datagram on a local socket named after the window handle; the process that
// owns the window listens on that name and posts what arrives into its own
// queue. GUI thread only.
#pragma once

#include "platform/Platform_Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Catches SIGTERM and SIGINT; `handler` gets the signal number on the GUI thread.
// `deadline` (may be empty) is the last resort: when the process still runs
// Signals_Deadline_Ms after the first signal (the GUI thread is stuck in a
// long decode, a buffer swap, a modal loop that does not look), it runs on a
// watcher thread of its own and must end the process without the heap.
void Signals_Catch_Termination(std::function<void(int)> handler, std::function<void()> deadline = {});
// How long a run may take to end the orderly way after SIGTERM or SIGINT:
// well under a second, so that the process is gone within one even when a
// busy machine delays the watcher's wake-up and the process's own exit.
inline constexpr int Signals_Deadline_Ms = 750;
// True once SIGTERM or SIGINT has arrived (set by the signal handler itself,
// so a modal loop that never pumps our queue can still look at it).
bool Signals_Termination_Pending();

// The socket name of a window handle (abstract namespace, no file).
std::string Channel_Name(Window_Handle window);
// Sends a message to a window of another process. False when no process
// listens for that window (the message is lost, as a message to a window that
// no longer exists).
bool Channel_Send(Window_Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Starts listening for messages to `window` (a window of this process);
// what arrives is posted to it. False when the name is taken.
bool Channel_Listen(Window_Handle window);
void Channel_Stop_Listening(Window_Handle window);

// Starts `program` with `arguments` (an argument list, never a shell) as a
// process of its own that this one does not wait for. False with *error (if
// given) when it could not be started.
bool Process_Start_Detached(const std::string& program, const std::vector<std::string>& arguments,
                            std::string* error = nullptr, int64_t* pid = nullptr);
// Starts `program` with `arguments` as a child of this process, tied to it:
// the child gets SIGTERM when this process ends, however it ends (killed
// too), so no child outlives the run that started it. Returns its pid, or
// -1 with *error (if given) when it could not be started. The child must be
// reaped with Process_Child_Ended.
// Both give the program the environment as this run found it
// (Session_Bus_User_Environment: no session-bus setting of this run's own).
int64_t Process_Start_Child(const std::string& program, const std::vector<std::string>& arguments,
                            std::string* error = nullptr);
// How a child of Process_Start_Child ended, once it has (it is reaped then):
// its exit code, or 128 + the signal that ended it; -1 while it runs (or for
// a pid that is no child of this process). Never waits.
int Process_Child_Ended(int64_t pid);
// Sends `signal` to the process `pid` (nothing for pid <= 0). Any thread,
// also a signal handler's.
void Process_Signal(int64_t pid, int signal);

// True while the process `pid` runs (false once it has ended, also while it
// waits to be reaped).
bool Process_Running(int64_t pid);
