// The mixer's position history: the row in force at a sample being heard.
#include <gtest/gtest.h>

#include "platform/common_music.h"

namespace {

using platform::PositionHistory;
using platform::SongPosition;

TEST(PositionHistory, LooksUpTheNewestRecordNotAfterTheSample)
{
    PositionHistory history;
    EXPECT_EQ(history.lookup(1000).row, 0u);  // nothing recorded yet: the song's start
    history.record(0, SongPosition{0, 0, 0});
    history.record(5760, SongPosition{0, 0, 1});
    history.record(11520, SongPosition{0, 0, 2});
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
        history.record(uint64_t(i) * 256, SongPosition{i / 64, i / 64, i % 64});
    EXPECT_EQ(history.lookup(1999u * 256 + 10).row, 1999u % 64);
    EXPECT_EQ(history.lookup(1990u * 256).order, 1990u / 64);
    // Older than anything kept: the oldest record, never garbage.
    const SongPosition oldest = history.lookup(0);
    EXPECT_EQ(oldest.order * 64 + oldest.row, 2000u - 512u);
}

}  // namespace
