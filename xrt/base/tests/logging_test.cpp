/*
 * Follows log lines from the macros through the category loggers to a file, a captured log or an
 * added sink, and checks which levels let them pass. Logging state is global to the process:
 * InitLogging, AddSink and the log_level setting change it for every test that runs later. Tests
 * that open a file or change the common level therefore end by setting it back. One category is
 * registered during static initialisation to prove that logging works before any set-up.
 */
#include <gtest/gtest.h>

#include <spdlog/sinks/base_sink.h>

#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/logging.h"
#include "xrt/base/tests/test_support.h"

namespace xrt {
namespace {

// Registered and used during static initialisation, before any set-up.
const LogCategoryId kStaticCategory = [] {
  const LogCategoryId id = RegisterLogCategory("test_static");
  XRT_LOG_INFO(GetLoggerRaw(id), "written during static initialisation");
  return id;
}();

// A log line copied into owned strings, so it can be examined after the logging call has returned.
struct SourcedLine {
  std::string logger;
  std::string text;
  std::string file;
  int line = 0;
  std::string function;
};

// The base class locks its mutex around sink_it_ and flush_, so those two must not lock it again.
// lines() is called from outside and has to take the lock itself, and it returns a copy.
class RecordingSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<SourcedLine> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // The message only refers to its name and payload, so both are copied. File and function names
    // may be null when a call carries no source location, and std::string must not be built from
    // null.
    lines_.push_back({std::string(msg.logger_name.begin(), msg.logger_name.end()),
                      std::string(msg.payload.begin(), msg.payload.end()),
                      msg.source.filename ? msg.source.filename : "", msg.source.line,
                      msg.source.funcname ? msg.source.funcname : ""});
  }
  void flush_() override {}

 private:
  std::vector<SourcedLine> lines_;
};

// The start-up sequence: categories made before InitLogging (one of them at
// static initialisation) and after it all write to the log file, at the
// levels the settings file gives them; the file begins with what was logged
// before it existed.
TEST(LoggingStart, LogFileTakesEarlierLinesAndEveryCategoryItsLevel) {
  test::TempDir dir;
  const auto config = dir / "settings.toml";
  // The level words are read with and without quotes.
  test::WriteText(config,
                  "[log_levels]\n"
                  "test_static = \"debug\"\n"
                  "test_before = error\n"
                  "test_after = trace\n");
  // Created before InitLogging on purpose: its level must be changed afterwards on the logger that
  // already exists, through this same pointer.
  spdlog::logger* before = GetLoggerRaw("test_before");
  InitLoggingEarly();
  XRT_LOG_WARN(before, "written before the log file existed");

  LogConfig log_config =
      BuildLogConfig(std::nullopt, "info", ParseCategoryLevelsFromConfig(config));
  log_config.app_name = "orvane_test";
  // The folder does not exist yet. Together with app_name it gives the path read below,
  // logs/orvane_test.log.
  log_config.log_folder = path_to_utf8(dir / "logs");
  InitLogging(log_config);
  spdlog::logger* after = GetLoggerRaw("test_after");
  spdlog::logger* plain = GetLoggerRaw("test_plain");

  EXPECT_EQ(GetLoggerRaw(kStaticCategory)->level(), spdlog::level::debug);
  EXPECT_EQ(before->level(), spdlog::level::err);
  EXPECT_EQ(after->level(), spdlog::level::trace);
  // Not named in the settings file, so it gets the common level "info" passed to BuildLogConfig.
  EXPECT_EQ(plain->level(), spdlog::level::info);

  XRT_LOG_DEBUG(GetLoggerRaw(kStaticCategory), "static category at debug");
  XRT_LOG_TRACE(after, "later category at trace");
  // This category is at error, so a warning is dropped, although the common level info would let
  // it through.
  XRT_LOG_WARN(before, "below the category's level");
  XRT_LOG_DEBUG(plain, "below the common level");
  // Without the flush, lines could still be buffered when the file is read.
  FlushLogging();

  const std::string log = test::ReadText(dir / "logs" / "orvane_test.log");
  EXPECT_NE(log.find("written during static initialisation"), std::string::npos) << log;
  EXPECT_NE(log.find("written before the log file existed"), std::string::npos) << log;
  EXPECT_NE(log.find("[test_static] [debug] static category at debug"), std::string::npos)
      << log;
  EXPECT_NE(log.find("later category at trace"), std::string::npos) << log;
  EXPECT_EQ(log.find("below the category's level"), std::string::npos) << log;
  EXPECT_EQ(log.find("below the common level"), std::string::npos) << log;

  InitLogging(LogConfig{});  // closes the file again
}

// The log path uses a regular file as a folder, so opening must fail on any platform. The failure
// has to end in a log line, not in an exception or a stop.
TEST(LoggingStart, UnopenableLogFileIsReportedAndLoggingGoesOn) {
  test::TempDir dir;
  test::WriteText(dir / "blocker", "a file where a folder is needed");
  test::CapturedLog log("core");
  InitLogging(BuildLogConfig(path_to_utf8(dir / "blocker" / "x.log"), "info", {}));
  EXPECT_TRUE(log.Contains("Cannot open the log file"));
  InitLogging(LogConfig{});
}

// An unknown or empty word for the common level gives info. An unknown word for a category gives
// no entry at all, so that category follows the common level: of core and cpu below, only core
// remains.
TEST(LoggingConfig, LevelWordsInAnyCaseAndUnknownWordsFallBack) {
  struct Case {
    const char* word;
    spdlog::level::level_enum level;
  };
  const Case cases[] = {
      {"trace", spdlog::level::trace}, {"DEBUG", spdlog::level::debug},
      {"Info", spdlog::level::info},   {"warning", spdlog::level::warn},
      {"err", spdlog::level::err},     {"critical", spdlog::level::critical},
      {"off", spdlog::level::off},     {"loud", spdlog::level::info},
      {"", spdlog::level::info},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildLogConfig(std::nullopt, c.word, {}).level, c.level) << c.word;
  }
  const LogConfig config =
      BuildLogConfig("game.log", "info", {{"core", "debug"}, {"cpu", "loudest"}});
  EXPECT_EQ(config.log_file, "game.log");
  EXPECT_EQ(config.category_levels.size(), 1u);
  EXPECT_EQ(config.category_levels.at("core"), spdlog::level::debug);
}

TEST(LoggingSinks, AddedSinkGetsEveryCategoryWithFileLineAndFunction) {
  auto sink = std::make_shared<RecordingSink>();
  AddSink(sink);
  // Must stay directly above the logging call, since the expected line number is counted from
  // here.
  const int line = __LINE__ + 1;
  XRT_LOG_WARN(GetLoggerRaw(kStaticCategory), "to the added sink {}", 42);
  // This category is first created after AddSink, so the sink has to reach loggers made later as
  // well as existing ones.
  XRT_LOG_ERROR(GetLoggerRaw("test_made_after_the_sink"), "from a newer category");

  const std::vector<SourcedLine> lines = sink->lines();
  auto find = [&](const std::string& text) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const SourcedLine& l) { return l.text == text; });
  };
  auto first = find("to the added sink 42");
  ASSERT_NE(first, lines.end());
  EXPECT_EQ(first->logger, "test_static");
  EXPECT_NE(first->file.find("logging_test.cpp"), std::string::npos) << first->file;
  EXPECT_EQ(first->line, line);
  EXPECT_NE(first->function.find("TestBody"), std::string::npos) << first->function;
  auto second = find("from a newer category");
  ASSERT_NE(second, lines.end());
  EXPECT_EQ(second->logger, "test_made_after_the_sink");
}

TEST(LoggingLevels, LevelSettingActsAtOnceOnceTheCallbackIsRegistered) {
  spdlog::logger* logger = GetLoggerRaw("test_live_level");
  cvar::SetFlagByName("log_level", "error");
  // The setting has already taken "error", but nothing passes it on to the loggers until the
  // callback is registered.
  EXPECT_EQ(logger->level(), spdlog::level::info) << "not registered yet";
  RegisterLogLevelCallback();
  cvar::SetFlagByName("log_level", "error");
  EXPECT_EQ(logger->level(), spdlog::level::err);
  // The setting refuses an unknown word, whereas BuildLogConfig turns it into info. The level
  // stays at err.
  EXPECT_FALSE(cvar::SetFlagByName("log_level", "loud"));
  EXPECT_EQ(logger->level(), spdlog::level::err);
  EXPECT_TRUE(cvar::SetFlagByName("log_level", "DEBUG")) << "any case, as BuildLogConfig takes it";
  EXPECT_EQ(logger->level(), spdlog::level::debug);
  // Puts the common level back for tests that run later in the same process.
  cvar::SetFlagByName("log_level", "info");
  EXPECT_EQ(logger->level(), spdlog::level::info);
}

}  // namespace
}  // namespace xrt
