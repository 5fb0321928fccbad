#include "saverdeck/Transfer_Form.h"

#include "platform/Platform_Clock.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Process.h"
#include "platform/Session_Bus.h"
#include "saverdeck/Catalogue_Names.h"
#include "saverdeck/Catalogue_Update.h"
#include "saverdeck/Deck_Widgets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QLabel>
#include <QLocale>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int Form_Width = 449, Form_Height = 165;
// The status bar's height with one line of text, and the margins around
// its text, pixels.
constexpr int Status_Height = 20, Status_Margin = 4;
// The status line's place; an outcome takes at least Outcome_Height of
// it (the rows of the speed and the bar) and keeps Box_Margin above the
// group box's bottom edge.
constexpr int Init_Left = 10, Init_Top = 41, Init_Width = 430, Init_Height = 16;
constexpr int Outcome_Height = 62, Box_Margin = 6;
// The procedure starts this long after the window shows, milliseconds.
constexpr int Launch_Delay_Ms = 100;
// HALT hides the window and stops the transfer this long after, milliseconds.
constexpr int Halt_Delay_Ms = 1000;
// How often the window looks for a pending termination, milliseconds.
constexpr int Termination_Poll_Ms = 100;
const std::string Blanks_5(5, ' '), Blanks_34(34, ' ');

char Decimal_Separator() {
  const QString point = QLocale::system().decimalPoint();
  return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode()) : '.';
}

// Whether the machine says it is online: the system's network information
// where it has a backend that knows, else any interface other than loopback
// that is up.
bool Machine_Online() {
  if (QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance()) {
    const auto reach = QNetworkInformation::instance()->reachability();
    if (reach != QNetworkInformation::Reachability::Unknown)
      return reach == QNetworkInformation::Reachability::Online || reach == QNetworkInformation::Reachability::Site;
  }
  for (const QNetworkInterface& face : QNetworkInterface::allInterfaces()) {
    const auto flags = face.flags();
    if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
        !flags.testFlag(QNetworkInterface::IsLoopBack))
      return true;
  }
  return false;
}

const QColor Form_Text_Colour(0x10, 0x24, 0x3a);

QFont Form_Font() {
  QFont font("DejaVu Sans");
  font.setPixelSize(11);
  return font;
}

QLabel* Form_Label(QWidget* parent, int x, int y, int w) {
  auto* label = new QLabel(parent);
  label->setGeometry(x, y, w, 16);
  label->setFont(Form_Font());
  label->setStyleSheet("color: #10243a;");
  return label;
}

double Seconds_Now() { return static_cast<double>(Clock_Now_Us()) / 1e6; }

}  // namespace

TTransfer_Form::TTransfer_Form(QWidget* owner, const std::string& server, const std::string& headline,
                               const std::string& ended_headline, const std::string& header, bool percent)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Meter_(percent, Decimal_Separator()),
      Limits_([] {
        std::vector<std::string> refused;
        const Transfer_Limits limits = Read_Transfer_Limits(&refused);
        for (const std::string& line : refused) std::fprintf(stderr, "saverdeck: %s\n", line.c_str());
        return limits;
      }()),
      IdHTTP1(server, Limits_),
      Ended_Headline_(ended_headline) {
  setWindowTitle(QString());
  setModal(true);
  setFixedSize(Form_Width, Form_Height);
  setStyleSheet("QDialog { background: white; }");
  glGroupBox_Main = new Gradient_Group_Box(this, QString::fromStdString(headline), QColor(200, 222, 244));
  glGroupBox_Main->setGeometry(0, 0, Form_Width, Form_Height - Status_Height);
  glStaticText_Header_ScreenSaver = new QLabel(QString::fromStdString(header), glGroupBox_Main);
  glStaticText_Header_ScreenSaver->setGeometry(0, 19, Form_Width, 20);
  glStaticText_Header_ScreenSaver->setAlignment(Qt::AlignCenter);
  QFont header_font("DejaVu Sans");
  header_font.setPixelSize(14);
  header_font.setBold(true);
  header_font.setItalic(true);
  glStaticText_Header_ScreenSaver->setFont(header_font);
  glStaticText_Header_ScreenSaver->setStyleSheet("color: maroon;");
  glLabel_INIT = new Wrapped_Text(glGroupBox_Main);
  glLabel_INIT->setGeometry(Init_Left, Init_Top, Init_Width, Init_Height);
  glLabel_INIT->setFont(Form_Font());
  QPalette ink = glLabel_INIT->palette();
  ink.setColor(QPalette::WindowText, Form_Text_Colour);
  glLabel_INIT->setPalette(ink);
  glLabel_SPEED = Form_Label(glGroupBox_Main, 10, 61, 380);
  glLabel_Procents = Form_Label(glGroupBox_Main, 405, 62, 40);
  ProgressBar = new QProgressBar(glGroupBox_Main);
  ProgressBar->setGeometry(4, 84, 441, 17);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(100);
  ProgressBar->setTextVisible(false);
  glLabel_BYTES = Form_Label(glGroupBox_Main, 9, 109, 330);
  glLabel_TOTAL_SIZE = Form_Label(glGroupBox_Main, 9, 125, 330);
  BitBtn_HALT = new QPushButton("HALT", glGroupBox_Main);
  BitBtn_HALT->setGeometry(350, 109, 95, 30);
  BitBtn_HALT->hide();
  QObject::connect(BitBtn_HALT, &QPushButton::clicked, this, [this] { BitBtn_HALTClick(); });
  StatusBar = new QStatusBar(this);
  StatusBar->setGeometry(0, Form_Height - Status_Height, Form_Width, Status_Height);
  StatusBar->setSizeGripEnabled(false);
  // The client's status is a text of the bar's own, placed by Fit_Texts,
  // so that a long one wraps instead of being cut at the window's edge.
  Status_Line_ = new Wrapped_Text(StatusBar);
  Status_Line_->Set_Wrapped(true);
  // The answer is only shown: the transfer is tried either way.
  Set_Init(Machine_Online() ? Connection_Active_Text : Connection_Down_Text);
  // SIGTERM or SIGINT while the window is open ends the transfer and, like
  // HALT, the manager.
  QObject::connect(&Termination_Watch_, &QTimer::timeout, this, [this] {
    if (!Signals_Termination_Pending() || Halted_) return;
    Halted_ = true;
    IdHTTP1.Abort();
    if (!Running_) done(QDialog::Rejected);
  });
  Termination_Watch_.start(Termination_Poll_Ms);
  Timer_Launch.setSingleShot(true);
  QObject::connect(&Timer_Launch, &QTimer::timeout, this, [this] {
    Running_ = true;
    Timer_LaunchTimer();
  });
}

std::string TTransfer_Form::Init_Text() const { return glLabel_INIT->Text().toStdString(); }
std::string TTransfer_Form::Status_Text() const { return Status_Line_->Text().toStdString(); }
std::string TTransfer_Form::Headline_Text() const { return glGroupBox_Main->Caption().toStdString(); }

void TTransfer_Form::Set_Init(const std::string& text) {
  Meter_.View().Init = text;
  glLabel_INIT->Set_Text(QString::fromStdString(text));
  // A long line is cut at the window's edge; its whole text is the hint.
  glLabel_INIT->setToolTip(QString::fromStdString(text));
  Fit_Texts();
}

void TTransfer_Form::Set_Status(const std::string& text) {
  Status_Line_->Set_Text(QString::fromStdString(text));
  Fit_Texts();
}

void TTransfer_Form::Fit_Texts() {
  int box_height = Form_Height - Status_Height;
  if (glLabel_INIT->Wrapped()) {
    const int text = glLabel_INIT->Text_Height(Init_Width);
    glLabel_INIT->setGeometry(Init_Left, Init_Top, Init_Width, std::max(text, Outcome_Height));
    box_height = std::max(box_height, Init_Top + text + Box_Margin);
  }
  const int status_width = Form_Width - 2 * Status_Margin;
  const int status_text = Status_Line_->Text_Height(status_width);
  const int status_height = std::max(Status_Height, status_text + Status_Margin);
  glGroupBox_Main->setGeometry(0, 0, Form_Width, box_height);
  StatusBar->setGeometry(0, box_height, Form_Width, status_height);
  Status_Line_->setGeometry(Status_Margin, (status_height - status_text) / 2, status_width, status_text);
  if (size() != QSize(Form_Width, box_height + status_height)) setFixedSize(Form_Width, box_height + status_height);
}

void TTransfer_Form::Set_Position(int position) {
  Meter_.View().Position = position;
  Show_Meter();
}

void TTransfer_Form::Show_Meter() {
  const Meter_View& v = Meter_.View();
  glLabel_INIT->Set_Text(QString::fromStdString(v.Init));
  glLabel_SPEED->setText(QString::fromStdString(v.Speed));
  glLabel_BYTES->setText(QString::fromStdString(v.Bytes));
  glLabel_TOTAL_SIZE->setText(QString::fromStdString(v.Total_Size));
  glLabel_Procents->setText(QString::fromStdString(v.Procents));
  ProgressBar->setVisible(v.Bar_Shown);
  if (v.Bar == Meter_Bar::Moving) {
    ProgressBar->setRange(0, 0);
  } else {
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(v.Position);
  }
  if (v.Halt_Shown && BitBtn_HALT->isHidden()) {
    BitBtn_HALT->show();
    BitBtn_HALT->setFocus();
  }
}

Fetch_Result TTransfer_Form::Fetch(const std::string& target, size_t max_bytes,
                                   const std::function<bool(const char*, size_t, std::string*)>& sink) {
  Fetch_Events events;
  events.Status = [this](const std::string& text) { Set_Status(text); };
  Began_ = false;
  Count_ = 0;
  events.Work_Begin = [this](int64_t total) {
    Began_ = true;
    Meter_.Work_Begin(total, Seconds_Now());
    Show_Meter();
    QApplication::processEvents();
  };
  events.Work = [this](int64_t count) {
    Count_ = count;
    Meter_.Work(count, Seconds_Now());
    Show_Meter();
  };
  // While nothing arrives the speed still falls as time passes.
  events.Tick = [this] {
    if (!Began_) return;
    Meter_.Work(Count_, Seconds_Now());
    Show_Meter();
  };
  // A running transfer can be halted from its first moment.
  if (BitBtn_HALT->isHidden() && !Halted_) {
    BitBtn_HALT->show();
    BitBtn_HALT->setFocus();
  }
  return IdHTTP1.Get(target, max_bytes, events, sink);
}

void TTransfer_Form::Show_Outcome(const std::string& text) {
  // The status line takes the rows of the speed and the bar, and more when
  // the text needs them, and wraps there; the figures of the last transfer,
  // which may not be the one the text is about, are cleared.
  glLabel_INIT->Set_Wrapped(true);
  Set_Init(text);
  glGroupBox_Main->Set_Caption(QString::fromStdString(Ended_Headline_));
  glLabel_SPEED->clear();
  glLabel_Procents->clear();
  glLabel_BYTES->clear();
  glLabel_TOTAL_SIZE->clear();
  ProgressBar->hide();
}

void TTransfer_Form::Procedure_Ended() {
  Running_ = false;
  BitBtn_HALT->hide();
  if (Close_Requested_ || Halted_) done(QDialog::Rejected);
}

void TTransfer_Form::Close_Asked() {
  Close_Requested_ = true;
  IdHTTP1.Abort();
}

void TTransfer_Form::BitBtn_HALTClick() {
  Halted_ = true;
  hide();
  QTimer::singleShot(Halt_Delay_Ms, this, [this] { IdHTTP1.Abort(); });
}

void TTransfer_Form::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (Started_) return;
  Started_ = true;
  Timer_Launch.start(Launch_Delay_Ms);
}

void TTransfer_Form::closeEvent(QCloseEvent* event) {
  if (Running_) {
    Close_Asked();
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TTransfer_Form::reject() {
  if (Running_) {
    Close_Asked();
    return;
  }
  QDialog::reject();
}

// ---- the catalogue update ------------------------------------------------------

TForm_of_Get_Update::TForm_of_Get_Update(QWidget* owner, const std::string& server, const Deck_Folders& folders,
                                         std::function<void()> refresh)
    : TTransfer_Form(
          owner, server,
          Blanks_5 + "Tarvik ScreenSavers manager" + " is now updating by downloading info-files" + Blanks_34,
          Blanks_5 + "Tarvik ScreenSavers manager" + " did not finish updating its info-files" + Blanks_34,
          "Tarvik ScreenSavers manager", false),
      Folders_(folders),
      Refresh_(std::move(refresh)) {}

void TForm_of_Get_Update::Timer_LaunchTimer() {
  Update_Plan plan(Folders_, [](const std::string& path) { return File_Exists(path); });
  // A whole update has a time limit of its own, however its requests go.
  const int64_t deadline = static_cast<int64_t>(Clock_Now_Us() / 1000) + Limits().Update_Ms;
  const std::string too_long =
      "the update took longer than the " + Transfer_Time_Words(Limits().Update_Ms) + " allowed for it";
  Set_Deadline(deadline, too_long);
  // What went wrong, to be shown when the update is over: the catalogue's
  // failure, else the first transfer a time limit ended.
  std::string ended;
  while (!Stop_Requested()) {
    const std::optional<Update_Request> request = plan.Next();
    if (!request) break;
    Set_Init(Waiting_Text);
    const Fetch_Result result = Fetch(request->Target, request->Max_Bytes);
    if (!result.Ok) {
      std::fprintf(stderr, "saverdeck: %s: %s\n", request->Target.c_str(), result.Error.c_str());
      if (request->Kind == Update_Kind::Catalogue && !result.Stopped()) {
        // The update goes on with the copy on disk; the user is told which.
        ended = Fetch_Failure_Text(Server(), "the catalogue", result) +
                (File_Exists(request->Local_Path) ? ". The list shows the catalogue already on this computer."
                                                  : ". There is no catalogue on this computer yet.");
      } else if (result.Limit() && ended.empty()) {
        ended = "Transfer failed: " + result.Error;
      }
      if (result.Limit() && static_cast<int64_t>(Clock_Now_Us() / 1000) >= deadline) {
        ended = "Update ended: it ran longer than the " + Transfer_Time_Words(Limits().Update_Ms) + " allowed";
        break;
      }
    } else if (result.Body.size() >= Update_Min_Bytes) {
      // Saved whole or not at all: a file that is there is taken for complete.
      std::string why;
      if (!Write_File_Atomically(request->Local_Path, result.Body, &why)) {
        std::fprintf(stderr, "saverdeck: %s cannot be saved: %s\n", request->Local_Path.c_str(), why.c_str());
        Set_Init("Cannot save " + request->Local_Path + ": " + why);
      }
      Set_Position(0);
    } else {
      std::fprintf(stderr, "saverdeck: %s: a body of %zu bytes is not saved\n", request->Target.c_str(),
                   result.Body.size());
    }
    plan.Result(result.Ok);
  }
  for (const std::string& line : plan.Refused()) std::fprintf(stderr, "saverdeck: %s\n", line.c_str());
  if (!Halted() && Refresh_) Refresh_();
  // A failed catalogue or a transfer ended by a time limit is said, and
  // the window stays until the user closes it; otherwise it closes by itself.
  if (!ended.empty() && !Stop_Requested()) {
    std::fprintf(stderr, "saverdeck: %s\n", ended.c_str());
    Show_Outcome(ended);
    Procedure_Ended();
    return;
  }
  Procedure_Ended();
  if (isVisible()) accept();
}

// ---- the installer download ----------------------------------------------------

TForm_of_File_Downloader::TForm_of_File_Downloader(QWidget* owner, const std::string& server,
                                                   const Catalogue_Entry& entry, const std::string& installer_folder)
    : TTransfer_Form(owner, server, Blanks_5 + entry.Name + " now downloading and install on Your PC" + Blanks_34,
                     Blanks_5 + entry.Name + " was not installed on Your PC" + Blanks_34, entry.Name, true),
      Entry_(entry),
      Installer_Folder_(installer_folder) {}

void TForm_of_File_Downloader::Timer_LaunchTimer() {
  const std::string& file = Entry_.File_Exe;
  auto stop = [&](const std::string& why) {
    std::fprintf(stderr, "saverdeck: the installer of entry %d: %s\n", Entry_.Number, why.c_str());
    Show_Outcome(why);
    Procedure_Ended();
  };
  std::string why;
  if (!Catalogue_Stem_Allowed(file, &why)) return stop("its name in the catalogue is refused: " + why);
  if (!Make_Folders(Installer_Folder_)) return stop("the folder " + Installer_Folder_ + " cannot be made");
  chmod(Installer_Folder_.c_str(), 0700);
  const std::string target = Installer_Folder_ + file;
  const std::string part = target + ".part";
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
  if (fd < 0) return stop(part + ": " + std::strerror(errno));
  QCryptographicHash digest(QCryptographicHash::Sha256);
  auto sink = [&](const char* data, size_t size, std::string* error) {
    digest.addData(QByteArrayView(data, static_cast<qsizetype>(size)));
    for (size_t done = 0; done < size;) {
      const ssize_t n = write(fd, data + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        *error = part + ": " + std::strerror(errno);
        return false;
      }
      done += static_cast<size_t>(n);
    }
    return true;
  };
  Set_Init(Waiting_Text);
  const Fetch_Result result = Fetch(Installer_Target(file), Installer_Max_Bytes, sink);
  const bool written = fsync(fd) == 0;
  ::close(fd);
  if (!result.Ok) {
    unlink(part.c_str());
    return stop("the download failed: " + result.Error);
  }
  Meter_.Work_End();
  Set_Position(Meter_.View().Position);
  if (result.Received <= static_cast<int64_t>(Installer_Min_Bytes)) {
    unlink(part.c_str());
    std::fprintf(stderr, "saverdeck: the installer of entry %d has %lld bytes, too few to be one: not saved\n",
                 Entry_.Number, static_cast<long long>(result.Received));
    Procedure_Ended();
    if (isVisible()) accept();
    return;
  }
  const std::string hex = digest.result().toHex().toStdString();
  if (!Entry_.Sha256.empty() &&
      QString::fromStdString(Entry_.Sha256).compare(QString::fromStdString(hex), Qt::CaseInsensitive) != 0) {
    unlink(part.c_str());
    return stop("it does not match its checksum in the catalogue, so it was neither saved nor started");
  }
  if (!written || rename(part.c_str(), target.c_str()) != 0) {
    const std::string error = std::strerror(errno);
    unlink(part.c_str());
    return stop(target + " cannot be saved: " + error);
  }
  chmod(target.c_str(), 0700);
  // A process of its own, given its argument as a list: no shell reads the
  // name. It gets the environment as the manager found it.
  QProcess installer;
  installer.setProgram(QString::fromStdString(target));
  installer.setArguments({"/SILENT"});
  installer.setWorkingDirectory(QString::fromStdString(Installer_Folder_));
  installer.setProcessEnvironment(Session_Bus_User_Process_Environment());
  if (!installer.startDetached()) return stop(target + " cannot be started");
  Procedure_Ended();
  if (isVisible()) accept();
}
