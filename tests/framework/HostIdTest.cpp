/*
 * Checks how a host's product text becomes an id, how that id becomes a display name, and how a
 * packed version number becomes text. The free functions are tested first with tables, then
 * through a plug-in that stores the result. Identification there is lazy: the first id query
 * triggers it, and later queries reuse the stored id.
 */
#include <gtest/gtest.h>

#include <string>

#include "FakeHostPlug.h"
#include "HostId.h"

namespace {

std::string NameOf(int id) {
  char name[kHostNameSize];
  GetHostNameForId(id, name);
  return name;
}

// Each row goes from text to id to name. Matching ignores case and accepts a hit inside longer
// text, as "FRUITY wrapper" shows. An id can be recognized and still have no name: the VEGAS row
// expects its own id but "Unknown" as name.
TEST(HostId, ProductTextTable) {
  const struct {
    const char* text;
    int id;
    const char* name;
  } cases[] = {
      {"ProTools", kHostIdProTools, "ProTools"},
      {"Steinberg Nuendo with Cubase inside", kHostIdCubase, "Cubase"},  // the earlier row wins
      {"LiveProfessor", kHostIdLiveProfessor, "LiveProfessor"},
      {"Live", kHostIdLive, "Live"},
      {"Sony VEGAS Pro", kHostIdVegas, "Unknown"},
      {"GoldWave", kHostIdAudition, "Audition"},
      {"Bitwig", kHostIdUnknown, "Unknown"},
      {"Bitwig Studio", kHostIdBitwig, "Bitwig"},
      {"PreSonus Studio One", kHostIdStudioOne, "StudioOne"},
      {"Blue Cat's VST Host", kHostIdBlueCatVSTHost, "Blue Cat's VST Host"},
      {"FRUITY wrapper", kHostIdFLStudio, "FLStudio"},
      {"Logic Pro", kHostIdLogic, "Logic"},
      {"gwvst", kHostIdGoldWave, "GoldWave"},
      {"", kHostIdUnknown, "Unknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostIdFromProductText(c.text), c.id) << c.text;
    EXPECT_EQ(NameOf(HostIdFromProductText(c.text)), c.name) << c.text;
  }
  for (int id : {-1, 0, 6, 10, 11, 19, 46}) EXPECT_EQ(NameOf(id), "Unknown") << id;
}

TEST(HostId, OnlyTheFirst255CharactersAreSearched) {
  // 247 dots plus the 8 letters of "protools" make exactly 255; one more dot pushes the final "s"
  // out of the searched part and the match is lost.
  const std::string padding(247, '.');
  EXPECT_EQ(HostIdFromProductText((padding + "protools").c_str()), kHostIdProTools);  // ends at 255
  EXPECT_EQ(HostIdFromProductText((padding + ".protools").c_str()), kHostIdUnknown);
  const std::string huge(100000, 'x');
  EXPECT_EQ(HostIdFromProductText((huge + "reaper").c_str()), kHostIdUnknown);

  // One extra byte holds the terminator: 300 letters go in, 255 come out, still terminated.
  char lowered[kHostProductTextSearched + 1];
  CopyLowerCase(lowered, (std::string(300, 'A')).c_str());
  EXPECT_EQ(std::string(lowered), std::string(255, 'a'));
}

TEST(HostId, VersionText) {
  // The low byte is the last number, the next byte the middle one, and the bits above them the
  // first: 0xA0350 splits into 0xA, 0x03 and 0x50, giving 10.3.80.
  const struct {
    int version;
    const char* text;
  } cases[] = {{10, "v0.0.10"}, {0x50000, "v5.0.0"}, {0xA0350, "v10.3.80"}, {0x10012, "v1.0.18"}};
  for (const auto& c : cases) {
    char text[kHostVersionTextSize];
    FormatHostVersion(c.version, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

// A host adapter identifies the host on its first id query, as the real one does.
class IdentifyingPlug : public FakeHostPlug {
 public:
  IdentifyingPlug() : FakeHostPlug(1, "1-1", 0) {}
  int GetHostId() override {
    if (mHostId == kHostIdNotSet) SetHost("ProTools", 10);
    return mHostId;
  }
};

TEST(HostId, PlugInStoresTheHostAndNamesIt) {
  IdentifyingPlug plug;
  EXPECT_EQ(plug.mHostId, kHostIdNotSet);
  // Asking for the name triggers the id query, so this line must run before the version check
  // below.
  EXPECT_STREQ(plug.GetHostDisplayName().Get(), "ProTools");
  EXPECT_EQ(plug.mHostVersionWord, 10);

  // kHostIdUnknown differs from kHostIdNotSet, so the name query below does not identify the host
  // again and bring "ProTools" back.
  plug.SetHost("Nothing we know", 0x50000);
  EXPECT_EQ(plug.mHostId, kHostIdUnknown);
  EXPECT_EQ(plug.mHostVersionWord, 0x50000);
  EXPECT_STREQ(plug.GetHostDisplayName().Get(), "Unknown");
}

TEST(HostId, ApiAndArchitectureNames) {
  // Values without an API name, here 6 and -1, give an empty string, not "Unknown" as host names
  // do.
  const struct {
    int api;
    const char* name;
  } cases[] = {{kApiVST2, "VST2"}, {kApiVST3, "VST3"}, {kApiAU, "AU"}, {kApiRTAS, "RTAS"},
               {kApiAAX, "AAX"},   {kApiApp, "App"},   {6, ""},        {-1, ""}};
  for (const auto& c : cases) {
    FakeHostPlug plug(0, nullptr, 0, "Name", "", "Maker", 0, 0, 0, 0, false, false, false, c.api);
    EXPECT_STREQ(plug.GetApiName(), c.name) << c.api;
    EXPECT_STREQ(plug.GetArchName(), "x32");
  }
}

}  // namespace
