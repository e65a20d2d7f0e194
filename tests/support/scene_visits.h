// scene_visits.h - a scene's frames called as the timeline calls them.
//
// The timeline enters a stretch before its first frame; consecutive
// stretches of one scene always differ in their argument, so a test that
// steps through arguments calls visit(argument): the scene's entry when the
// argument differs from the one before, then its frame. rewind() puts the
// scene and its visits back to the show's start (no stretch entered yet).
#pragma once

#include "scenes/blue_plasma.h"
#include "scenes/end_pictures.h"
#include "scenes/image_plasma.h"
#include "scenes/strip_scroller.h"

template <void (*Enter)(int), void (*Frame)(int), void (*Rewind)()>
struct SceneVisits {
    int last = -1;
    void visit(int argument)
    {
        if (argument != last) {
            Enter(argument);
            last = argument;
        }
        Frame(argument);
    }
    void rewind()
    {
        Rewind();
        last = -1;
    }
};

inline void bluePlasmaEnterVisit(int)
{
    bluePlasmaEnter();
}
inline void bluePlasmaFrameVisit(int)
{
    bluePlasmaFrame();
}
inline void endPictureFrameVisit(int)
{
    endPictureFrame();
}
inline void stripScrollerEnterVisit(int)
{
    stripScrollerEnter();
}
inline void stripScrollerFrameVisit(int)
{
    stripScrollerFrame();
}

inline SceneVisits<imagePlasmaEnter, imagePlasmaFrame, imagePlasmaRewind> imagePlasmaVisits;
inline SceneVisits<bluePlasmaEnterVisit, bluePlasmaFrameVisit, bluePlasmaRewind> bluePlasmaVisits;
inline SceneVisits<endPictureEnter, endPictureFrameVisit, endPicturesRewind> endPictureVisits;
inline SceneVisits<stripScrollerEnterVisit, stripScrollerFrameVisit, stripScrollerRewind> stripScrollerVisits;
