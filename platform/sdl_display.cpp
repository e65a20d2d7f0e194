// sdl_display.cpp - the 640x480 RGB565 display and the keyboard over SDL2.
//
// The FrameBuffer is our own memory, exactly 640x480 pixels; a present
// uploads the picture into a streaming RGB565 texture and shows it, waiting
// for the refresh when the renderer is vsynced. The picture is the
// letterbox band (rows 60-419, 16:9), or the whole frame with
// ORVANTH_VIEW=frame, enlarged by the largest whole number that fits,
// nearest-neighbour, centred, black around it. Where it goes is worked out
// from the renderer's output size at every present, so it follows whatever
// the window really is after a switch to or from full screen, with or
// without a window manager.
//
// Full screen on the desktop by default (ORVANTH_WINDOWED=1 starts in a
// window, sized to the largest whole-number scale that fits the screen's
// usable area with its borders); Alt+Enter toggles. Closing the window
// counts as Esc, and so does the window being destroyed from outside.
//
// The display opens only on a video driver that shows a picture: SDL's
// offscreen and dummy drivers only when SDL_VIDEODRIVER names them. Where
// none opens, the show is told why (no display named, or the one named did
// not answer); the libraries SDL tries on the way keep their complaints to
// themselves (libwayland's "error: XDG_RUNTIME_DIR is invalid..." where
// there is no Wayland), as the show says it better. On X11
// a protocol error about anything but the show's own window, or the
// connection to the server lost, ends the program with a message and
// NoDisplayStatus; the threads are stopped by the exit-time destructions.
//
// Where the show stands (sys::DisplayOverlay: the time, the chapter, a thin
// progress line with the chapter marks) is drawn over the enlarged picture
// with the renderer at present time, in the show's bitmap font
// (glyphs.h), along the picture's foot; the pixel array is never touched.
// While it is shown, a window's title carries the time and the chapter too.
//
// Every present asks the host (host.h) whether the frame is to be shown and
// hands it over afterwards. A host that returns at the next refresh (a web
// page) paces the presents as vsync would. A host may also fix the window's
// scale (a page enlarges its canvas itself).
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>

#include "platform/glyphs.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "platform/screen_fit.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
uint16_t* memory = nullptr;
bool vsynced = false;
bool pacedByHost = false;  // the host returns from a present at the next refresh
bool headlessVideo = false;
int refreshHz = 60;
std::chrono::steady_clock::time_point lastRefresh;
std::deque<int> keys;
std::deque<uint64_t> moveTargets;  // the moments of the KeyMoveTo keys waiting
uint64_t moveTarget = 0;
Uint32 moveEvent = static_cast<Uint32>(-1);  // the event a page's timeline sends
sys::DisplayOverlay overlay;
std::string titleShown;

using sys::DisplayWidth;
using sys::DisplayHeight;

// The rows of the FrameBuffer that are shown.
int pictureTop = sys::DisplayBandTop;
int pictureRows = sys::DisplayBandRows;

// Set once the window has been destroyed under the show.
volatile bool windowGone = false;

#if defined(SDL_VIDEO_DRIVER_X11) && defined(ORVANTH_X11)
Display* xDisplay = nullptr;
::Window xWindow = 0;
XErrorHandler previousErrorHandler = nullptr;
XIOErrorHandler previousIOErrorHandler = nullptr;

// The server no longer knowing the show's window means it was destroyed
// from outside (what fails after that is of no interest); another request
// about the window failing is harmless; any other error is a display that
// no longer works.
int onXError(Display* display, XErrorEvent* error)
{
    if (windowGone)
        return 0;
    if (error->resourceid == xWindow) {
        // Extension errors (GLX's bad drawable) come above the core codes.
        if (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code >= 128)
            windowGone = true;
        return 0;
    }
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "orvanth: the display reported an error (%s, request %d): the show ends\n", text,
                 static_cast<int>(error->request_code));
    std::exit(sys::NoDisplayStatus);
}

int onXIOError(Display*)
{
    std::fprintf(stderr, "orvanth: the connection to the display was lost: the show ends\n");
    std::exit(sys::NoDisplayStatus);
}

void watchX11(SDL_Window* w)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    xDisplay = info.info.x11.display;
    xWindow = info.info.x11.window;
    previousErrorHandler = XSetErrorHandler(onXError);
    previousIOErrorHandler = XSetIOErrorHandler(onXIOError);
}

bool windowManagerRunning()
{
    const Atom check = XInternAtom(xDisplay, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int r = XGetWindowProperty(xDisplay, DefaultRootWindow(xDisplay), check, 0, 1, False, XA_WINDOW, &type,
                                     &format, &count, &after, &data);
    if (data)
        XFree(data);
    return r == Success && type == XA_WINDOW && count == 1;
}

// SDL asks the window manager for full screen; without one nobody acts on
// it and the window keeps its size while SDL takes it for the screen's. The
// window is put over the screen by hand then.
void coverScreenWithoutWindowManager()
{
    SDL_Rect bounds;
    if (!xDisplay || windowManagerRunning() || SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0)
        return;
    XMoveResizeWindow(xDisplay, xWindow, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                      static_cast<unsigned>(bounds.h));
    XRaiseWindow(xDisplay, xWindow);
    XSync(xDisplay, False);
}

// SDL hides a window before destroying it and waits for the server to say
// it is unmapped, which a destroyed window never does: the word is put in
// the queue for it.
void letSdlForgetGoneWindow()
{
    if (!xDisplay || !windowGone)
        return;
    XEvent event{};
    event.xunmap.type = UnmapNotify;
    event.xunmap.display = xDisplay;
    event.xunmap.event = xWindow;
    event.xunmap.window = xWindow;
    XPutBackEvent(xDisplay, &event);
}

// Takes in the replies to the window's last requests (a destroyed window
// answers each with an error) while our handler still listens, then hands
// the handlers back before SDL closes the connection.
void unwatchX11()
{
    if (!xDisplay)
        return;
    XSync(xDisplay, False);
    XSetErrorHandler(previousErrorHandler);
    XSetIOErrorHandler(previousIOErrorHandler);
    xDisplay = nullptr;
    xWindow = 0;
}
#else
void watchX11(SDL_Window*) {}
void unwatchX11() {}
void coverScreenWithoutWindowManager() {}
void letSdlForgetGoneWindow() {}
#endif

// True when the variable names the driver (it may list several, comma-separated).
bool namedInVideoDriverSetting(const char* driver)
{
    const char* setting = std::getenv("SDL_VIDEODRIVER");
    if (!setting)
        return false;
    const std::string list(setting);
    for (size_t start = 0, end; start <= list.size(); start = end + 1) {
        end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        if (strcasecmp(list.substr(start, end - start).c_str(), driver) == 0)
            return true;
    }
    return false;
}

// Starts SDL's video with standard error sent nowhere: each back end SDL
// tries and does not find may have its library print on the way.
int startVideoQuietly()
{
#if defined(__EMSCRIPTEN__) || defined(_WIN32)
    return SDL_InitSubSystem(SDL_INIT_VIDEO);
#else
    std::fflush(stderr);
    const int saved = dup(2);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && nowhere >= 0)
        dup2(nowhere, 2);
    const int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    if (nowhere >= 0)
        close(nowhere);
    return result;
#endif
}

std::string openFailure;  // why the display did not open

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Why no video driver showing a picture could be started: SDL tries the
// display servers that the environment names.
std::string noDisplayCause()
{
    const std::string driver = environmentValue("SDL_VIDEODRIVER");
    const bool namesServer = namedInVideoDriverSetting("x11") || namedInVideoDriverSetting("wayland") ||
                             namedInVideoDriverSetting("offscreen") || namedInVideoDriverSetting("dummy");
    if (!driver.empty() && !namesServer)
        return "SDL_VIDEODRIVER=" + driver + " could not be started (" + SDL_GetError() + ")";
    const std::string x11 = environmentValue("DISPLAY");
    const std::string wayland = environmentValue("WAYLAND_DISPLAY");
    if (x11.empty() && wayland.empty())
        return "DISPLAY and WAYLAND_DISPLAY are unset";
    if (!x11.empty() && !wayland.empty())
        return "neither the Wayland display WAYLAND_DISPLAY names (" + wayland + ") nor the X server DISPLAY names (" +
               x11 + ") answered";
    if (!x11.empty())
        return "the X server DISPLAY names (" + x11 + ") did not answer";
    return "the Wayland display WAYLAND_DISPLAY names (" + wayland + ") did not answer";
}

bool showsNoPicture(const char* driver)
{
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

void chooseView()
{
    const char* setting = std::getenv("ORVANTH_VIEW");
    if (setting && std::strcmp(setting, "frame") == 0) {
        pictureTop = 0;
        pictureRows = DisplayHeight;
        return;
    }
    if (setting && *setting && std::strcmp(setting, "band") != 0)
        std::fprintf(stderr, "orvanth: ORVANTH_VIEW=%s is neither band nor frame: showing the band\n", setting);
    pictureTop = sys::DisplayBandTop;
    pictureRows = sys::DisplayBandRows;
}

struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator!=(const Borders& o) const
    {
        return top != o.top || left != o.left || bottom != o.bottom || right != o.right;
    }
};
Borders fittedBorders;  // the borders the window was last fitted with
// Until then a change of borders fits the window again (a window manager
// frames a window a moment after it appears); later the size is the user's.
std::chrono::steady_clock::time_point refitUntil;

Borders windowBorders()
{
    Borders b;
    if (SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0)
        b = Borders{};
    return b;
}

// The scale of a window: the host's, else the largest whole number at which
// it fits the usable area with its borders.
int windowScaleFor(const SDL_Rect& usable, int borderWidth, int borderHeight)
{
    const int hostScale = platform::hostWindowScale();
    return hostScale > 0 ? hostScale
                         : windowScale(usable.w, usable.h, borderWidth, borderHeight, DisplayWidth, pictureRows);
}

// A window at the largest whole-number scale that fits the usable area of
// its screen with its borders, centred there.
void fitWindow()
{
    const int index = SDL_GetWindowDisplayIndex(window);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(index < 0 ? 0 : index, &usable) != 0)
        return;
    fittedBorders = windowBorders();
    const int top = fittedBorders.top, left = fittedBorders.left;
    const int bottom = fittedBorders.bottom, right = fittedBorders.right;
    const int scale = windowScaleFor(usable, left + right, top + bottom);
    const int w = scale * DisplayWidth;
    const int h = scale * pictureRows;
    int x = usable.x + (usable.w - (w + left + right)) / 2 + left;
    int y = usable.y + (usable.h - (h + top + bottom)) / 2 + top;
    if (x < usable.x + left)
        x = usable.x + left;
    if (y < usable.y + top)
        y = usable.y + top;
    SDL_SetWindowSize(window, w, h);
    SDL_SetWindowPosition(window, x, y);
}

void putUpWindow()
{
    fitWindow();
    refitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(2);
}

bool fullScreen()
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void toggleFullScreen()
{
    const bool full = fullScreen();
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return;
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    if (full)
        putUpWindow();
    else
        coverScreenWithoutWindowManager();
}

// The keys that move through the show, taken as keys rather than as text.
int movementKey(SDL_Keycode code)
{
    switch (code) {
    case SDLK_LEFT:
        return sys::KeyLeft;
    case SDLK_RIGHT:
        return sys::KeyRight;
    case SDLK_PAGEUP:
        return sys::KeyPageUp;
    case SDLK_PAGEDOWN:
        return sys::KeyPageDown;
    case SDLK_HOME:
        return sys::KeyHome;
    case SDLK_SPACE:
        return ' ';  // from the key itself: a page that keeps Space from scrolling gets no text for it
    default:
        return 0;
    }
}

// Text in the bitmap font, each font pixel a square of scale pixels, its
// glyphs' top left corner at (x, y); characters the font lacks are left
// out. Returns the width drawn.
int drawOverlayText(const std::string& text, int x, int y, int scale)
{
    const int left = x;
    for (const char c : text) {
        const glyphs::Glyph* g = glyphs::glyphFor(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        if (!g)
            continue;
        const int width = glyphs::glyphWidth(*g);
        for (int r = 0; r < glyphs::GlyphRows; ++r)
            for (int col = 0; col < width; ++col)
                if (g->rows[r][col] == '#') {
                    const SDL_Rect dot{x + col * scale, y + r * scale, scale, scale};
                    SDL_RenderFillRect(renderer, &dot);
                }
        x += (width + 1) * scale;
    }
    return x - left;
}

int overlayTextWidth(const std::string& text, int scale)
{
    int width = 0;
    for (const char c : text)
        if (const glyphs::Glyph* g = glyphs::glyphFor(static_cast<char>(std::toupper(static_cast<unsigned char>(c)))))
            width += (glyphs::glyphWidth(*g) + 1) * scale;
    return width;
}

// Along the foot of the picture: a dark strip, the time at the left, the
// chapter at the right and, above them, the progress line with a tick at
// every chapter's start. Sizes follow the picture's enlargement.
void drawOverlay(const SDL_Rect& picture)
{
    const int scale = std::max(1, picture.w / DisplayWidth);
    const int margin = 6 * scale;
    const int line = std::max(2, scale);
    const int textTop = picture.y + picture.h - margin - glyphs::GlyphRows * scale;
    const int lineTop = textTop - margin - line;
    const SDL_Rect strip{picture.x, lineTop - margin, picture.w, picture.y + picture.h - (lineTop - margin)};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 150);
    SDL_RenderFillRect(renderer, &strip);
    const int lineLeft = picture.x + margin;
    const int lineWidth = picture.w - 2 * margin;
    SDL_SetRenderDrawColor(renderer, 110, 110, 110, 255);
    const SDL_Rect track{lineLeft, lineTop, lineWidth, line};
    SDL_RenderFillRect(renderer, &track);
    SDL_SetRenderDrawColor(renderer, 255, 204, 8, 255);
    const double progress = std::min(1.0, std::max(0.0, overlay.progress));
    const SDL_Rect done{lineLeft, lineTop, static_cast<int>(lineWidth * progress), line};
    SDL_RenderFillRect(renderer, &done);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    for (const double mark : overlay.chapterMarks) {
        const SDL_Rect tick{lineLeft + static_cast<int>(lineWidth * mark), lineTop - line, std::max(1, scale), 3 * line};
        SDL_RenderFillRect(renderer, &tick);
    }
    drawOverlayText(overlay.time, lineLeft, textTop, scale);
    drawOverlayText(overlay.chapter, lineLeft + lineWidth - overlayTextWidth(overlay.chapter, scale), textTop, scale);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
}

void pumpEvents()
{
    if (!window)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            keys.push_back(27);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                keys.push_back(27);
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE) {
                keys.push_back(27);
            } else if ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
                       (event.key.keysym.mod & KMOD_ALT) && !event.key.repeat) {
                toggleFullScreen();
            } else if (const int key = movementKey(event.key.keysym.sym)) {
                keys.push_back(key);
            }
            break;
        case SDL_TEXTINPUT:
            // Typed characters as the keyboard layout makes them: 'd' is 100, 'D' 68.
            for (const char* c = event.text.text; *c; ++c)
                if (static_cast<unsigned char>(*c) < 128 && *c != ' ')
                    keys.push_back(static_cast<unsigned char>(*c));
            break;
        default:
            if (event.type == moveEvent) {
                keys.push_back(sys::KeyMoveTo);
                moveTargets.push_back(static_cast<uint64_t>(static_cast<uint32_t>(event.user.code)));
            }
            break;
        }
    }
    if (windowGone && (keys.empty() || keys.back() != 27))
        keys.push_back(27);
    // A window manager tells the size of its frame only after it has put
    // one round the window: the fit is made again once that is known.
    if (!windowGone && std::chrono::steady_clock::now() < refitUntil && !fullScreen() &&
        windowBorders() != fittedBorders)
        fitWindow();
}

}  // namespace

namespace sys {

uint16_t* displayOpen()
{
    // On Windows the screen's own pixels, not a scaled desktop's, so that
    // the system does not enlarge the picture once more, blurred. Other
    // systems pass the hint over.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    openFailure.clear();
    const char* driver = startVideoQuietly() == 0 ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver) {
        openFailure = noDisplayCause();
        return nullptr;
    }
    headlessVideo = showsNoPicture(driver);
    // Without a screen SDL falls back to drivers that draw into memory: the
    // show would run unseen. Those are for tests that ask for them.
    if (headlessVideo && !namedInVideoDriverSetting(driver)) {
        openFailure = noDisplayCause();
        return nullptr;
    }
    chooseView();
    windowGone = false;

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const char* windowedSetting = std::getenv("ORVANTH_WINDOWED");
    const bool windowed = windowedSetting && *windowedSetting && std::strcmp(windowedSetting, "0") != 0;
    SDL_Rect usable{0, 0, DisplayWidth, pictureRows};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        usable = SDL_Rect{0, 0, DisplayWidth, pictureRows};
    // The borders are known once the window is up; fitWindow takes them in.
    const int scale = windowScaleFor(usable, 0, 0);
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    if (!windowed)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow("Orvanth", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * DisplayWidth,
                              scale * pictureRows, flags);
    if (!window) {
        openFailure = std::string("the display gave no window (") + SDL_GetError() + ")";
        return nullptr;
    }
    if (windowed)
        putUpWindow();

    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, 0);  // the dummy driver refuses vsync
    if (!renderer) {
        openFailure = std::string("the window could not be drawn in (") + SDL_GetError() + ")";
        return nullptr;
    }
    // Only now is the window's X11 window the one that stays: an OpenGL
    // renderer makes the window again.
    watchX11(window);
    if (!windowed)
        coverScreenWithoutWindowManager();
    SDL_RendererInfo info;
    vsynced = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);

    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 && mode.refresh_rate > 0)
        refreshHz = mode.refresh_rate;
    lastRefresh = std::chrono::steady_clock::now();

    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, DisplayWidth,
                                pictureRows);
    if (!texture) {
        openFailure = std::string("the window could not be drawn in (") + SDL_GetError() + ")";
        return nullptr;
    }

    memory = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(DisplayWidth) * DisplayHeight, sizeof(uint16_t)));
    if (!memory)
        return nullptr;
    if (!windowed)
        SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    moveEvent = SDL_RegisterEvents(1);
    return memory;
}

std::string displayOpenFailure()
{
    return openFailure;
}

void displayPresent()
{
    if (!texture || !memory)
        return;
    if (!windowGone && platform::hostShowsFrame()) {
        const uint16_t* picture = memory + pictureTop * DisplayWidth;
        SDL_UpdateTexture(texture, nullptr, picture, DisplayWidth * 2);
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0)
            SDL_GetWindowSize(window, &w, &h);
        // The viewport too follows the output as it is now.
        SDL_RenderSetViewport(renderer, nullptr);
        const ScreenRect r = pictureRect(w, h, DisplayWidth, pictureRows);
        const SDL_Rect target{r.x, r.y, r.w, r.h};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &target);
        if (overlay.shown && platform::hostDrawsOverlay())
            drawOverlay(target);
        SDL_RenderPresent(renderer);
    }
    pacedByHost = platform::hostFramePresented(memory);
    pumpEvents();
}

void displayClose()
{
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window) {
        SDL_ShowCursor(SDL_ENABLE);
        letSdlForgetGoneWindow();
        SDL_DestroyWindow(window);
    }
    unwatchX11();
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    std::free(memory);
    memory = nullptr;
    keys.clear();
    moveTargets.clear();
    overlay = DisplayOverlay{};
    titleShown.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void displayWaitRetrace()
{
    // A vsynced or host-paced present already waits for the refresh;
    // without a screen there is nothing to wait for.
    if (vsynced || pacedByHost || headlessVideo || !window || windowGone)
        return;
    using namespace std::chrono;
    const auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / refreshHz));
    const auto now = steady_clock::now();
    auto next = lastRefresh + period;
    if (next < now)
        next = now + period - (now - lastRefresh) % period;
    std::this_thread::sleep_until(next);
    lastRefresh = next;
}

void displaySetOverlay(const DisplayOverlay& given)
{
    overlay = given;
    platform::hostShowState(overlay);
    if (!window || !platform::hostDrawsOverlay() || overlay.time.empty() ||
        (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP))
        return;
    // While the overlay is shown; the plain name otherwise.
    const std::string title =
        overlay.shown ? "Orvanth - " + overlay.time + (overlay.chapter.empty() ? "" : " - " + overlay.chapter)
                      : std::string("Orvanth");
    if (title != titleShown) {
        SDL_SetWindowTitle(window, title.c_str());
        titleShown = title;
    }
}

bool keyWaiting()
{
    pumpEvents();
    return !keys.empty();
}

int readKey()
{
    pumpEvents();
    if (keys.empty())
        return 0;
    const int k = keys.front();
    keys.pop_front();
    if (k == KeyMoveTo && !moveTargets.empty()) {
        moveTarget = moveTargets.front();
        moveTargets.pop_front();
    }
    return k;
}

uint64_t keyMoveToMillis()
{
    return moveTarget;
}

}  // namespace sys

namespace platform {

void pushMoveTo(uint64_t millis)
{
    if (moveEvent == static_cast<Uint32>(-1))
        return;
    SDL_Event event{};
    event.type = moveEvent;
    event.user.code = static_cast<Sint32>(millis > 0x7FFFFFFF ? 0x7FFFFFFF : millis);
    SDL_PushEvent(&event);
}

}  // namespace platform
