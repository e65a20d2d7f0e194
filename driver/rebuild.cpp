// rebuild.cpp - the show's reference clock, its chapters and clean points,
// and the rebuild of a moment from the latest clean point.
#include "driver/rebuild.h"

#include <cstdio>
#include <cstring>

#include "driver/scene_table.h"
#include "driver/timeline.h"
#include "render/framebuffer.h"
#include "scenes/retrace.h"

namespace {

bool prepared = false;
uint64_t rateNumerator = LivePassRate;
uint64_t rateDenominator = 1;
std::vector<uint32_t> positions;  // per pass of the continuous show
std::vector<const TimelineEntry*> entries;
std::vector<bool> clean;
std::vector<Chapter> chapters;
std::vector<uint16_t> startFrame;  // the FrameBuffer as the start-up left it

uint64_t sampleOfPass(uint64_t pass)
{
    return pass * sys::SongSampleRate * rateDenominator / rateNumerator;
}

// The song's position at every pass, up to the pass that reaches the end
// marker or the last one before the song ends, in one look at the song (a
// show lasts minutes; an hour is more than any song here).
bool measurePositions(sys::MusicModule* module)
{
    const uint64_t limit = 3600 * rateNumerator / rateDenominator;
    std::vector<uint64_t> samples(limit);
    for (uint64_t k = 0; k < limit; ++k)
        samples[k] = sampleOfPass(k);
    std::vector<sys::PlayStatus> found(limit);
    if (!sys::musicPositionsAt(module, samples.data(), limit, found.data()))
        return false;
    positions.clear();
    uint32_t lastPosition = 0;
    uint64_t unchanged = 0;
    for (uint64_t k = 0; k < limit; ++k) {
        const uint32_t position = found[k].order * 64 + found[k].row;
        positions.push_back(position);
        const TimelineEntry* entry = findTimelineEntry(position);
        if (entry && !entry->scene)
            return true;  // the end marker: the show ends in this pass
        unchanged = position == lastPosition ? unchanged + 1 : 0;
        lastPosition = position;
        // A song that ends before the marker holds its last row: ten
        // seconds without a new row is its end.
        if (unchanged > 10 * rateNumerator / rateDenominator) {
            positions.resize(positions.size() - unchanged);
            return !positions.empty();
        }
    }
    return true;
}

bool hasAdvance(const TimelineEntry* entry)
{
    return entry && entry->scene && entry->scene->advance;
}

void findChaptersAndCleanPasses()
{
    const size_t count = positions.size();
    entries.resize(count);
    for (size_t k = 0; k < count; ++k)
        entries[k] = findTimelineEntry(positions[k]);

    // Each scene's first and last pass.
    std::vector<int64_t> firstPass(SceneCount, -1), lastPass(SceneCount, -1);
    chapters.clear();
    for (size_t k = 0; k < count; ++k) {
        if (!entries[k] || !entries[k]->scene)
            continue;
        const int s = static_cast<int>(entries[k]->scene - SceneTable);
        if (firstPass[s] < 0) {
            firstPass[s] = static_cast<int64_t>(k);
            // The strip scroller plays inside the blue plasma's chapter.
            if (entries[k]->scene != sceneEntry(SceneId::StripScroller))
                chapters.push_back(Chapter{entries[k]->scene->name, k});
        }
        lastPass[s] = static_cast<int64_t>(k);
    }

    clean.assign(count, false);
    for (size_t k = 0; k < count; ++k) {
        if (k == 0) {
            clean[k] = true;
            continue;
        }
        if (!entries[k] || !entries[k]->scene)
            continue;
        const bool entered = entries[k] != entries[k - 1];
        if (!entered && !hasAdvance(entries[k]))
            continue;
        bool carried = false;  // a scene without an advance runs before and again from here
        for (int s = 0; s < SceneCount && !carried; ++s)
            carried = !SceneTable[s].advance && firstPass[s] >= 0 && firstPass[s] < static_cast<int64_t>(k) &&
                      lastPass[s] >= static_cast<int64_t>(k);
        clean[k] = !carried;
    }
}

}  // namespace

bool prepareRebuild(sys::MusicModule* module, uint64_t numerator, uint64_t denominator)
{
    prepared = false;
    rateNumerator = numerator ? numerator : LivePassRate;
    rateDenominator = denominator ? denominator : 1;
    if (!module || !FrameBuffer || !measurePositions(module))
        return false;
    findChaptersAndCleanPasses();
    startFrame.assign(FrameBuffer, FrameBuffer + ScreenPixels);
    prepared = true;
    return true;
}

bool rebuildPrepared()
{
    return prepared;
}

void forgetRebuild()
{
    prepared = false;
    positions = std::vector<uint32_t>();
    entries = std::vector<const TimelineEntry*>();
    clean = std::vector<bool>();
    chapters.clear();
    startFrame = std::vector<uint16_t>();
}

uint64_t showPasses()
{
    return positions.size();
}

uint32_t passPosition(uint64_t pass)
{
    if (positions.empty())
        return 0;
    return positions[pass < positions.size() ? pass : positions.size() - 1];
}

uint64_t passSample(uint64_t pass)
{
    return sampleOfPass(pass);
}

uint64_t passAtSample(uint64_t sample)
{
    // The latest n with floor(n * rate * den / num) <= sample.
    uint64_t n = sample * rateNumerator / (sys::SongSampleRate * rateDenominator);
    while (sampleOfPass(n + 1) <= sample)
        ++n;
    while (n > 0 && sampleOfPass(n) > sample)
        --n;
    return n;
}

namespace {

std::string clockOf(uint64_t seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

}  // namespace

std::string passClock(uint64_t pass)
{
    return clockOf(pass * rateDenominator / rateNumerator);
}

std::string showLengthClock()
{
    return clockOf((showPasses() * rateDenominator + rateNumerator / 2) / rateNumerator);
}

const std::vector<Chapter>& showChapters()
{
    return chapters;
}

size_t chapterOf(uint64_t pass)
{
    size_t found = 0;
    for (size_t i = 0; i < chapters.size(); ++i)
        if (chapters[i].firstPass <= pass)
            found = i;
    return found;
}

bool isCleanPass(uint64_t pass)
{
    return pass < clean.size() && clean[pass];
}

uint64_t latestCleanPass(uint64_t pass)
{
    if (clean.empty())
        return 0;
    uint64_t k = pass < clean.size() ? pass : clean.size() - 1;
    while (k > 0 && !clean[k])
        --k;
    return k;
}

uint64_t rebuildShowAt(uint64_t pass, RebuildProgress progress)
{
    if (!prepared)
        return 0;
    if (pass >= positions.size())
        pass = positions.size() - 1;
    const uint64_t from = latestCleanPass(pass);
    rewindScenes();
    std::memcpy(FrameBuffer, startFrame.data(), ScreenPixels * sizeof(uint16_t));
    for (uint64_t k = 0; k < from; ++k)
        if (hasAdvance(entries[k]))
            entries[k]->scene->advance();
    forgetEnteredStretch();
    retraceWaitsHeld() = true;
    const uint64_t toDraw = pass - from;
    for (uint64_t k = from; k < pass; ++k) {
        dispatchScene(positions[k]);
        if (progress && (k - from) % 64 == 0)
            progress(k - from, toDraw);
    }
    retraceWaitsHeld() = false;
    if (progress)
        progress(toDraw, toDraw);
    return toDraw;
}
