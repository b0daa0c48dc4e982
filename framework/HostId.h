#pragma once

/**
 * Host identifiers: -1 before the host is known, 0 for a host no keyword matches, 1 to 45 known
 * hosts.
 */
enum HostId {
  kHostIdNotSet = -1,
  kHostIdUnknown = 0,
  kHostIdReaper = 1,
  kHostIdProTools = 2,
  kHostIdCubase = 3,
  kHostIdNuendo = 4,
  kHostIdSonar = 5,
  kHostIdVegas = 6,
  kHostIdFLStudio = 7,
  kHostIdSamplitude = 8,
  kHostIdLive = 9,
  kHostIdMelodyne = 12,
  kHostIdVSTScanner = 13,
  kHostIdAULab = 14,
  kHostIdForte = 15,
  kHostIdChainer = 16,
  kHostIdAudition = 17,
  kHostIdOrion = 18,
  kHostIdSAWStudio = 20,
  kHostIdLogic = 21,
  kHostIdGarageBand = 22,
  kHostIdDigitalPerformer = 23,
  kHostIdStandalone = 24,
  kHostIdAudioMulch = 25,
  kHostIdStudioOne = 26,
  kHostIdVST3TestHost = 27,
  kHostIdArdour = 28,
  kHostIdWaveLab = 29,
  kHostIdReason = 30,
  kHostIdGoldWave = 31,
  kHostIdWaveform = 32,
  kHostIdBitwig = 33,
  kHostIdAudacity = 34,
  kHostIdAcoustica = 35,
  kHostIdPluginDoctor = 36,
  kHostIdIzotopeRX = 37,
  kHostIdSAVIHost = 38,
  kHostIdBlueCatVSTHost = 39,
  kHostIdSadie = 40,
  kHostIdSpectraLayers = 41,
  kHostIdVSTHost = 42,
  kHostIdVSTPluginAnalyser = 43,
  kHostIdWavosaur = 44,
  kHostIdLiveProfessor = 45,
};

/** How many characters of a host's product text are searched for its keyword. */
constexpr int kHostProductTextSearched = 255;
/** Size of the buffer `GetHostNameForId` writes: the longest display name and its terminator. */
constexpr int kHostNameSize = 32;

/**
 * The host of a product text: the first keyword, in table order, found in its lower-cased first
 * 255 characters.
 */
int HostIdFromProductText(const char* productText);

/**
 * Writes the display name of a host id ("Unknown" for ids without one) into out (kHostNameSize
 * bytes).
 */
void GetHostNameForId(int id, char* out);

/**
 * Copies src lower-cased into dst, at most the first kHostProductTextSearched characters and the
 * terminator: dst holds kHostProductTextSearched + 1 bytes.
 */
void CopyLowerCase(char* dst, const char* src);

/** Size of a buffer that holds any version text `FormatHostVersion` writes. */
constexpr int kHostVersionTextSize = 16;

/** A host version word (major, minor and patch in bytes 2, 1 and 0) as "v%d.%d.%d". */
void FormatHostVersion(int version, char* out, int size);
