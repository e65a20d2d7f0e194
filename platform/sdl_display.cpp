// sdl_display.cpp - the 640x480 RGB565 display and the keyboard over SDL2.
//
// The FrameBuffer is our own memory (with 60 spare rows in front of it); a
// present uploads it into a streaming RGB565 texture and shows it, waiting
// for the refresh when the renderer is vsynced. The picture keeps its 4:3
// shape at any window size: whole-number scaling whenever the output is at
// least 640x480, nearest-neighbour, black borders. Full screen on the
// desktop by default (ORVANTH_WINDOWED=1 starts in a window); Alt+Enter
// toggles. Closing the window counts as Esc.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

#include "platform/platform.h"
#include "render/framebuffer.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
uint16_t* memory = nullptr;
bool vsynced = false;
bool headlessVideo = false;
int refreshHz = 60;
std::chrono::steady_clock::time_point lastRefresh;
std::deque<int> keys;

void updateScaling()
{
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0)
        return;
    SDL_RenderSetIntegerScale(renderer, (w >= ScreenWidth && h >= ScreenHeight) ? SDL_TRUE : SDL_FALSE);
}

void toggleFullScreen()
{
    const Uint32 flags = SDL_GetWindowFlags(window);
    const bool full = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    updateScaling();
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
            else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                updateScaling();
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE) {
                keys.push_back(27);
            } else if ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
                       (event.key.keysym.mod & KMOD_ALT) && !event.key.repeat) {
                toggleFullScreen();
            }
            break;
        case SDL_TEXTINPUT:
            // Typed characters as the keyboard layout makes them: 'd' is 100, 'D' 68.
            for (const char* c = event.text.text; *c; ++c)
                if (static_cast<unsigned char>(*c) < 128)
                    keys.push_back(static_cast<unsigned char>(*c));
            break;
        default:
            break;
        }
    }
}

}  // namespace

namespace sys {

uint16_t* displayOpen()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    headlessVideo = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const char* windowedSetting = std::getenv("ORVANTH_WINDOWED");
    const bool windowed = windowedSetting && *windowedSetting && std::strcmp(windowedSetting, "0") != 0;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    if (!windowed)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow("Orvanth", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              ScreenWidth * 2, ScreenHeight * 2, flags);
    if (!window)
        return nullptr;

    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, 0);  // the dummy driver refuses vsync
    if (!renderer)
        return nullptr;
    SDL_RendererInfo info;
    vsynced = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);

    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 && mode.refresh_rate > 0)
        refreshHz = mode.refresh_rate;
    lastRefresh = std::chrono::steady_clock::now();

    SDL_RenderSetLogicalSize(renderer, ScreenWidth, ScreenHeight);
    updateScaling();
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                ScreenWidth, ScreenHeight);
    if (!texture)
        return nullptr;

    const size_t pixels = static_cast<size_t>(FrameBufferLeadRows + ScreenHeight) * ScreenWidth;
    memory = static_cast<uint16_t*>(std::calloc(pixels, sizeof(uint16_t)));
    if (!memory)
        return nullptr;
    if (!windowed)
        SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    return memory + FrameBufferLeadRows * ScreenWidth;
}

void displayPresent()
{
    if (!texture || !memory)
        return;
    SDL_UpdateTexture(texture, nullptr, memory + FrameBufferLeadRows * ScreenWidth, ScreenWidth * 2);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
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
        SDL_DestroyWindow(window);
    }
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    std::free(memory);
    memory = nullptr;
    keys.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void displayWaitRetrace()
{
    // A vsynced present already waits for the refresh; without a screen
    // there is nothing to wait for.
    if (vsynced || headlessVideo || !window)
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
    return k;
}

}  // namespace sys
