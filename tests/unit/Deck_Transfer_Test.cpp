// The manager's transfers: the progress texts of the transfer windows, the
// order of a catalogue update's requests with the files on disk and the
// failures along the way, the server paths of hostile catalogue names, the
// HTTP client's limits against a tiny server of the test's own, and what
// the transfer windows say when they fail (on Qt's offscreen platform).
#include "platform/Platform_Files.h"
#include "saverdeck/Catalogue_Names.h"
#include "saverdeck/Catalogue_Update.h"
#include "saverdeck/Deck_Widgets.h"
#include "saverdeck/Http_Fetch.h"
#include "saverdeck/Transfer_Form.h"
#include "saverdeck/Transfer_Limits.h"
#include "saverdeck/Transfer_Meter.h"

#include <gtest/gtest.h>

#include "Unit_Test_Support.h"
#include "tests/e2e/Closed_Port.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(Transfer_Meter, Texts_Of_A_Running_Transfer) {
  Transfer_Meter installer(true, '.');
  installer.Work_Begin(1024000, 100.0);
  EXPECT_EQ(installer.View().Total_Size, "File Full Size : 1024 KBytes");
  EXPECT_EQ(installer.View().Speed, "Download speed: 0 Kb/s ");
  // Nothing but the status line changes before the first whole second.
  installer.Work(400000, 100.9);
  EXPECT_EQ(installer.View().Init, "Downloading in progress...");
  EXPECT_EQ(installer.View().Speed, "Download speed: 0 Kb/s ");
  EXPECT_EQ(installer.View().Position, 0);
  EXPECT_FALSE(installer.View().Halt_Shown);
  installer.Work(512000, 102.5);
  EXPECT_EQ(installer.View().Position, 50);
  EXPECT_EQ(installer.View().Procents, "50%");
  EXPECT_EQ(installer.View().Speed, "Download speed: 250.00 Kb/s");
  EXPECT_EQ(installer.View().Bytes, "Downloaded : 512 KBytes");
  EXPECT_TRUE(installer.View().Halt_Shown);

  Transfer_Meter update(false, ',');
  update.Work_Begin(0, 0.0);
  update.Work(2621440, 10.0);
  EXPECT_EQ(update.View().Speed, "Download speed: 256,00 Kb/s") << "the user's decimal separator";
  EXPECT_EQ(update.View().Bytes, "Downloaded : 2621,44 KBytes");
  EXPECT_EQ(update.View().Position, 100) << "the update window's bar only shows activity";
  EXPECT_EQ(update.View().Bar, Meter_Bar::Busy);
}

TEST(Transfer_Meter, The_Bar_At_The_End_HALT_And_A_Body_Of_Unknown_Size) {
  struct Case {
    int64_t Count;
    int Shown;   // during the transfer
    int At_End;  // once the body is complete
    bool Halt;
  } cases[] = {{960, 96, 96, true}, {970, 97, 100, true}, {79, 7, 7, false}, {80, 8, 8, true}};
  for (const Case& c : cases) {
    Transfer_Meter meter(true, '.');
    meter.Work_Begin(1000, 0.0);
    meter.Work(c.Count, 1.0);
    EXPECT_EQ(meter.View().Position, c.Shown) << c.Count;
    EXPECT_EQ(meter.View().Halt_Shown, c.Halt) << c.Count;
    meter.Work_End();
    EXPECT_EQ(meter.View().Position, c.At_End) << c.Count;
  }
  Transfer_Meter unknown(true, '.');
  unknown.Work_Begin(0, 0.0);
  unknown.Work(5000, 3.0);
  EXPECT_EQ(unknown.View().Bar, Meter_Bar::Moving);
  EXPECT_EQ(unknown.View().Procents, "") << "no percentage without a size";
  EXPECT_TRUE(unknown.View().Halt_Shown);
  EXPECT_EQ(General_Decimal(1.5, '.'), "1.5");
  EXPECT_EQ(General_Decimal(123.456, '.'), "123.456");
}

TEST(Transfer_Limits, A_Transfer_Ends_By_Silence_Speed_Or_Its_Size_With_Its_Reason) {
  Transfer_Limits limits;  // the defaults: 30 s silence, 1024 bytes/s over 60 s, 120 s + 1 s per 8192 bytes
  struct Step {
    int64_t Ms, Count;
  };
  struct Case {
    const char* Name;
    int64_t Announced;
    std::vector<Step> Steps;
    int64_t Check_Ms;
    const char* Why;  // empty: the transfer goes on
  } cases[] = {
      {"a steady 100 kB/s goes on", 10000000, {{1000, 100000}, {60000, 6000000}, {61000, 6100000}}, 61500, ""},
      {"30 s of silence", 1000000, {{1000, 5000}}, 31000, "nothing arrived for 30 s"},
      {"29 s of silence goes on", 1000000, {{1000, 5000}}, 30000, ""},
      {"a byte every 29 s",
       1000000,
       {{29000, 1}, {58000, 2}, {87000, 3}},
       87500,
       "too slow: 3 bytes in 1 min, under 1024 bytes/s"},
      {"a slow start inside the first window goes on", 1000000, {{20000, 100}, {40000, 200}}, 50000, ""},
      {"2000 bytes/s, longer than 10240000 bytes allow",
       10240000,
       {{1300000, 2600000}, {1369000, 2738000}},
       1370000,
       "it took longer than the 1370 s allowed for 10240000 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Transfer_Watch watch(limits, 0, 16 << 20);
    watch.Announced(c.Announced);
    for (const Step& step : c.Steps) watch.Bytes(step.Count, step.Ms);
    const std::optional<std::string> why = watch.Check(c.Check_Ms);
    EXPECT_EQ(why.value_or(""), c.Why);
  }
  // Tests shorten the limits through the environment's form.
  std::vector<std::string> refused;
  const Transfer_Limits set =
      Parse_Transfer_Limits("silence_ms=1500,window_ms=2000,update_ms=9000,speed=x,base_ms=-1", &refused);
  EXPECT_EQ(set.Silence_Ms, 1500);
  EXPECT_EQ(set.Window_Ms, 2000);
  EXPECT_EQ(set.Update_Ms, 9000);
  EXPECT_EQ(set.Base_Ms, limits.Base_Ms) << "a value that is not above 0 leaves the default";
  EXPECT_EQ(refused.size(), 2u);
  EXPECT_EQ(Transfer_Time_Words(1500), "1.5 s");
  EXPECT_EQ(Transfer_Time_Words(30 * 60000), "30 min");
}

// A catalogue in a scratch folder, and the update's requests as they come
// with a given set of files on disk and failures.
class Update_Order : public ::testing::Test {
 protected:
  Scratch_Folder Folder;
  Deck_Folders Folders = Derive_Deck_Folders(Folder.Path, "/unused/");
  std::set<std::string> On_Disk;

  void Write_Catalogue(const std::string& text) {
    ASSERT_TRUE(Write_File_Atomically(Folders.Data_Path + "global.xml", text, nullptr));
  }
  // The request targets in order; `fails` holds the targets that fail.
  std::vector<std::string> Run(const std::set<std::string>& fails = {}) {
    Update_Plan plan(Folders,
                     [&](const std::string& path) { return On_Disk.count(path.substr(Folders.Data_Path.size())) > 0; });
    std::vector<std::string> targets;
    while (auto request = plan.Next()) {
      targets.push_back(request->Target);
      if (targets.size() > 100) break;
      plan.Result(fails.count(request->Target) == 0);
    }
    return targets;
  }
};

const std::string Three_Entries = "[max_of_files]\nmax_num=3\n[headers]\nhead_01=aqua\nhead_02=blaze\nhead_03=coral\n";
const std::string Server = "/Tarvik-screensavers-manager/";

TEST_F(Update_Order, Only_Missing_Files_Are_Fetched_After_The_Catalogue) {
  Write_Catalogue(Three_Entries);
  On_Disk = {"txt/aqua.txt",        "screens/aqua-1.jpg",  "screens/aqua-2.jpg", "screens/aqua-3.jpg",
             "txt/blaze.txt",       "screens/blaze-1.jpg", "txt/coral.txt",      "screens/coral-1.jpg",
             "screens/coral-2.jpg", "screens/coral-3.jpg"};
  const std::vector<std::string> expected = {Server + "global.xml", Server + "screens/blaze-2.jpg",
                                             Server + "screens/blaze-3.jpg"};
  EXPECT_EQ(Run(), expected);
}

TEST_F(Update_Order, Failures_Stop_The_Loop_Or_Skip_An_Entry) {
  Write_Catalogue(Three_Entries);
  // A failed description ends the visit: entry 3 is not asked for.
  std::vector<std::string> expected = {Server + "global.xml",         Server + "txt/aqua.txt",
                                       Server + "screens/aqua-1.jpg", Server + "screens/aqua-2.jpg",
                                       Server + "screens/aqua-3.jpg", Server + "txt/blaze.txt"};
  EXPECT_EQ(Run({Server + "txt/blaze.txt"}), expected);
  // A failed screenshot skips the entry's other screenshots only.
  On_Disk = {"txt/aqua.txt", "txt/blaze.txt", "txt/coral.txt"};
  expected = {Server + "global.xml",          Server + "screens/aqua-1.jpg",  Server + "screens/aqua-2.jpg",
              Server + "screens/aqua-3.jpg",  Server + "screens/blaze-1.jpg", Server + "screens/coral-1.jpg",
              Server + "screens/coral-2.jpg", Server + "screens/coral-3.jpg"};
  EXPECT_EQ(Run({Server + "screens/blaze-1.jpg"}), expected);
}

TEST_F(Update_Order, A_Missing_Or_Empty_Catalogue_And_Hostile_Stems) {
  // A catalogue that came without an entry's stem: that entry is fetched
  // under the placeholder stem.
  Write_Catalogue("[max_of_files]\nmax_num=2\n[headers]\nhead_02=blaze\n");
  On_Disk = {"txt/blaze.txt", "screens/blaze-1.jpg", "screens/blaze-2.jpg", "screens/blaze-3.jpg"};
  std::vector<std::string> expected = {Server + "global.xml", Server + "txt/dunmere-orb.txt"};
  EXPECT_EQ(Run({Server + "txt/dunmere-orb.txt"}), expected);
  // A failed catalogue: the placeholder names nothing the server offers.
  // The copy on disk's entries with stems are still visited; with no copy
  // on disk nothing more is asked for.
  On_Disk = {"txt/blaze.txt"};
  expected = {Server + "global.xml", Server + "screens/blaze-1.jpg", Server + "screens/blaze-2.jpg",
              Server + "screens/blaze-3.jpg"};
  EXPECT_EQ(Run({Server + "global.xml"}), expected);
  ASSERT_EQ(unlink((Folders.Data_Path + "global.xml").c_str()), 0);
  EXPECT_EQ(Run({Server + "global.xml"}), std::vector<std::string>{Server + "global.xml"});
  Write_Catalogue("[max_of_files]\nmax_num=0\n");
  EXPECT_EQ(Run(), std::vector<std::string>{Server + "global.xml"});
  // Stems that would leave the data folders or the server's paths are left
  // out; a blank goes into the path percent-encoded.
  Write_Catalogue(
      "[max_of_files]\nmax_num=4\n[headers]\nhead_01=../../etc/passwd\nhead_02=a/b\n"
      "head_03=x%2F..\nhead_04=my deck\n");
  On_Disk = {"screens/my deck-1.jpg", "screens/my deck-2.jpg", "screens/my deck-3.jpg"};
  expected = {Server + "global.xml", Server + "txt/my%20deck.txt"};
  EXPECT_EQ(Run(), expected);
  EXPECT_EQ(Installer_Target("deck setup.sh"), "/files/deck%20setup.sh");
  for (const char* hostile : {"../setup.sh", "/etc/x", "a\nb", "..", "setup.sh?x=1", "a\\b", ""})
    EXPECT_FALSE(Catalogue_Stem_Allowed(hostile)) << hostile;
}

// A server of the test's own on 127.0.0.1 that answers every request with
// the response of its path, then closes the connection.
class Tiny_Server {
 public:
  explicit Tiny_Server(std::map<std::string, std::string> responses) : Responses_(std::move(responses)) {
    Server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&Server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = Server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
          const std::string request = socket->readAll().toStdString();
          const size_t start = request.find(' ') + 1;
          const std::string target = request.substr(start, request.find(' ', start) - start);
          Targets.push_back(target);
          auto found = Responses_.find(target);
          socket->write(found != Responses_.end() ? found->second.c_str()
                                                  : "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
          socket->disconnectFromHost();
        });
      }
    });
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(Server_.serverPort()); }
  std::vector<std::string> Targets;

 private:
  std::map<std::string, std::string> Responses_;
  QTcpServer Server_;
};

std::string Ok_Response(const std::string& body, bool with_length = true) {
  return "HTTP/1.1 200 OK\r\n" + (with_length ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : "") +
         "Connection: close\r\n\r\n" + body;
}

TEST(Http_Fetch, Complete_Bodies_Only_Within_Their_Limit) {
  int argc = 1;
  char name[] = "deck_transfer_test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  Tiny_Server server({
      {"/small", Ok_Response("0123456789")},
      {"/announced-large",
       "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" + std::string(100, 'x')},
      {"/large-unannounced", Ok_Response(std::string(5000, 'y'), false)},
      {"/broken-off", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n" + std::string(40, 'z')},
      {"/moved", "HTTP/1.1 302 Found\r\nLocation: /small\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
  });
  Http_Fetcher fetcher(server.Url());
  int64_t announced = -1, progress = 0;
  Fetch_Events events;
  events.Work_Begin = [&](int64_t total) { announced = total; };
  events.Work = [&](int64_t count) { progress = count; };
  Fetch_Result small = fetcher.Get("/small", 1000, events);
  EXPECT_TRUE(small.Ok) << small.Error;
  EXPECT_EQ(small.Body, "0123456789");
  EXPECT_EQ(announced, 10);
  EXPECT_EQ(progress, 10);
  struct Case {
    const char* Target;
    const char* Why;
  } cases[] = {
      {"/announced-large", "announces 5000 bytes, more than the 1000"},
      {"/large-unannounced", "larger than the 1000 bytes"},
      {"/broken-off", ""},
      {"/moved", "302"},
      {"/missing", "404"},
  };
  for (const Case& c : cases) {
    const Fetch_Result result = fetcher.Get(c.Target, 1000, {});
    EXPECT_FALSE(result.Ok) << c.Target;
    EXPECT_TRUE(result.Body.empty()) << c.Target << ": nothing of a failed body is handed on";
    EXPECT_NE(result.Error.find(c.Why), std::string::npos) << c.Target << ": " << result.Error;
  }
  EXPECT_EQ(std::count(server.Targets.begin(), server.Targets.end(), "/small"), 1) << "the redirect is not followed";
  EXPECT_FALSE(Http_Fetcher("ftp://127.0.0.1").Get("/small", 1000, {}).Ok);
}

// Runs the event loop until `done` is true or 5 s have passed.
bool Wait_For(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 5000) return false;
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// A server of the test's own that answers 200 with 1000 bytes announced,
// sends 10 of them, then one more every `drip_ms` (never when 0) and never
// closes; it counts the connections the client closed.
class Trickle_Server {
 public:
  explicit Trickle_Server(int drip_ms) {
    Server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&Server_, &QTcpServer::newConnection, [this, drip_ms] {
      while (QTcpSocket* socket = Server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, [this] { ++Closed_By_Client; });
        QObject::connect(socket, &QTcpSocket::readyRead, [socket, drip_ms] {
          socket->readAll();
          socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789");
          if (drip_ms <= 0) return;
          auto* drip = new QTimer(socket);
          QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
          drip->start(drip_ms);
        });
      }
    });
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(Server_.serverPort()); }
  int Closed_By_Client = 0;

 private:
  QTcpServer Server_;
};

TEST(Http_Fetch, A_Stalled_Or_Dripping_Body_Ends_With_What_Happened_And_Abort_Says_Stopped) {
  int argc = 1;
  char name[] = "deck_transfer_test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  // Each case has only the limit it is about (a busy machine may pause the
  // test process, server and client together, for longer than a short
  // silence).
  struct Case {
    const char* Name;
    int Drip_Ms;
    const char* Limits;
    bool Abort;  // the user stops the transfer once its first bytes are in
    const char* Why;
    bool Limit, Stopped;
  } cases[] = {
      {"a stalled body: silence", 0, "silence_ms=1000", false, "nothing arrived for 1 s", true, false},
      {"a dripping body: too slow", 50, "window_ms=1000,min_speed=1024", false, "too slow: ", true, false},
      {"a stalled body stopped by the user", 0, "", true, "the transfer was stopped", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Trickle_Server server(c.Drip_Ms);
    Http_Fetcher fetcher(server.Url(), Parse_Transfer_Limits(c.Limits));
    int64_t received = 0;
    Fetch_Events events;
    events.Work = [&](int64_t count) {
      received = count;
      if (c.Abort) fetcher.Abort();
    };
    const Fetch_Result result = fetcher.Get("/body", 100000, events);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error.find(c.Why), 0u) << result.Error;
    EXPECT_EQ(result.Limit(), c.Limit);
    EXPECT_EQ(result.Stopped(), c.Stopped);
    EXPECT_TRUE(result.Body.empty());
    EXPECT_GE(received, 10);
    EXPECT_TRUE(Wait_For([&] { return server.Closed_By_Client == 1; })) << "the client hangs up";
  }
  // Past the deadline of an update, a request fails before it is sent.
  Trickle_Server server(0);
  Http_Fetcher fetcher(server.Url());
  fetcher.Set_Deadline(0, "the update took too long");
  const Fetch_Result late = fetcher.Get("/body", 100000, {});
  EXPECT_EQ(late.Error, "the update took too long");
  EXPECT_TRUE(late.Limit());
}

TEST(Http_Fetch, A_Failed_Catalogue_Is_Told_In_The_Users_Words) {
  int argc = 1;
  char name[] = "deck_transfer_test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  Closed_Port closed;
  ASSERT_TRUE(closed.Bound());
  Tiny_Server server({
      {"/announced-large",
       "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" + std::string(100, 'x')},
      {"/broken-off", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n" + std::string(40, 'z')},
  });
  const std::string tiny = server.Url();
  // A catalogue server that answers 200 and then falls silent.
  Trickle_Server silent(0);
  struct Case {
    const char* Name;
    std::string Server;
    const char* Target;
    const char* Limits;
    Fetch_Failure Failure;
    std::string Said;
  } cases[] = {
      {"refused", closed.Url(), "/global.xml", "", Fetch_Failure::Unreachable,
       "Cannot reach the catalogue server " + closed.Url() + ": connection refused"},
      {"not found", tiny, "/global.xml", "", Fetch_Failure::Status,
       "Cannot get the catalogue from " + tiny + ": the server answered 404 Not Found"},
      {"silence", silent.Url(), "/global.xml", "silence_ms=1000", Fetch_Failure::Time_Limit,
       "Cannot get the catalogue from " + silent.Url() + ": nothing arrived for 1 s"},
      {"too large", tiny, "/announced-large", "", Fetch_Failure::Too_Large,
       "Cannot get the catalogue from " + tiny +
           ": the server announces 5000 bytes, more than the 1000 bytes this file may have"},
      {"broken off", tiny, "/broken-off", "", Fetch_Failure::Broken_Off,
       "Cannot get the catalogue from " + tiny + ": the body broke off after 40 of 100 bytes"},
      {"not an http address", "ftp://127.0.0.1", "/global.xml", "", Fetch_Failure::Address,
       "Cannot reach the catalogue server: the address ftp://127.0.0.1 is not an http or https address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Http_Fetcher fetcher(c.Server + "/", Parse_Transfer_Limits(c.Limits));
    const Fetch_Result result = fetcher.Get(c.Target, 1000, {});
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Failure, c.Failure) << result.Error;
    EXPECT_EQ(Fetch_Failure_Text(fetcher.Server(), "the catalogue", result), c.Said);
  }
  // The user's own stop is not a failure to tell.
  Fetch_Result stopped;
  stopped.Failure = Fetch_Failure::Stopped;
  stopped.Error = "the transfer was stopped";
  EXPECT_EQ(Fetch_Failure_Text(tiny, "the catalogue", stopped), "");
}

// A server whose every answer is an error with a long reason, as a busy
// server may give one: each transfer window fails, stays open and says so
// whole, in its status line and in its status bar, under a headline that no
// longer says it is fetching, and asks for nothing more.
TEST(Transfer_Window, A_Failed_Transfer_Is_Said_Whole_Under_A_Headline_That_Says_It_Ended) {
  int argc = 1;
  char name[] = "deck_transfer_test";
  char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  const std::string reason = "Service Unavailable while the catalogue of Tarvik screensavers is being rebuilt";
  const std::string answer = "HTTP/1.1 503 " + reason + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  Tiny_Server server({{Server + "global.xml", answer}, {"/files/deck-setup.sh", answer}});
  Scratch_Folder folder;
  const Deck_Folders folders = Derive_Deck_Folders(folder.Path, "/unused/");
  Catalogue_Entry entry;
  entry.Number = 1;
  entry.Head = "deck";
  entry.Name = "Deck Orbit";
  entry.File_Exe = "deck-setup.sh";
  const std::string blanks_5(5, ' '), blanks_34(34, ' ');
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TTransfer_Form>()> Make;
    std::string Target;    // the one request made
    std::string Said;      // the status line once it has ended
    std::string Headline;  // the headline then
  } cases[] = {
      {"the update, no catalogue on disk",
       [&] { return std::make_unique<TForm_of_Get_Update>(nullptr, server.Url(), folders, [] {}); },
       Server + "global.xml",
       "Cannot get the catalogue from " + server.Url() + ": the server answered 503 " + reason +
           ". There is no catalogue on this computer yet.",
       blanks_5 + "Tarvik ScreenSavers manager did not finish updating its info-files" + blanks_34},
      {"an installer's download",
       [&] {
         return std::make_unique<TForm_of_File_Downloader>(nullptr, server.Url(), entry, folder.Path + "/installers/");
       },
       "/files/deck-setup.sh", "the download failed: the server answered 503 " + reason,
       blanks_5 + "Deck Orbit was not installed on Your PC" + blanks_34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    server.Targets.clear();
    const std::unique_ptr<TTransfer_Form> form = c.Make();
    form->show();
    QElapsedTimer waited;
    waited.start();
    while (form->Init_Text() != c.Said && waited.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(form->Init_Text(), c.Said);
    EXPECT_EQ(server.Targets, std::vector<std::string>{c.Target}) << "no placeholder entry is asked for";
    EXPECT_TRUE(form->isVisible()) << "the window stays, saying what happened";
    EXPECT_EQ(form->Headline_Text(), c.Headline);
    EXPECT_EQ(form->Status_Text(), "Failed: the server answered 503 " + reason);
    // Each text of the window shows whole: wrapped in its own width, within
    // its own height, inside the window.
    std::set<std::string> shown;
    for (const QWidget* widget : form->findChildren<QWidget*>()) {
      const auto* text = dynamic_cast<const Wrapped_Text*>(widget);
      if (!text || !text->isVisible()) continue;
      SCOPED_TRACE(text->Text().toStdString());
      shown.insert(text->Text().toStdString());
      EXPECT_LE(text->Text_Height(text->width()), text->height());
      const QRect place(text->mapTo(form.get(), QPoint(0, 0)), text->size());
      EXPECT_TRUE(form->rect().contains(place)) << "outside the window";
    }
    EXPECT_EQ(shown.count(c.Said), 1u) << "the status line is not shown whole";
    EXPECT_EQ(shown.count(form->Status_Text()), 1u) << "the status bar is not shown whole";
  }
}

}  // namespace
