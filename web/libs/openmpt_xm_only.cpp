// openmpt_xm_only.cpp - the module formats the browser build of libopenmpt leaves out.
//
// The show plays one XM module, not packed. libopenmpt first looks for a
// packed container around a module, then tries its loaders in a fixed
// order, XM first. The containers and the loaders whose sources libs.mk
// does not compile are answered here: their probes never match and their
// readers refuse, so a file of such a kind is reported as not loadable,
// exactly as an unknown one. The sample decoders that only those formats
// use leave the sample silent. Nothing here is reached by an XM module.
#include "stdafx.h"
#include "soundlib/Container.h"
#include "soundlib/Loaders.h"

OPENMPT_NAMESPACE_BEGIN

#define ORVANTH_FORMAT_LEFT_OUT(format) \
    CSoundFile::ProbeResult CSoundFile::ProbeFileHeader##format(MemoryFileReader, const uint64*) \
    { \
        return ProbeFailure; \
    } \
    bool CSoundFile::Read##format(FileReader&, ModLoadingFlags) \
    { \
        return false; \
    }

ORVANTH_FORMAT_LEFT_OUT(669)
ORVANTH_FORMAT_LEFT_OUT(AM)
ORVANTH_FORMAT_LEFT_OUT(AMF_Asylum)
ORVANTH_FORMAT_LEFT_OUT(AMF_DSMI)
ORVANTH_FORMAT_LEFT_OUT(AMS)
ORVANTH_FORMAT_LEFT_OUT(AMS2)
ORVANTH_FORMAT_LEFT_OUT(C67)
ORVANTH_FORMAT_LEFT_OUT(DBM)
ORVANTH_FORMAT_LEFT_OUT(DIGI)
ORVANTH_FORMAT_LEFT_OUT(DMF)
ORVANTH_FORMAT_LEFT_OUT(DSM)
ORVANTH_FORMAT_LEFT_OUT(DSym)
ORVANTH_FORMAT_LEFT_OUT(DTM)
ORVANTH_FORMAT_LEFT_OUT(FAR)
ORVANTH_FORMAT_LEFT_OUT(FMT)
ORVANTH_FORMAT_LEFT_OUT(GDM)
ORVANTH_FORMAT_LEFT_OUT(IMF)
ORVANTH_FORMAT_LEFT_OUT(ITP)
ORVANTH_FORMAT_LEFT_OUT(J2B)
ORVANTH_FORMAT_LEFT_OUT(MDL)
ORVANTH_FORMAT_LEFT_OUT(MED)
ORVANTH_FORMAT_LEFT_OUT(MO3)
ORVANTH_FORMAT_LEFT_OUT(MT2)
ORVANTH_FORMAT_LEFT_OUT(MTM)
ORVANTH_FORMAT_LEFT_OUT(MUS_KM)
ORVANTH_FORMAT_LEFT_OUT(OKT)
ORVANTH_FORMAT_LEFT_OUT(PLM)
ORVANTH_FORMAT_LEFT_OUT(PSM)
ORVANTH_FORMAT_LEFT_OUT(PSM16)
ORVANTH_FORMAT_LEFT_OUT(PTM)
ORVANTH_FORMAT_LEFT_OUT(SFX)
ORVANTH_FORMAT_LEFT_OUT(STM)
ORVANTH_FORMAT_LEFT_OUT(STP)
ORVANTH_FORMAT_LEFT_OUT(STX)
ORVANTH_FORMAT_LEFT_OUT(SymMOD)
ORVANTH_FORMAT_LEFT_OUT(ULT)

#define ORVANTH_CONTAINER_LEFT_OUT(format) \
    CSoundFile::ProbeResult CSoundFile::ProbeFileHeader##format(MemoryFileReader, const uint64*) \
    { \
        return ProbeFailure; \
    } \
    bool Unpack##format(std::vector<ContainerItem>&, FileReader&, ContainerLoadingFlags) \
    { \
        return false; \
    }

ORVANTH_CONTAINER_LEFT_OUT(MMCMP)
ORVANTH_CONTAINER_LEFT_OUT(PP20)
ORVANTH_CONTAINER_LEFT_OUT(UMX)
ORVANTH_CONTAINER_LEFT_OUT(XPK)

void AMSUnpack(mpt::const_byte_span, mpt::byte_span, int8) {}

uintptr_t DMFUnpack(FileReader&, uint8*, uint32)
{
    return 0;
}

OPENMPT_NAMESPACE_END
