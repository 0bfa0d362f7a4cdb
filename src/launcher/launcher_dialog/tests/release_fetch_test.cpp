// The update check's request over HTTPS against a server on 127.0.0.1 with
// a certificate authority made for the test, and the release page opened
// through a stand-in for xdg-open.

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "src/launcher/launcher_dialog/release_fetch_curl.h"

// POSIX leaves it to the program to declare this variable; posix_spawnp takes it to hand the
// environment on.
extern char** environ;

namespace orvane::launcher {
namespace {

namespace fs = std::filesystem;

// A file that is not there reads as an empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One server process serves the whole suite, which is why the state is static. The test and the
// server talk through files in folder_: the server reports its port and the requests it got, and
// Serve writes the scenario for the next answer. A test therefore calls Serve before Fetch or
// Check.
class ReleaseFetchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process ID keeps test programs that run at the same time out of each other's folder.
    folder_ = fs::temp_directory_path() / ("orvane_release_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    // Two authorities: the server's, and one that signed nothing of it.
    const std::string f = folder_.string();
    const std::string script =
        "cd '" + f + "' && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
        "-subj /CN=test-ca 2>/dev/null && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem -days 2 "
        "-subj /CN=other-ca 2>/dev/null && "
        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
        "-subj /CN=127.0.0.1 2>/dev/null && "
        "printf 'subjectAltName=IP:127.0.0.1\\n' > san.ext && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
        "-out server.pem -days 2 -extfile san.ext 2>/dev/null";
    ASSERT_EQ(std::system(script.c_str()), 0);
    std::string python = "python3";
    std::vector<std::string> arguments = {python,
                                          ORVANE_RELEASE_SERVER,
                                          (folder_ / "server.pem").string(),
                                          (folder_ / "server.key").string(),
                                          (folder_ / "port").string(),
                                          (folder_ / "scenario").string(),
                                          (folder_ / "record").string()};
    std::vector<char*> argv;
    // The pointers lead into the strings of arguments, which must not change or go away before the
    // spawn. The list has to end with a null pointer.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawnp(&server_, "python3", nullptr, nullptr, argv.data(), environ), 0);
    // Waits up to 200 x 50 ms = 10 seconds for the server to write down its port, which is known
    // only once it runs.
    for (int i = 0; i < 200 && !fs::exists(folder_ / "port"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(fs::exists(folder_ / "port"));
    host_ = "127.0.0.1:" + Read(folder_ / "port");
  }

  static void TearDownTestSuite() {
    // server_ is still 0 when the setup failed before the spawn, and kill with 0 would signal this
    // process's whole group, the test included.
    if (server_ > 0) {
      kill(server_, SIGTERM);
      int status = 0;
      waitpid(server_, &status, 0);
    }
    std::error_code error;
    fs::remove_all(folder_, error);
  }

  // The authority is shared by the suite, so a test that trusts the other one would otherwise pass
  // that on to the next.
  void SetUp() override { Trust("ca.pem"); }

  static void Trust(const char* authority) { authority_ = (folder_ / authority).string(); }

  static void Serve(int status, const std::string& mode, const std::string& body) {
    // The first line is the status, the second the mode, and all the rest the body. The temporary
    // stream closes at the end of the statement, so the file is complete before a request is made.
    std::ofstream(folder_ / "scenario", std::ios::binary) << status << "\n" << mode << "\n" << body;
  }

  static ReleaseAnswer Fetch(const std::string& host, const std::string& version = "1.5.5") {
    return FetchLatestReleaseTrusting(host, version, authority_);
  }
  static UpdateResult Check(const std::string& version = "1.5.5") {
    // The version is used twice: it goes out with the request and is compared with the tag of the
    // answer.
    return DecideUpdate(Fetch(host_, version), version);
  }

  static inline fs::path folder_;
  static inline pid_t server_ = 0;
  static inline std::string host_;
  static inline std::string authority_;
};

TEST_F(ReleaseFetchTest, AnswersOfTheService) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    // 0 is up to date, 1 is a newer release, 2 is a check that failed.
    int kind;
    std::string message;
    const char* mode = "normal";
  };
  const std::string failed = "Could not check for updates: ";
  const Case cases[] = {
      {"up to date", 200, R"({"tag_name": "v1.5.5"})", 0,
       "You are up to date (v1.5.5; the latest release is v1.5.5)"},
      {"newer", 200, R"({"url": "x", "tag_name": "v1.6.0"})", 1,
       "v1.6.0 is available (this is v1.5.5)"},
      {"prerelease", 200, R"({"tag_name": "1.5.5-rc.1"})", 0,
       "You are up to date (v1.5.5; the latest release is 1.5.5-rc.1)"},
      {"403", 403, "{}", 2, failed + "GitHub refused for now (rate limit); try again later"},
      {"429", 429, "{}", 2, failed + "GitHub refused for now (rate limit); try again later"},
      {"404", 404, "{}", 2, failed + "no release is published yet"},
      {"500", 500, "{}", 2, failed + "GitHub answered HTTP 500"},
      {"no tag", 200, R"({"name": "1.6.0"})", 2, failed + "the answer holds no release tag"},
      // Redirects are followed over HTTPS only, as WinHTTP follows them.
      {"moved", 200, R"({"tag_name": "v1.6.0"})", 1, "v1.6.0 is available (this is v1.5.5)",
       "moved"},
      {"moved to plain HTTP", 200, R"({"tag_name": "v1.6.0"})", 2,
       failed + "GitHub answered HTTP 301", "moved_insecure"},
  };
  for (const Case& c : cases) {
    Serve(c.status, c.mode, c.body);
    const UpdateResult result = Check();
    EXPECT_EQ(result.kind, c.kind) << c.what;
    EXPECT_EQ(result.message, c.message) << c.what;
  }
}

TEST_F(ReleaseFetchTest, OnlyTheTwoHeadersAreSent) {
  // Clears what earlier requests left, so that the record holds this one alone.
  fs::remove(folder_ / "record");
  Serve(200, "normal", R"({"tag_name": "v1.5.5"})");
  Check("1.5.5");
  const std::string record = Read(folder_ / "record");
  // The whole line is compared, so one more header, or another order of them, fails the test.
  EXPECT_EQ(record, "/repos/orvane-recomp/orvane/releases/latest|Host=" + host_ +
                        ",User-Agent=orvane_recomp/1.5.5,Accept=application/vnd.github+json\n");
}

TEST_F(ReleaseFetchTest, ALargeAnswerIsCutAndStillRead) {
  // The body is 5 << 20 = 5242880 bytes, and its JSON string is left open. The tag stands in front
  // of the filler, so it is still there after the cut.
  Serve(200, "big:" + std::to_string(5 << 20), R"({"tag_name": "v1.6.0", "body": ")");
  const ReleaseAnswer answer = Fetch(host_);
  EXPECT_TRUE(answer.failure.empty()) << answer.failure;
  // The answer may run somewhat past the limit before it is cut, so the size is only bounded from
  // both sides. Being cut does not count as a failure, and the tag is found although the JSON is
  // incomplete.
  EXPECT_GT(answer.body.size(), kMaxAnswerBytes);
  EXPECT_LT(answer.body.size(), size_t{5} << 20);
  EXPECT_EQ(DecideUpdate(answer, "1.5.5").kind, 1);
}

TEST_F(ReleaseFetchTest, ACertificateOfAnotherAuthorityIsRefused) {
  Trust("other.pem");
  // Were the certificate accepted, this answer would give kind 1, so kind 2 shows that the
  // connection was refused.
  Serve(200, "normal", R"({"tag_name": "v1.6.0"})");
  const UpdateResult result = Check();
  EXPECT_EQ(result.kind, 2);
  // Only the beginning is compared; the curl error number and text after it are left open.
  EXPECT_EQ(result.message.rfind("Could not check for updates: the request failed (curl error ", 0),
            0u)
      << result.message;
}

// A failure before the answer is the request's; once the status line came,
// it is the body's, whatever failed.
TEST_F(ReleaseFetchTest, FailuresAreTheRequestsOrTheAnswers) {
  // No status line comes before the time limit, so the failure is the request's.
  Serve(200, "slow", "");
  EXPECT_EQ(Check().message, "Could not check for updates: no answer from 127.0.0.1 (timed out)");

  // Here the status line and the start of the body arrive before the server falls silent. It is a
  // timeout again, curl's error 28, but it is reported as an answer cut off.
  Serve(200, "stall", R"({"tag_name": "v1.6.0", "body": ")");
  UpdateResult result = Check();
  EXPECT_EQ(result.kind, 2);
  EXPECT_EQ(result.message.rfind("Could not check for updates: the answer was cut off (curl error "
                                 "28: ",
                                 0),
            0u)
      << result.message;

  // A port that nobody listens on.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The port in address is 0, so the system picks a free one, and getsockname reads back which.
  // The socket never listens and is closed, so a connection to that port is refused, which is
  // curl's error 7.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  close(listener);
  result = DecideUpdate(Fetch("127.0.0.1:" + std::to_string(ntohs(address.sin_port))), "1.5.5");
  EXPECT_EQ(result.message.rfind("Could not check for updates: the request failed (curl error 7: ",
                                 0),
            0u)
      << result.message;
}

// The browser is opened through xdg-open: its failure is the page's, and
// one that runs the browser itself, and so stays, does not hold the caller.
TEST(ReleasePageTest, XdgOpenAnswersOrStays) {
  const fs::path folder = fs::temp_directory_path() / ("orvane_xdg_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The folder goes in front, so the script made here is found before a real xdg-open. The old
  // path stays behind it, because the script needs sleep and touch.
  setenv("PATH", (folder.string() + ":" + path).c_str(), 1);
  struct Case {
    const char* what;
    const char* script;
    bool opened;
  };
  const Case cases[] = {
      {"opened", "exit 0", true},
      {"no browser", "exit 3", false},
      {"the browser in its place",
       "exec >/dev/null 2>&1 </dev/null; sleep 4; touch \"$0.ended\"", true},
  };
  const std::string address = std::string(kReleasePagePrefix) + "v1.6.0";
  for (const Case& c : cases) {
    const fs::path script = folder / "xdg-open";
    // The stream is closed by the end of this statement; a file still open for writing could fail
    // to start.
    std::ofstream(script) << "#!/bin/sh\n" << c.script << "\n";
    fs::permissions(script, fs::perms::owner_all);
    EXPECT_EQ(OpenReleasePage(address), c.opened) << c.what;
    // The third script makes this file after four seconds. That it is missing shows that
    // OpenReleasePage came back while the script was still running.
    EXPECT_FALSE(fs::exists(folder / "xdg-open.ended")) << c.what;
  }
  // The browser that stayed ends, and is reaped, before the next test.
  int status = 0;
  // waitpid gives 0 while a child runs, its ID when it is reaped, and -1 with ECHILD when none is
  // left, which ends the loop; the limit is 1000 x 10 ms = 10 seconds. The -1 takes any child of
  // this process, so none that another test needs may be running. The folder can go only after
  // this, as the script still writes into it.
  for (int i = 0; i < 1000 && !(waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  setenv("PATH", path.c_str(), 1);
  std::error_code error;
  fs::remove_all(folder, error);
}

}  // namespace
}  // namespace orvane::launcher
