/*
 * Turns the free text a host gives about itself into a numeric host id, and an id or a packed
 * version word back into text for display. A product text is lower-cased into a local buffer and
 * scanned against one ordered keyword table; the first hit decides the id. Names come from a
 * separate switch, so a new host needs an enumerator, a keyword row and a name case. Nothing here
 * keeps state between calls, and callers supply the output buffers.
 */
#include "HostId.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// One row of the search table; several rows may lead to the same id, as "audition" and "gold" do.
struct HostKeyword {
  // Must be written in lower case: it is compared with text already lowered, so a capital letter
  // here would never match.
  const char* keyword;
  int id;
};

// Searched in this order; where one keyword holds another ("liveprofessor", "live") the longer
// comes first.
constexpr HostKeyword kHostKeywords[] = {
    {"cubase", kHostIdCubase},
    {"reaper", kHostIdReaper},
    {"nuendo", kHostIdNuendo},
    {"cakewalk", kHostIdSonar},
    {"samplitude", kHostIdSamplitude},
    {"fruity", kHostIdFLStudio},
    {"liveprofessor", kHostIdLiveProfessor},
    {"live", kHostIdLive},
    {"melodyne", kHostIdMelodyne},
    {"vstmanlib", kHostIdVSTScanner},
    {"aulab", kHostIdAULab},
    {"garageband", kHostIdGarageBand},
    {"forte", kHostIdForte},
    {"chainer", kHostIdChainer},
    {"audition", kHostIdAudition},
    {"gold", kHostIdAudition},
    {"orion", kHostIdOrion},
    {"sawstudio", kHostIdSAWStudio},
    {"logic", kHostIdLogic},
    {"digital", kHostIdDigitalPerformer},
    {"audiomulch", kHostIdAudioMulch},
    {"presonus", kHostIdStudioOne},
    {"vst3plugintesthost", kHostIdVST3TestHost},
    {"protools", kHostIdProTools},
    {"ardour", kHostIdArdour},
    {"standalone", kHostIdStandalone},
    {"wavelab", kHostIdWaveLab},
    {"reason", kHostIdReason},
    {"gwvst", kHostIdGoldWave},
    {"waveform", kHostIdWaveform},
    {"bitwig studio", kHostIdBitwig},
    {"vegas", kHostIdVegas},
    {"audacity", kHostIdAudacity},
    {"acoustica", kHostIdAcoustica},
    {"plugindoctor", kHostIdPluginDoctor},
    {"izotope rx", kHostIdIzotopeRX},
    {"savihost", kHostIdSAVIHost},
    {"blue cat's vst host", kHostIdBlueCatVSTHost},
    {"sadie", kHostIdSadie},
    {"spectralayers", kHostIdSpectraLayers},
    {"vsthost", kHostIdVSTHost},
    {"vst plugin analyser", kHostIdVSTPluginAnalyser},
    {"wavosaur", kHostIdWavosaur},
};

// Returns string literals, so the result needs no release and stays valid. An id without a case,
// kHostIdNotSet included, falls to the default.
const char* HostName(int id) {
  switch (id) {
    case kHostIdReaper:
      return "Reaper";
    case kHostIdProTools:
      return "ProTools";
    case kHostIdCubase:
      return "Cubase";
    case kHostIdNuendo:
      return "Nuendo";
    case kHostIdSonar:
      return "Sonar";
    case kHostIdFLStudio:
      return "FLStudio";
    case kHostIdSamplitude:
      return "Samplitude";
    case kHostIdLive:
      return "Live";
    case kHostIdMelodyne:
      return "Melodyne";
    case kHostIdVSTScanner:
      return "VSTScanner";
    case kHostIdAULab:
      return "AULab";
    case kHostIdForte:
      return "Forte";
    case kHostIdChainer:
      return "Chainer";
    case kHostIdAudition:
      return "Audition";
    case kHostIdOrion:
      return "Orion";
    case kHostIdSAWStudio:
      return "SAWStudio";
    case kHostIdLogic:
      return "Logic";
    case kHostIdGarageBand:
      return "GarageBand";
    case kHostIdDigitalPerformer:
      return "DigitalPerformer";
    case kHostIdStandalone:
      return "Standalone";
    case kHostIdAudioMulch:
      return "AudioMulch";
    case kHostIdStudioOne:
      return "StudioOne";
    case kHostIdVST3TestHost:
      return "VST3PluginTestHost";
    case kHostIdArdour:
      return "Ardour";
    case kHostIdWaveLab:
      return "WaveLab";
    case kHostIdReason:
      return "Reason";
    case kHostIdGoldWave:
      return "GoldWave";
    case kHostIdWaveform:
      return "Waveform";
    case kHostIdBitwig:
      return "Bitwig";
    case kHostIdAudacity:
      return "Audacity";
    case kHostIdAcoustica:
      return "Acoustica";
    case kHostIdPluginDoctor:
      return "PluginDoctor";
    case kHostIdIzotopeRX:
      return "iZotope RX Audio Editor";
    case kHostIdSAVIHost:
      return "SAVIHost";
    case kHostIdBlueCatVSTHost:
      return "Blue Cat's VST Host";
    case kHostIdSadie:
      return "Sadie";
    case kHostIdSpectraLayers:
      return "SpectraLayers";
    case kHostIdVSTHost:
      return "VSTHost";
    case kHostIdVSTPluginAnalyser:
      return "VST Plugin Analyser";
    case kHostIdWavosaur:
      return "Wavosaur";
    case kHostIdLiveProfessor:
      return "LiveProfessor";
    default:
      return "Unknown";
  }
}

}  // namespace

// A null src ends the loop before its first step and leaves an empty text.
void CopyLowerCase(char* dst, const char* src) {
  int i = 0;
  for (; src && src[i] && i < kHostProductTextSearched; ++i) {
    // tolower is undefined for negative values other than EOF, so a char above 127 has to pass
    // through unsigned char first.
    dst[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(src[i])));
  }
  // i is at most kHostProductTextSearched here, which is the last byte of the buffer dst must
  // provide.
  dst[i] = '\0';
}

// Matches substrings, not whole words: "Cubase Pro" is lowered to "cubase pro" and hits the row
// "cubase". A null or empty text contains no keyword and gives kHostIdUnknown.
int HostIdFromProductText(const char* productText) {
  char lowered[kHostProductTextSearched + 1];
  CopyLowerCase(lowered, productText);
  for (const HostKeyword& entry : kHostKeywords) {
    // Returning at the first hit is what makes the table order matter; with "live" ahead of
    // "liveprofessor" the longer keyword could never win.
    if (std::strstr(lowered, entry.keyword)) return entry.id;
  }
  return kHostIdUnknown;
}

void GetHostNameForId(int id, char* out) { std::snprintf(out, kHostNameSize, "%s", HostName(id)); }

// Each part is masked to one byte, so bits 24 and up are dropped. For example 0x00050C03 gives
// "v5.12.3". The longest text, "v255.255.255", takes 13 bytes with its terminator and fits
// kHostVersionTextSize.
void FormatHostVersion(int version, char* out, int size) {
  std::snprintf(out, static_cast<size_t>(size), "v%d.%d.%d", (version >> 16) & 0xFF,
                (version >> 8) & 0xFF, version & 0xFF);
}
