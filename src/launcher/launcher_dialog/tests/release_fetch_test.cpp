// The update check's request over HTTPS against a server on 127.0.0.1 with
// a certificate authority made for the test.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "src/launcher/launcher_dialog/update_check.h"
#include "xrt/base/cvar.h"

extern char** environ;

namespace orvane::launcher {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ReleaseFetchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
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
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawnp(&server_, "python3", nullptr, nullptr, argv.data(), environ), 0);
    for (int i = 0; i < 200 && !fs::exists(folder_ / "port"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(fs::exists(folder_ / "port"));
    host_ = "127.0.0.1:" + Read(folder_ / "port");
  }

  static void TearDownTestSuite() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      int status = 0;
      waitpid(server_, &status, 0);
    }
    std::error_code error;
    fs::remove_all(folder_, error);
  }

  void SetUp() override { Trust("ca.pem"); }

  static void Trust(const char* authority) {
    xrt::cvar::SetFlagByName("orvane_update_ca_file", (folder_ / authority).string());
  }

  static void Serve(int status, const std::string& mode, const std::string& body) {
    std::ofstream(folder_ / "scenario", std::ios::binary) << status << "\n" << mode << "\n" << body;
  }

  static UpdateResult Check(const std::string& version = "1.5.5") {
    return DecideUpdate(FetchLatestRelease(host_, version), version);
  }

  static inline fs::path folder_;
  static inline pid_t server_ = 0;
  static inline std::string host_;
};

TEST_F(ReleaseFetchTest, AnswersOfTheService) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    int kind;
    std::string message;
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
  };
  for (const Case& c : cases) {
    Serve(c.status, "normal", c.body);
    const UpdateResult result = Check();
    EXPECT_EQ(result.kind, c.kind) << c.what;
    EXPECT_EQ(result.message, c.message) << c.what;
  }
}

TEST_F(ReleaseFetchTest, OnlyTheTwoHeadersAreSent) {
  fs::remove(folder_ / "record");
  Serve(200, "normal", R"({"tag_name": "v1.5.5"})");
  Check("1.5.5");
  const std::string record = Read(folder_ / "record");
  EXPECT_EQ(record, "/repos/orvane-recomp/orvane/releases/latest|Host=" + host_ +
                        ",User-Agent=orvane_recomp/1.5.5,Accept=application/vnd.github+json\n");
}

TEST_F(ReleaseFetchTest, ALargeAnswerIsCutAndStillRead) {
  Serve(200, "big:" + std::to_string(5 << 20), R"({"tag_name": "v1.6.0", "body": ")");
  const ReleaseAnswer answer = FetchLatestRelease(host_, "1.5.5");
  EXPECT_TRUE(answer.failure.empty()) << answer.failure;
  EXPECT_GT(answer.body.size(), kMaxAnswerBytes);
  EXPECT_LT(answer.body.size(), size_t{5} << 20);
  EXPECT_EQ(DecideUpdate(answer, "1.5.5").kind, 1);
}

TEST_F(ReleaseFetchTest, ACertificateOfAnotherAuthorityIsRefused) {
  Trust("other.pem");
  Serve(200, "normal", R"({"tag_name": "v1.6.0"})");
  const UpdateResult result = Check();
  EXPECT_EQ(result.kind, 2);
  EXPECT_EQ(result.message.rfind("Could not check for updates: the request failed (curl error ", 0),
            0u)
      << result.message;
}

TEST_F(ReleaseFetchTest, ASilentServerTimesOut) {
  Serve(200, "slow", "");
  const UpdateResult result = Check();
  EXPECT_EQ(result.kind, 2);
  EXPECT_EQ(result.message, "Could not check for updates: no answer from 127.0.0.1 (timed out)");
}

}  // namespace
}  // namespace orvane::launcher
