// Platform_Files: the folders of the user and the process, and safe writes.
//
// Folder paths end with "/" (the system's folders ended with a backslash;
// path separators follow the platform). GUI thread, except
// Remove_Process_Temp_Folder, which the preview's emergency exit may call
// from the parent watcher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user's home folder, ending with "/": $HOME when it names one (an
// absolute path), else the home the password database gives the user; ""
// when neither knows one. Never a shared folder such as /tmp in its place.
std::string User_Home_Folder();
// $XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_CACHE_HOME or their defaults under
// the user's home; "" when the variable is unset and no home is known (the
// programs refuse to start then: User_Places_Problem).
std::string User_Config_Folder();
std::string User_Data_Folder();
std::string User_Cache_Folder();
// What set the data or the cache folder, for messages: "XDG_DATA_HOME" (or
// "XDG_CACHE_HOME") when the variable did, else "HOME" or "the password
// database's home".
std::string User_Data_Folder_Source();
std::string User_Cache_Folder_Source();
// Why the program cannot find the user's folders ("no home folder: ..."),
// or "" when it can: a run without one would have nowhere of the user's own
// to keep its files.
std::string User_Places_Problem();
// Why the user's files cannot be kept in `folder`: "" when it is a folder
// (made with its parents when missing) the user may write in, else the
// system's word for what is wrong (for example "Not a directory").
std::string Folder_Use_Problem(const std::string& folder);
// The folder of the running program.
std::string Executable_Folder();
// The file name of the running program.
std::string Executable_Name();
// The folder of the read-only data installed for the program `name` where the
// file-system hierarchy puts it: <prefix>/share/<name>/ for a program in
// <prefix>/bin/ (the data folder's place relative to the program's is fixed
// by the build). "" when there is no such folder, as for a program run from
// the build's install tree, whose data lies beside it.
std::string Installed_Data_Folder(const std::string& name);
// True when the user may create and delete files in the folder.
bool Folder_Is_Writable(const std::string& folder);
// Creates a folder and its parents. False when it does not exist afterwards.
bool Make_Folders(const std::string& folder);
bool File_Exists(const std::string& path);

// Why a file to read was refused.
enum class File_Refusal {
  None,
  Missing,      // it (or a folder on its way) does not exist
  Not_Regular,  // a named pipe, a device, a folder, a socket
  Too_Large,    // more bytes than the reader takes
  Unreadable,   // the system refused to open or read it
};

// A regular file open for reading, closed when the object goes. Every file
// the programs read from outside goes through Open: it opens without ever
// waiting (O_NONBLOCK: a named pipe with no writer would block the open, and
// a device never ends), then asks the opened file what it is and refuses
// anything but a regular file, saying what it is. So no path, however it was
// made, can hang a reader or feed it without end.
class Read_Only_File {
 public:
  // std::nullopt when refused: *error (if given) says "<path>: <why>" (for
  // example "a named pipe, not a regular file"), *refusal (if given) which kind.
  static std::optional<Read_Only_File> Open(const std::string& path, std::string* error,
                                            File_Refusal* refusal = nullptr);
  Read_Only_File(Read_Only_File&& other) noexcept : Fd_(other.Fd_), Size_(other.Size_) { other.Fd_ = -1; }
  Read_Only_File& operator=(Read_Only_File&&) = delete;
  Read_Only_File(const Read_Only_File&) = delete;
  ~Read_Only_File();

  int Fd() const { return Fd_; }
  uint64_t Size() const { return Size_; }  // bytes, when it was opened

 private:
  Read_Only_File(int fd, uint64_t size) : Fd_(fd), Size_(size) {}
  int Fd_;
  uint64_t Size_;
};

// The bytes of a regular file of at most `max_bytes`, opened as
// Read_Only_File::Open does; std::nullopt with *error (if given) saying why
// and *refusal (if given) which kind when it is missing, unreadable, not a
// regular file or larger.
std::optional<std::string> Read_File_Capped(const std::string& path, size_t max_bytes, std::string* error,
                                            File_Refusal* refusal = nullptr);

// The file a write to `path` should replace: `path` itself, or, when it is
// a symbolic link, the file the link leads to (through further links), so
// that a user's link to a settings file kept elsewhere stays a link.
// std::nullopt with *error when the links go round or too deep.
std::optional<std::string> Write_Target_Path(const std::string& path, std::string* error);

// The folder of the user's run folders and of what the user's runs share:
// glowsaver/ in the cache folder; the one in the runtime folder
// ($XDG_RUNTIME_DIR; empty when that names no folder).
std::string Runs_Parent();
std::string Runtime_Runs_Parent();

// A folder of this process alone (files a run writes and deletes again, so
// that several runs at once never share them), made on first use under the
// user's cache folder (else the runtime folder: Prepare_Process_Temp_Folder),
// removed by Remove_Process_Temp_Folder (with system calls only, no heap: the
// process's emergency exit uses it).
std::string Process_Temp_Folder();
// Makes this process's folder now. When the cache folder cannot be used
// (XDG_CACHE_HOME naming a file, say) the folder is made under the runtime
// folder $XDG_RUNTIME_DIR instead and *notice says so ("the cache folder
// ... cannot be used: ...; the run's files go to ..."); false, with *notice
// saying why, when neither can be used. *notice stays empty when all is well.
bool Prepare_Process_Temp_Folder(std::string* notice);
void Remove_Process_Temp_Folder();
// The run folders of processes that are gone (a run that was killed leaves
// its folder behind), each ending with "/".
std::vector<std::string> Ended_Run_Folders();
// Removes a folder and everything in it.
void Remove_Folder(const std::string& folder);

// Writes a whole file so that it is either the old file or the new one, never
// a part: the bytes go to a temporary file beside it, are flushed to disk,
// then replace the old file by rename. Parent folders are made. On failure
// the old file is untouched and *error (if given) says why.
bool Write_File_Atomically(const std::string& path, std::string_view bytes, std::string* error);

// Makes `user_folder` offer the files of `installed_folder`: every file there
// that the user folder lacks gets a link to it, so the user folder holds the
// installed data next to what the user adds. Sub-folders are not followed.
void Offer_Installed_Files(const std::string& installed_folder, const std::string& user_folder);
