// options.cpp - parsing the renderer's command line and times.
#include "tools/render/options.h"

#include <cstdlib>
#include <cstring>
#include <numeric>

#include "render/framebuffer.h"
#include "tools/checksums/checksum_run.h"

namespace {

// Turns the command line into a RenderOptions and converts between moments, passes and audio
// samples for the render loop. parseRenderOptions walks the arguments; takeArgument finds each
// name in one of two tables and either sets a flag or calls the value parser listed there, and
// checkCombination then judges the finished set. Parsers report failure through a bool and an
// error text. Times and rates stay in integers or exact fractions throughout, so long runs do not
// drift. The look functions at the end settle defaults that depend on the output, so they are
// meaningful only after parsing.
const char* const X264Presets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                   "medium",    "slow",      "slower",   "veryslow", "placebo"};

// An empty string is refused, which is how parseDecimal comes to reject "1." and ".5": digits are
// needed on both sides of a point.
bool isDigits(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "123" or "123.456" as an exact fraction value / 10^digits (at most 6 digits after the point).
bool parseDecimal(const std::string& s, uint64_t max, uint64_t& value, uint64_t& scale)
{
    // Without a point, dot is npos and substr(0, npos) yields the whole text.
    const size_t dot = s.find('.');
    const std::string whole = s.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    if (!isDigits(whole) || (dot != std::string::npos && !isDigits(fraction)) || fraction.size() > 6)
        return false;
    // max limits the whole part only, so a caller with a strict upper limit must compare again, as
    // takeCrf does.
    uint64_t w = 0, f = 0;
    if (!parseUnsignedDecimal(whole, max, w) || (!fraction.empty() && !parseUnsignedDecimal(fraction, 999999, f)))
        return false;
    scale = 1;
    for (size_t i = 0; i < fraction.size(); ++i)
        scale *= 10;
    // "29.97" gives w = 29, f = 97 and scale = 100, hence value = 2997. Leading zeros of the
    // fraction count, because scale follows its length: "1.05" becomes 105 / 100.
    value = w * scale + f;
    return true;
}

// The extension after the last dot, in lower case.
std::string extensionOf(const std::string& name)
{
    // A name without a dot gives an empty extension, so an absent --out is treated by videoLook as
    // not mp4.
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension;
}

}  // namespace

// The defaults for view, scale, crf and preset are repeated here as text; a change to videoLook,
// picturesLook or the stored defaults has to be made here too.
const char* renderUsage()
{
    return "usage: orvanth-render [options]\n"
           "Runs the show headless at a fixed frame rate with the song rendered offline.\n"
           "\n"
           "Outputs:\n"
           "  --out FILE        video: .mp4 (H.264 + AAC) or .mkv (lossless FFV1 + FLAC)\n"
           "  --frames DIR      every K-th pass as DIR/passNNNNNN.png (see --every)\n"
           "  --every K         with --frames: passes 1, 1+K, 1+2K, ... (default 1)\n"
           "  --raw FILE        every exported frame as raw little-endian RGB565, 640 pixels a row\n"
           "                    (480 rows, 360 with --view band; never enlarged; - for standard output)\n"
           "  --crc             print 'PASS POSITION CRC' per pass, then 'quit PASS' or 'end PASS'\n"
           "  --bench           print 'passes N ms M crc C' at the end\n"
           "  --dump PASS:FILE  write that pass's frame as a screen dump (PASS 0: after start-up)\n"
           "\n"
           "Clock and range:\n"
           "  --fps RATE        frames per second: 60 (default), 30, 60000/1001, ...\n"
           "  --start T         first moment exported (seconds or m:ss); the show's state there is rebuilt\n"
           "  --end T           moment at which the run stops\n"
           "  --positions FILE  take each pass's song position from FILE (one per line) instead of the song\n"
           "\n"
           "Encoding:\n"
           "  --view V          frame (the whole 640x480) or band (rows 60-419, 640x360)\n"
           "                    (default: band for .mp4, frame for everything else)\n"
           "  --scale N         nearest-neighbour enlargement of the video and pictures\n"
           "                    (default: 3 for .mp4, 1920x1080 with the band; 1 otherwise)\n"
           "  --crf Q           x264 quality for .mp4 (default 18)\n"
           "  --preset NAME     x264 preset for .mp4 (default veryfast)\n"
           "\n"
           "Other:\n"
           "  --data DIR        where \"(velkora.xm\" and \"orvanth.dat\" are (default: the current directory,\n"
           "                    then $ORVANTH_DATA, then data/ beside the program, then the installed data)\n"
           "  --quiet           no progress bar\n"
           "  --help            this text\n";
}

// Accepts plain seconds of any size ("90") or minutes and seconds ("1:30", which gives 90000000).
// micros is written only on success.
bool parseTime(const std::string& text, int64_t& micros)
{
    const size_t colon = text.find(':');
    uint64_t minutes = 0;
    std::string secondsText = text;
    if (colon != std::string::npos) {
        if (!parseUnsignedDecimal(text.substr(0, colon), 1000000, minutes))
            return false;
        secondsText = text.substr(colon + 1);
        // m:ss: two digits of seconds below 60.
        if (secondsText.size() < 2 || secondsText.find('.') == 1 || secondsText.find('.') == 0)
            return false;
    }
    uint64_t value, scale;
    if (!parseDecimal(secondsText, 100000000, value, scale))
        return false;
    // The limit of 60 applies only after a colon. It is compared in scaled units, so "1:59.999"
    // passes (59999 < 60000) and "1:60" does not.
    if (colon != std::string::npos && value >= 60 * scale)
        return false;
    // The division is exact, since scale is a power of ten no greater than 1000000. For "1:05.5"
    // value is 55 and scale 10: 60000000 + 55 * 100000 = 65500000.
    micros = static_cast<int64_t>(minutes * 60000000 + value * (1000000 / scale));
    return true;
}

// A fraction is read as two whole numbers and a decimal as value over scale, so 29.97 means
// exactly 2997/100 and not 30000/1001. rate keeps its old value on failure.
bool parseFrameRate(const std::string& text, FrameRate& rate)
{
    uint64_t numerator, denominator;
    const size_t slash = text.find('/');
    if (slash != std::string::npos) {
        if (!parseUnsignedDecimal(text.substr(0, slash), 10000000, numerator) ||
            !parseUnsignedDecimal(text.substr(slash + 1), 10000000, denominator))
            return false;
    } else if (!parseDecimal(text, 100000, numerator, denominator)) {
        return false;
    }
    // Must come before the reduction: the gcd of two zeros is zero, and dividing by it would be
    // undefined. It also keeps zero out of the divisors in the pass and sample conversions.
    if (numerator == 0 || denominator == 0)
        return false;
    // Lowest terms make "60.0" (600/10) the same rate as "60", and let messages that test for a
    // denominator of 1 print a plain number.
    const uint64_t g = std::gcd(numerator, denominator);
    numerator /= g;
    denominator /= g;
    // A rate far outside the useful range is a typing error.
    if (numerator > 1000 * denominator || numerator * 10 < denominator)
        return false;
    rate.numerator = numerator;
    rate.denominator = denominator;
    return true;
}

// Rounds up, so the pass found never shows a moment earlier than the one asked for. At 60 frames a
// second 16666 microseconds gives pass index 1, and 16667 already gives 2.
uint64_t passAtOrAfter(int64_t micros, const FrameRate& rate)
{
    if (micros <= 0)
        return 0;
    // ceil(micros * num / (1e6 * den)), in integers.
    const unsigned __int128 product = static_cast<unsigned __int128>(micros) * rate.numerator;
    // 128 bits are needed because a long time multiplied by a large numerator can exceed 64 bits
    // before the division.
    const unsigned __int128 divisor = static_cast<unsigned __int128>(1000000) * rate.denominator;
    return static_cast<uint64_t>((product + divisor - 1) / divisor);
}

// Rounds down from the start of the run each time instead of adding up a rounded length. At 48000
// Hz and 60000/1001 the results for passes 1 to 5 are 800, 1601, 2402, 3203 and 4004. The
// difference of two neighbours is one pass's audio, so lengths vary by at most one sample and no
// error builds up.
uint64_t samplesBeforePass(uint64_t pass, const FrameRate& rate, uint64_t sampleRate)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(pass) * sampleRate * rate.denominator;
    return static_cast<uint64_t>(product / rate.numerator);
}

// The rounding is up, the counterpart of samplesBeforePass: it gives the first index whose sample
// count reaches the sample. At 48000 Hz and 60 frames a second, 48000 gives 60 and 48001 gives 61.
uint64_t passAtOrAfterSample(uint64_t sample, const FrameRate& rate, uint64_t sampleRate)
{
    // ceil(sample * num / (sampleRate * den)), in integers.
    const unsigned __int128 product = static_cast<unsigned __int128>(sample) * rate.numerator;
    const unsigned __int128 divisor = static_cast<unsigned __int128>(sampleRate) * rate.denominator;
    return static_cast<uint64_t>((product + divisor - 1) / divisor);
}

namespace {

// The value of an option, checked and stored; false with the message.
using ValueParser = bool (*)(const std::string& name, const std::string& value, RenderOptions& o,
                             std::string& error);

// Options whose value is taken as it is.
template <std::string RenderOptions::*Field>
bool takeText(const std::string&, const std::string& value, RenderOptions& o, std::string&)
{
    // Nothing is checked here. An empty value, as in "--out=", leaves the field looking as if the
    // option had not been given.
    o.*Field = value;
    return true;
}

bool takePreset(const std::string&, const std::string& v, RenderOptions& o, std::string& error)
{
    bool known = false;
    // The comparison is exact, including case. The names in the message below are a second copy of
    // the table.
    for (const char* p : X264Presets)
        known = known || v == p;
    if (!known) {
        error = "unknown x264 preset '" + v + "' (ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, veryslow, placebo)";
        return false;
    }
    o.preset = v;
    return true;
}

bool takeCrf(const std::string&, const std::string& v, RenderOptions& o, std::string& error)
{
    uint64_t q, s;
    // parseDecimal would let "51.5" through, as its whole part is within 51; the second test
    // compares 515 with 51 * 10 and refuses it.
    if (!parseDecimal(v, 51, q, s) || q > 51 * s) {
        error = "--crf wants a number from 0 to 51, not '" + v + "'";
        return false;
    }
    // The text is kept as typed, since the exporter's settings take the quality as a string; q and
    // s serve only the check.
    o.crf = v;
    return true;
}

bool takeScale(const std::string&, const std::string& v, RenderOptions& o, std::string& error)
{
    uint64_t n;
    // Zero has to be refused because the look functions read a scale that is not positive as "use
    // the default".
    if (!parseUnsignedDecimal(v, 8, n) || n == 0) {
        error = "--scale wants a whole number from 1 to 8, not '" + v + "'";
        return false;
    }
    o.scale = static_cast<int>(n);
    return true;
}

bool takeView(const std::string&, const std::string& v, RenderOptions& o, std::string& error)
{
    if (v != "frame" && v != "band") {
        error = "--view wants frame (the whole 640x480) or band (rows 60-419, 640x360), not '" + v + "'";
        return false;
    }
    o.view = v == "band" ? View::Band : View::Frame;
    // The default view differs between outputs, so the view alone could not tell an explicit
    // "frame" from no choice at all.
    o.viewGiven = true;
    return true;
}

bool takeEvery(const std::string&, const std::string& v, RenderOptions& o, std::string& error)
{
    uint64_t n;
    // The upper limit is the largest 32-bit value, so the cast below loses nothing.
    if (!parseUnsignedDecimal(v, 0xFFFFFFFFu, n) || n == 0) {
        error = "--every wants a whole number of at least 1, not '" + v + "'";
        return false;
    }
    o.every = static_cast<uint32_t>(n);
    return true;
}

bool takeFps(const std::string&, const std::string& v, RenderOptions& o, std::string& error)
{
    if (!parseFrameRate(v, o.fps)) {
        error = "--fps wants a rate such as 60, 29.97 or 60000/1001 (0.1 to 1000), not '" + v + "'";
        return false;
    }
    return true;
}

// --start and --end.
bool takeMoment(const std::string& name, const std::string& v, RenderOptions& o, std::string& error)
{
    // A name other than "--start" falls to endMicros, so a further option using this parser would
    // need its own case here.
    int64_t t;
    if (!parseTime(v, t)) {
        error = name + " wants seconds (90, 1.5) or m:ss (1:30), not '" + v + "'";
        return false;
    }
    (name == "--start" ? o.startMicros : o.endMicros) = t;
    return true;
}

bool takeDump(const std::string&, const std::string& v, RenderOptions& o, std::string& error)
{
    // Only the first colon separates, so a file name may contain more of them: "0:C:out.dmp" is
    // pass 0 and file "C:out.dmp".
    const size_t colon = v.find(':');
    uint64_t pass;
    if (colon == std::string::npos || colon + 1 >= v.size() ||
        !parseUnsignedDecimal(v.substr(0, colon), 0xFFFFFFFFu, pass)) {
        error = "--dump wants PASS:FILE (for example 0:start.dmp), not '" + v + "'";
        return false;
    }
    // Requests add up, and several may name the same pass; most other valued options simply keep
    // the last value given.
    o.dumps.push_back(DumpRequest{static_cast<uint32_t>(pass), v.substr(colon + 1)});
    return true;
}

const struct {
    const char* name;
    bool RenderOptions::*flag;
} Switches[] = {{"--help", &RenderOptions::help},
                {"-h", &RenderOptions::help},
                {"--crc", &RenderOptions::crc},
                {"--bench", &RenderOptions::bench},
                {"--quiet", &RenderOptions::quiet}};

// takeMoment stands here twice and tells its two options apart by the name passed to it.
const struct {
    const char* name;
    ValueParser take;
} ValuedOptions[] = {
    {"--positions", takeText<&RenderOptions::positionsFile>},
    {"--data", takeText<&RenderOptions::dataDir>},
    {"--out", takeText<&RenderOptions::out>},
    {"--frames", takeText<&RenderOptions::framesDir>},
    {"--raw", takeText<&RenderOptions::raw>},
    {"--preset", takePreset},
    {"--crf", takeCrf},
    {"--scale", takeScale},
    {"--view", takeView},
    {"--every", takeEvery},
    {"--fps", takeFps},
    {"--start", takeMoment},
    {"--end", takeMoment},
    {"--dump", takeDump},
};

// Argument i ("--name", "--name=value" or "--name value", which takes the
// next argument too), into the options.
bool takeArgument(int argc, char** argv, int& i, RenderOptions& o, std::string& error)
{
    std::string name = argv[i];
    std::string value;
    // Kept apart from value so that "--out=" counts as an empty value and does not swallow the
    // next argument.
    bool hasValue = false;
    const size_t equals = name.find('=');
    if (name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
        // The value is cut out before name is shortened, and only the first equals sign splits:
        // "--out=a=b.mkv" names the file "a=b.mkv".
        value = name.substr(equals + 1);
        name = name.substr(0, equals);
        hasValue = true;
    }
    for (const auto& s : Switches) {
        if (name != s.name)
            continue;
        if (hasValue) {
            error = "option " + name + " takes no value";
            return false;
        }
        o.*s.flag = true;
        return true;
    }
    for (const auto& v : ValuedOptions) {
        if (name != v.name)
            continue;
        if (!hasValue) {
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return false;
            }
            // Advancing i, which belongs to the caller's loop, keeps the value from being read
            // again as an option. The value may start with a dash, which "--raw -" relies on.
            value = argv[++i];
        }
        return v.take(name, value, o, error);
    }
    if (name.compare(0, 1, "-") == 0)
        error = "unknown option '" + name + "' (see --help)";
    else
        error = "unexpected argument '" + name + "' (see --help)";
    return false;
}

// The options that cannot go together, or that leave nothing to do.
bool checkCombination(const RenderOptions& o, std::string& error)
{
    const bool exporting = !o.out.empty() || !o.framesDir.empty() || !o.raw.empty();
    // Some result must be asked for; a dump alone is enough.
    if (!exporting && !o.crc && !o.bench && o.dumps.empty()) {
        error = "nothing to do: give --out FILE, --frames DIR, --crc, --bench or --dump (see --help)";
        return false;
    }
    if (o.crc && o.bench) {
        error = "--crc and --bench are separate runs: give one of them";
        return false;
    }
    if (!o.positionsFile.empty()) {
        if (exporting) {
            error = "--positions replaces the song, so it cannot be combined with --out, --frames or --raw";
            return false;
        }
        // An explicit "--start 0" is let through, being the same as the default. A negative
        // endMicros means that no end was given.
        if (o.startMicros != 0 || o.endMicros >= 0) {
            error = "--start and --end need the song's clock; they cannot be combined with --positions";
            return false;
        }
    }
    // Distinct moments can still fall on the same pass, for instance 1 and 2 microseconds at 60
    // frames a second, so planClip compares again in passes.
    if (o.endMicros >= 0 && o.endMicros <= o.startMicros) {
        error = "--end must be later than --start";
        return false;
    }
    if (!o.out.empty()) {
        const std::string extension = extensionOf(o.out);
        if (extension != "mp4" && extension != "mkv") {
            error = "--out " + o.out + ": the file name must end in .mp4 (H.264 + AAC) or .mkv (lossless FFV1 + FLAC)";
            return false;
        }
    }
    return true;
}

}  // namespace

bool parseRenderOptions(int argc, char** argv, RenderOptions& o, std::string& error)
{
    // Starts at 1 to skip the program's name. The first bad argument stops the reading, with the
    // options before it already stored.
    for (int i = 1; i < argc; ++i)
        if (!takeArgument(argc, argv, i, o, error))
            return false;
    // Combinations are judged only after the last argument, so the order of options does not
    // matter. Help skips this check, but a malformed argument still fails even beside --help.
    return o.help || checkCombination(o, error);
}

// View and scale default separately: "--view frame" with an .mp4 still enlarges three times unless
// --scale is given too.
OutputLook videoLook(const RenderOptions& o)
{
    const bool mp4 = extensionOf(o.out) == "mp4";
    OutputLook look;
    look.view = o.viewGiven ? o.view : (mp4 ? View::Band : View::Frame);
    look.scale = o.scale > 0 ? o.scale : (mp4 ? 3 : 1);
    return look;
}

// Does not look at the video's type: with an .mp4 and pictures in one run and neither option
// given, the video shows the enlarged band and the pictures the whole frame at its own size.
OutputLook picturesLook(const RenderOptions& o)
{
    OutputLook look;
    look.view = o.viewGiven ? o.view : View::Frame;
    look.scale = o.scale > 0 ? o.scale : 1;
    return look;
}

View rawView(const RenderOptions& o)
{
    return o.viewGiven ? o.view : View::Frame;
}

// Belongs with viewRows: a view covers the rows from viewTop up to, but not including, viewTop +
// viewRows.
int viewTop(View view)
{
    return view == View::Band ? LetterboxBandTop : 0;
}

int viewRows(View view)
{
    return view == View::Band ? LetterboxBandRows : ScreenHeight;
}
