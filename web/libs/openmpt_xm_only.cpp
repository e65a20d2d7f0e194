// openmpt_xm_only.cpp - the module formats the browser build of libopenmpt leaves out.
//
// The show plays one XM module, not packed. libopenmpt first looks for a
// packed container around a module, then tries its loaders in a fixed
// order, XM first. The containers and the loaders whose sources libs.mk
// does not compile are answered here: their probes never match and their
// readers refuse, so a file of such a kind is reported as not loadable,
// exactly as an unknown one. The sample decoders that only those formats
// use leave the sample silent. The effect plugins are not made either: a
// module that asks for one plays without it, as when a plugin is missing.
// Nothing here is reached by the show's XM module.
#include "stdafx.h"
#include "soundlib/Container.h"
#include "soundlib/Loaders.h"
#include "soundlib/plugins/DigiBoosterEcho.h"
#include "soundlib/plugins/LFOPlugin.h"
#include "soundlib/plugins/SymMODEcho.h"
#include "soundlib/plugins/dmo/Chorus.h"
#include "soundlib/plugins/dmo/Compressor.h"
#include "soundlib/plugins/dmo/Distortion.h"
#include "soundlib/plugins/dmo/Echo.h"
#include "soundlib/plugins/dmo/Flanger.h"
#include "soundlib/plugins/dmo/Gargle.h"
#include "soundlib/plugins/dmo/I3DL2Reverb.h"
#include "soundlib/plugins/dmo/ParamEq.h"
#include "soundlib/plugins/dmo/WavesReverb.h"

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

#define ORVANTH_PLUGIN_LEFT_OUT(plugin, create) \
    IMixPlugin* plugin::create(VSTPluginLib&, CSoundFile&, SNDMIXPLUGIN*) \
    { \
        return nullptr; \
    }

ORVANTH_PLUGIN_LEFT_OUT(DMO::Chorus, Create)
ORVANTH_PLUGIN_LEFT_OUT(DMO::Compressor, Create)
ORVANTH_PLUGIN_LEFT_OUT(DMO::Distortion, Create)
ORVANTH_PLUGIN_LEFT_OUT(DMO::Echo, Create)
ORVANTH_PLUGIN_LEFT_OUT(DMO::Flanger, Create)
ORVANTH_PLUGIN_LEFT_OUT(DMO::Flanger, CreateLegacy)
ORVANTH_PLUGIN_LEFT_OUT(DMO::Gargle, Create)
ORVANTH_PLUGIN_LEFT_OUT(DMO::I3DL2Reverb, Create)
ORVANTH_PLUGIN_LEFT_OUT(DMO::ParamEq, Create)
ORVANTH_PLUGIN_LEFT_OUT(DMO::WavesReverb, Create)
ORVANTH_PLUGIN_LEFT_OUT(DigiBoosterEcho, Create)
ORVANTH_PLUGIN_LEFT_OUT(LFOPlugin, Create)
ORVANTH_PLUGIN_LEFT_OUT(SymMODEcho, Create)

void AMSUnpack(mpt::const_byte_span, mpt::byte_span, int8) {}

uintptr_t DMFUnpack(FileReader&, uint8*, uint32)
{
    return 0;
}

OPENMPT_NAMESPACE_END
