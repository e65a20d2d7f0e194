// plasma_store.cpp - the two plasmas' shared store of worked-out frames.
//
// PlasmaCycle frames of 64000 value bytes each (8 MB), allocated once and
// filled frame by frame as the plasmas first draw them; a flag per frame
// says which the current user has recorded.
#include "scenes/plasma_store.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

uint8_t* PlasmaFrameStore = nullptr;  // PlasmaCycle * PlasmaWindowPixels bytes, or null
int PlasmaStoreUser = PlasmaStoreNobody;
bool recorded[PlasmaCycle];                  // which frames of the user's cycle the store holds
uint8_t unstoredValues[PlasmaWindowPixels];  // a frame's values when there is no store

}  // namespace

void plasmaStoreInit()
{
    if (!PlasmaFrameStore)
        PlasmaFrameStore = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(PlasmaCycle) * PlasmaWindowPixels));
    PlasmaStoreUser = PlasmaStoreNobody;
}

void plasmaStoreRelease()
{
    std::free(PlasmaFrameStore);
    PlasmaFrameStore = nullptr;
    PlasmaStoreUser = PlasmaStoreNobody;
}

uint8_t* plasmaStoreFrame(int user, int cycleFrame, bool& workOut)
{
    if (!PlasmaFrameStore) {
        workOut = true;
        return unstoredValues;
    }
    if (PlasmaStoreUser != user) {
        PlasmaStoreUser = user;
        std::fill(std::begin(recorded), std::end(recorded), false);
    }
    workOut = !recorded[cycleFrame];
    recorded[cycleFrame] = true;
    return PlasmaFrameStore + static_cast<size_t>(cycleFrame) * PlasmaWindowPixels;
}
