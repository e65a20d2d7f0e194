// Where the song is: the mixer's position history and the song's own position.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/common_music.h"
#include "tools/assets/xm_writer.h"

namespace {

using platform::PositionHistory;
using platform::SongPosition;

TEST(PositionHistory, LooksUpTheNewestRecordNotAfterTheSample)
{
    PositionHistory history;
    EXPECT_EQ(history.lookup(1000).row, 0u);  // nothing recorded yet: the song's start
    history.record(0, SongPosition{0, 0});
    history.record(5760, SongPosition{0, 1});
    history.record(11520, SongPosition{0, 2});
    const struct { uint64_t sample; uint32_t row; } cases[] = {
        {0, 0}, {5759, 0}, {5760, 1}, {11519, 1}, {11520, 2}, {1000000, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(history.lookup(c.sample).row, c.row) << c.sample;
}

TEST(PositionHistory, KeepsTheRecentPastWhenTheRingWraps)
{
    PositionHistory history;
    for (uint32_t i = 0; i < 2000; ++i)
        history.record(uint64_t(i) * 256, SongPosition{i / 64, i % 64});
    EXPECT_EQ(history.lookup(1999u * 256 + 10).row, 1999u % 64);
    EXPECT_EQ(history.lookup(1990u * 256).order, 1990u / 64);
    // Older than anything kept: the oldest record, never garbage.
    const SongPosition oldest = history.lookup(0);
    EXPECT_EQ(oldest.order * 64 + oldest.row, 2000u - 512u);
}

}  // namespace

namespace {

TEST(SongPosition, HoldsTheLastRowThroughTheFadeOut)
{
    // libopenmpt mixes a short fade-out after the last row and reports
    // order 0 there; the show must not jump back to its opening scene.
    char path[] = "/tmp/orvanth-song-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::vector<uint8_t> bytes = makeFastTestModule();
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    std::string error;
    std::unique_ptr<platform::Song> song = platform::openSong(path, error);
    unlink(path);
    ASSERT_TRUE(song) << error;

    int16_t buffer[2 * 64];
    uint32_t highest = 0;
    while (platform::renderSong(*song, buffer, 64) > 0) {
        const platform::SongPosition p = platform::songPosition(*song);
        EXPECT_GE(p.order, highest);
        highest = std::max(highest, p.order);
    }
    EXPECT_EQ(highest, 32u);
    EXPECT_TRUE(song->ended);
    EXPECT_EQ(platform::songPosition(*song).order, 32u);
}

}  // namespace
