/*
 * Logs through a real spdlog logger into the sink and checks what its two read calls give back:
 * the wrap past the ring's capacity, the stripping of line ends, and reading on from an earlier
 * total.
 */
#include "src/ui/xrt_app/log_capture_sink.h"

#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include <memory>
#include <string>

namespace xrt {
namespace {

struct Fixture {
  std::shared_ptr<LogCaptureSink> sink = std::make_shared<LogCaptureSink>();
  spdlog::logger logger{"core", sink};
  Fixture() {
    // The bare message alone, so the tests can compare whole lines; the line end that the
    // formatter appends is stripped by the sink.
    sink->set_pattern("%v");
    logger.set_level(spdlog::level::trace);
  }
};

TEST(LogCaptureSinkTest, RingKeepsTheLatest2048Of2050Messages) {
  Fixture f;
  for (int i = 0; i < 2050; ++i) f.logger.info("message {}", i);
  const LogCaptureSink::Snapshot snapshot = f.sink->Read();
  EXPECT_EQ(snapshot.count, 2048u);
  EXPECT_EQ(snapshot.total, 2050u);
  // 2,050 writes wrap once: 2,050 - 2,048 = 2, which is also the slot of the oldest entry.
  EXPECT_EQ(snapshot.write_index, 2u);
  ASSERT_EQ(snapshot.entries.size(), 2048u);
  EXPECT_EQ(snapshot.entries.front().line, "message 2");
  EXPECT_EQ(snapshot.entries.back().line, "message 2049");
}

TEST(LogCaptureSinkTest, StoresLevelLoggerAndTextWithoutLineEnds) {
  struct Case {
    std::string text;
    std::string stored;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"dos line\r\n", "dos line"},
      {"several\n\n\n", "several"},
      {"\r\n\n", ""},
      {"inner\nline kept", "inner\nline kept"},
  };
  Fixture f;
  for (const Case& c : cases) f.logger.warn("{}", c.text);
  const LogCaptureSink::Snapshot snapshot = f.sink->Read();
  ASSERT_EQ(snapshot.entries.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(snapshot.entries[i].line, cases[i].stored) << i;
    // spdlog's number for a warning.
    EXPECT_EQ(snapshot.entries[i].level, 3);
    EXPECT_EQ(snapshot.entries[i].logger_name, "core");
  }
}

TEST(LogCaptureSinkTest, ConsoleReadsWhatCameSinceItsLastRead) {
  Fixture f;
  for (int i = 0; i < 3; ++i) f.logger.info("early {}", i);
  std::vector<ui::LogRingEntry> read;
  uint64_t seen = f.sink->ReadSince(0, read);
  EXPECT_EQ(seen, 3u);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].line, "early 0");

  for (int i = 0; i < 2100; ++i) f.logger.info("late {}", i);
  read.clear();
  seen = f.sink->ReadSince(seen, read);
  EXPECT_EQ(seen, 2103u);
  // Of the 2100 new messages the ring still holds the last 2048.
  ASSERT_EQ(read.size(), 2048u);
  // Of 2,103 messages in all, the first 55 are gone: the 3 early ones and late 0 to late 51.
  EXPECT_EQ(read.front().line, "late 52");
  EXPECT_EQ(read.back().line, "late 2099");
}

}  // namespace
}  // namespace xrt
