# openmpt_xm_only.mk - the libopenmpt sources that the browser and the
# Windows builds leave out (web/libs/libs.mk, windows/libs/libs.mk): the
# loaders of other formats than XM, MOD, S3M and IT (the XM loader borrows
# from those three), the packed containers, the sample-file importers and
# the effect plugins. openmpt_xm_only.cpp beside this answers for them.
OPENMPT_SKIP := Load_669 Load_amf Load_ams Load_c67 Load_dbm Load_digi Load_dmf Load_dsm Load_dsym \
  Load_dtm Load_far Load_fmt Load_gdm Load_imf Load_itp Load_mdl Load_med Load_mid Load_mo3 \
  Load_mt2 Load_mtm Load_mus_km Load_okt Load_plm Load_psm Load_ptm Load_sfx Load_stm Load_stp \
  Load_symmod Load_uax Load_ult Load_wav load_j2b SampleFormats SampleFormatBRR SampleFormatFLAC \
  SampleFormatMP3 SampleFormatMediaFoundation SampleFormatOpus SampleFormatSFZ SampleFormatVorbis \
  Dlsbank Tagging WAVTools MPEGFrame ContainerMMCMP ContainerPP20 ContainerUMX ContainerXPK UMXTools \
  Chorus Compressor Distortion Echo Flanger Gargle I3DL2Reverb ParamEq WavesReverb DMOUtils \
  DigiBoosterEcho LFOPlugin SymMODEcho
