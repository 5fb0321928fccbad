// Transfer_Form: the manager's transfer windows: a small modal window that
// fetches from the catalogue server and shows the transfer's progress (the
// status line, speed, bytes, the bar with its percentage, the client's state
// in the status bar, and HALT once the transfer is under way).
//
// TForm_of_Get_Update fetches the catalogue and the entries' missing files
// (Catalogue_Update decides which); TForm_of_File_Downloader fetches the
// selected entry's installer into a folder of the user's own and starts it.
// Each begins 100 ms after it is shown. HALT shows as soon as a transfer
// runs; it (and SIGTERM or SIGINT) stops the transfer and ends the manager.
// The close box and Esc stop a running transfer and close the window once
// its procedure has ended. A transfer that stalls, drips or takes too long
// ends by the limits of Transfer_Limits, and so does a whole update; the
// window then stays open saying what happened, and so it does when the
// update cannot get the catalogue (the server cannot be reached, answers an
// error, sends too much or breaks off), after the update has gone on with
// the copy on disk, and when a download fails. Its headline then no longer
// says that it is fetching. The status line and the status bar show their
// whole texts, wrapped where a text is longer than a line (a long server
// name); the window grows downward to hold them. Made and shown modally by
// the main window; GUI thread.
#pragma once

#include "saverdeck/Deck_Catalogue.h"
#include "saverdeck/Deck_Startup.h"
#include "saverdeck/Http_Fetch.h"
#include "saverdeck/Transfer_Meter.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <string>

class Gradient_Group_Box;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class Wrapped_Text;

class TTransfer_Form : public QDialog {
 public:
  // True once HALT was pressed: the manager is to end.
  bool Halted() const { return Halted_; }
  // The status line, the status bar and the headline (tests and the procedures read them).
  std::string Init_Text() const;
  std::string Status_Text() const;
  std::string Headline_Text() const;

 protected:
  // `headline` while the procedure runs; `ended_headline` once it has
  // ended without doing what it was for (Show_Outcome).
  TTransfer_Form(QWidget* owner, const std::string& server, const std::string& headline,
                 const std::string& ended_headline, const std::string& header, bool percent);
  // The form's procedure, run once by the start timer.
  virtual void Timer_LaunchTimer() = 0;
  // One GET with the window's progress display (see Http_Fetcher::Get).
  Fetch_Result Fetch(const std::string& target, size_t max_bytes,
                     const std::function<bool(const char*, size_t, std::string*)>& sink = {});
  void Set_Init(const std::string& text);
  void Set_Position(int position);
  // How the procedure ended, when it did not do what it was for: the status
  // line shows `text` over the rows of the speed and the bar, wrapped, in
  // place of the transfer's figures, and the headline is the ended one.
  void Show_Outcome(const std::string& text);
  // The catalogue server's address, as requests use it.
  const std::string& Server() const { return IdHTTP1.Server(); }
  // The procedure has ended: a close asked for meanwhile takes effect.
  void Procedure_Ended();
  // True once HALT, a signal, the close box or Esc asked the procedure to stop.
  bool Stop_Requested() const { return Halted_ || Close_Requested_; }
  // The limits of this window's transfers (read once, from the environment).
  const Transfer_Limits& Limits() const { return Limits_; }
  // The update's end: no request runs past `clock_ms` (Clock_Now_Us / 1000).
  void Set_Deadline(int64_t clock_ms, const std::string& why) { IdHTTP1.Set_Deadline(clock_ms, why); }

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

  Transfer_Meter Meter_;
  bool Running_ = false;

 private:
  void Show_Meter();
  void Set_Status(const std::string& text);
  // Places the status line and the status bar for their texts, and sizes
  // the window to hold them.
  void Fit_Texts();
  void BitBtn_HALTClick();
  // The close box or Esc: a running transfer is stopped, the window closes
  // when the procedure has ended.
  void Close_Asked();

  Transfer_Limits Limits_;
  Http_Fetcher IdHTTP1;
  QTimer Timer_Launch;
  QTimer Termination_Watch_;
  std::string Ended_Headline_;
  Gradient_Group_Box* glGroupBox_Main = nullptr;
  QLabel* glStaticText_Header_ScreenSaver = nullptr;
  Wrapped_Text* glLabel_INIT = nullptr;
  QLabel* glLabel_SPEED = nullptr;
  QLabel* glLabel_Procents = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QLabel* glLabel_BYTES = nullptr;
  QLabel* glLabel_TOTAL_SIZE = nullptr;
  QPushButton* BitBtn_HALT = nullptr;
  QStatusBar* StatusBar = nullptr;
  Wrapped_Text* Status_Line_ = nullptr;  // the status bar's text
  bool Close_Requested_ = false;
  bool Halted_ = false;
  bool Started_ = false;
  bool Began_ = false;  // the running request's body has begun
  int64_t Count_ = 0;   // bytes of it received
};

// The catalogue update. `refresh` makes the main window read the catalogue
// again; it runs when the update has ended, however it went.
class TForm_of_Get_Update : public TTransfer_Form {
 public:
  TForm_of_Get_Update(QWidget* owner, const std::string& server, const Deck_Folders& folders,
                      std::function<void()> refresh);

 protected:
  void Timer_LaunchTimer() override;

 private:
  Deck_Folders Folders_;
  std::function<void()> Refresh_;
};

// The installer of `entry`: fetched into `installer_folder`, checked
// against the catalogue's digest when it has one, then started with the
// argument "/SILENT" as a process of its own.
class TForm_of_File_Downloader : public TTransfer_Form {
 public:
  TForm_of_File_Downloader(QWidget* owner, const std::string& server, const Catalogue_Entry& entry,
                           const std::string& installer_folder);

 protected:
  void Timer_LaunchTimer() override;

 private:
  Catalogue_Entry Entry_;
  std::string Installer_Folder_;
};

// The smallest body that is taken for an installer is one byte more.
inline constexpr size_t Installer_Min_Bytes = 150;
// The largest installer fetched.
inline constexpr size_t Installer_Max_Bytes = size_t{1} << 30;
// The smallest body of the update that is saved.
inline constexpr size_t Update_Min_Bytes = 6;
