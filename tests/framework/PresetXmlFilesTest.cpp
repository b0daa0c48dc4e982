/*
 * Saves preset documents to real files, loads them into parameters or a preset slot, and checks
 * that a failed load changes nothing. A usual test sets ChangedValues on one StatePlug, calls
 * Save, perhaps edits the text with Read and Write, then loads into a fresh plug and compares.
 * Save, Load and LoadIntoPreset pass the fixture's vendor and name, which have to match the file's
 * for a load to succeed; the version is not compared. Paths are joined as plain text, so mFolder
 * ends in a slash.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StatePlug.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a folder of its own under the system's temporary folder, removed afterwards.
class PresetXmlFiles : public testing::Test {
 protected:
  std::string Read(const std::string& path) const {
    // Binary mode keeps line ends as they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Write(const std::string& name, const std::string& text) const {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anything loads it. An existing file is replaced.
    std::ofstream(mFolder + name, std::ios::binary) << text;
  }

  // Saves plug's values as mFolder + name with the vendor and name the loads expect.
  bool Save(StatePlug& plug, const char* name, bool flaggedOnly = false, bool withData = false,
            const char* data = "") {
    // SavePresetXMLFile turns base into the full file path, so each save starts from a fresh copy
    // of the folder.
    WDL_String base(mFolder.c_str());
    WDL_String presetName("Saved");
    return plug.SavePresetXMLFile(mVendor, mName, mVersion, base, WDL_String(""), WDL_String(name),
                                  presetName, flaggedOnly, withData, WDL_String(data));
  }
  bool Load(StatePlug& plug, const char* name, WDL_String* presetName, WDL_String* data,
            bool flaggedOnly = false, bool withData = true) {
    // On success presetName takes the name in the file; data changes when withData is set and the
    // file has a Data element. After a failure both keep their old text.
    return plug.LoadPresetXMLFile(mVendor, mName, mVersion, WDL_String(mFolder.c_str()),
                                  WDL_String(""), WDL_String(name), *presetName, flaggedOnly,
                                  withData, *data);
  }
  bool LoadIntoPreset(StatePlug& plug, PresetSlot* slot, const char* name,
                      bool flaggedOnly = false) {
    return plug.LoadPresetXMLFileIntoPreset(mVendor, mName, mVersion, slot,
                                            WDL_String(mFolder.c_str()), WDL_String(""),
                                            WDL_String(name), flaggedOnly);
  }

  ScratchFolder mScratch{"malvoren_presets"};
  // Built from mScratch, so it has to stay below it: members are initialized in the order of their
  // declaration.
  std::string mFolder = mScratch.Path() + "/";
  WDL_String mVendor{"Quorvanics"};
  WDL_String mName{"Malvoren"};
  WDL_String mVersion{"1.0.18"};
};

// Gives the values in index order with four of them moved off their defaults. Those four are exact
// at six decimals, the precision of the file (4.5 is written as 4.500000), so tests can compare
// for equality after a round trip.
std::vector<double> ChangedValues() {
  StatePlug plug;
  std::vector<double> values = plug.Values();
  values[StatePlug::kGain] = 4.5;
  values[StatePlug::kCut] = 880.0;
  values[StatePlug::kMode] = 1.0;
  values[12] = -66.5;
  return values;
}

TEST_F(PresetXmlFiles, StateAndPresetsRoundTripThroughAFile) {
  // Saving does not create folders; with a missing one it fails.
  fs::create_directory(mFolder + "presets");
  StatePlug source;
  source.SetValues(ChangedValues());
  WDL_String base(mFolder.c_str());
  WDL_String presetName;  // empty: takes the name of the current slot
  std::strcpy(source.mPresetSlots.Get(0)->mName, "Current");
  ASSERT_TRUE(source.SavePresetXMLFile(mVendor, mName, mVersion, base, WDL_String("presets/"),
                                       WDL_String("a.xml"), presetName, false, false,
                                       WDL_String("")));
  EXPECT_STREQ(base.Get(), (mFolder + "presets/a.xml").c_str());
  EXPECT_STREQ(presetName.Get(), "Current");
  const std::string text = Read(mFolder + "presets/a.xml");
  // Searching backwards from position 0 can match nowhere but at the start, so this is a prefix
  // test.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" ?>\n<PresetXMLTree version=\"1\">\n", 0), 0u) << text;
  EXPECT_NE(text.find("    <PluginVendor>Quorvanics</PluginVendor>\n"), std::string::npos);
  EXPECT_EQ(text.find("<Data>"), std::string::npos);

  // Into the parameters: values clamped in, no change call (the caller runs the handler).
  StatePlug target;
  WDL_String loadedName("before");
  WDL_String data("kept");
  // A version other than the saved one does not stop the load.
  ASSERT_TRUE(target.LoadPresetXMLFile(mVendor, mName, WDL_String("other version"),
                                       WDL_String(mFolder.c_str()), WDL_String("presets/"),
                                       WDL_String("a.xml"), loadedName, false, true, data));
  EXPECT_EQ(target.Values(), ChangedValues());
  EXPECT_STREQ(loadedName.Get(), "Current");
  EXPECT_STREQ(data.Get(), "kept");  // the file has no Data
  EXPECT_TRUE(target.mChangeCalls.empty());

  // Into a slot: the slot gets the values, the parameters stay.
  StatePlug slotTarget;
  const std::vector<double> untouched = slotTarget.Values();
  PresetSlot* slot = slotTarget.mPresetSlots.Get(1);
  ASSERT_TRUE(slotTarget.LoadPresetXMLFileIntoPreset(
      mVendor, mName, mVersion, slot, WDL_String(mFolder.c_str()), WDL_String("presets/"),
      WDL_String("a.xml"), false));
  EXPECT_TRUE(slot->mInitialized);
  EXPECT_STREQ(slot->mName, "Current");
  EXPECT_EQ(ChunkDoubles(slot->mValues), ChangedValues());
  EXPECT_EQ(slotTarget.Values(), untouched);
}

// A vendor text and a preset name in Latin-1 are saved as UTF-8 and read back.
TEST_F(PresetXmlFiles, TextsThatAreNotUtf8ReadBack) {
  // A lone A9 byte is not valid UTF-8, so the file holds C2 A9. The load still gets the raw byte
  // as the expected vendor and has to convert it the same way before comparing.
  const WDL_String vendor("Quorvanics \xA9");
  StatePlug source;
  source.SetValues(ChangedValues());
  WDL_String base(mFolder.c_str());
  WDL_String presetName("Caf\xE9");
  ASSERT_TRUE(source.SavePresetXMLFile(vendor, mName, mVersion, base, WDL_String(""),
                                       WDL_String("latin.xml"), presetName, false, false,
                                       WDL_String("")));
  const std::string text = Read(mFolder + "latin.xml");
  EXPECT_NE(text.find("<Preset name=\"Caf\xC3\xA9\">"), std::string::npos) << text;

  StatePlug target;
  WDL_String loadedName;
  WDL_String data;
  ASSERT_TRUE(target.LoadPresetXMLFile(vendor, mName, mVersion, WDL_String(mFolder.c_str()),
                                       WDL_String(""), WDL_String("latin.xml"), loadedName, false,
                                       false, data));
  EXPECT_EQ(target.Values(), ChangedValues());
  // The name comes back in its UTF-8 form, five bytes where the original had four.
  EXPECT_STREQ(loadedName.Get(), "Caf\xC3\xA9");
}

// Line ends as TinyXML's own file loading reads them: CR LF and a lone CR as LF, also inside an
// attribute, where the parser keeps every character.
TEST_F(PresetXmlFiles, ReadsFilesWithAnyLineEnd) {
  StatePlug source;
  source.SetValues(ChangedValues());
  ASSERT_TRUE(Save(source, "lf.xml"));
  std::string text = Read(mFolder + "lf.xml");
  // The 12 characters of the name attribute are replaced by a name with a line feed in it, which
  // the loop below then turns into CR LF or CR like the other line ends.
  text.replace(text.find("name=\"Saved\""), 12, "name=\"two\nlines\"");
  std::string crlf;
  std::string cr;
  for (char c : text) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  Write("crlf.xml", crlf);
  Write("cr.xml", cr);
  for (const char* name : {"crlf.xml", "cr.xml"}) {
    StatePlug target;
    WDL_String presetName;
    WDL_String data;
    ASSERT_TRUE(Load(target, name, &presetName, &data)) << name;
    EXPECT_EQ(target.Values(), ChangedValues()) << name;
    EXPECT_STREQ(presetName.Get(), "two\nlines") << name;
  }
}

TEST_F(PresetXmlFiles, JoinsThePathWithoutASeparator) {
  StatePlug plug;
  WDL_String base(mFolder.c_str());
  WDL_String presetName;
  ASSERT_TRUE(plug.SavePresetXMLFile(mVendor, mName, mVersion, base, WDL_String("x"),
                                     WDL_String("y.xml"), presetName, false, false,
                                     WDL_String("")));
  EXPECT_STREQ(base.Get(), (mFolder + "xy.xml").c_str());
  EXPECT_TRUE(fs::exists(mFolder + "xy.xml"));
  EXPECT_TRUE(plug.CanLoadPresetXMLFile(mVendor, mName, mVersion, WDL_String(mFolder.c_str()),
                                        WDL_String("x"), WDL_String("y.xml")));
}

TEST_F(PresetXmlFiles, ASaveThatCannotOpenItsFileFailsButStillFillsTheStrings) {
  // Without slots there is no current preset to take a name from.
  StatePlug plug(0);
  WDL_String base(mFolder.c_str());
  WDL_String presetName;
  EXPECT_FALSE(plug.SavePresetXMLFile(mVendor, mName, mVersion, base, WDL_String("missing/"),
                                      WDL_String("a.xml"), presetName, false, false,
                                      WDL_String("")));
  EXPECT_STREQ(base.Get(), (mFolder + "missing/a.xml").c_str());
  EXPECT_STREQ(presetName.Get(), "");  // no slots: the empty name
}

TEST_F(PresetXmlFiles, DataAndFlaggedOnly) {
  StatePlug source;
  source.SetValues(ChangedValues());
  // Cut loses its flag, and the save below writes flagged parameters alone, so the file leaves it
  // out.
  source.GetParam(StatePlug::kCut)->mRestoreFlag = false;
  ASSERT_TRUE(Save(source, "f.xml", true, true, "abc"));
  const std::string text = Read(mFolder + "f.xml");
  EXPECT_NE(text.find("<PluginVersion>1.0.18</PluginVersion>\n    <Data>abc</Data>\n    <Preset "
                      "name=\"Saved\">"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("name=\"Cut\""), std::string::npos);

  StatePlug target;
  WDL_String presetName;
  WDL_String data("old");
  ASSERT_TRUE(Load(target, "f.xml", &presetName, &data, false, false));
  EXPECT_STREQ(data.Get(), "old");  // without withData
  ASSERT_TRUE(Load(target, "f.xml", &presetName, &data, false, true));
  EXPECT_STREQ(data.Get(), "abc");
  std::vector<double> expected = ChangedValues();
  expected[StatePlug::kCut] = 300.0;  // not in the file: unchanged
  EXPECT_EQ(target.Values(), expected);

  // Loading flagged-only leaves an unflagged parameter that the file does name.
  StatePlug flagged;
  flagged.GetParam(12)->mRestoreFlag = false;
  ASSERT_TRUE(Load(flagged, "f.xml", &presetName, &data, true));
  // The file says -66.5 for parameter 12, but without its flag the parameter keeps its default of
  // 12.0.
  EXPECT_EQ(flagged.GetParam(12)->mCurrent, 12.0);
  EXPECT_EQ(flagged.GetParam(StatePlug::kGain)->mCurrent, 4.5);
}

TEST_F(PresetXmlFiles, CanLoadAnyWellFormedXml) {
  Write("other.xml", "<Something><Else /></Something>\n");
  Write("garbled.xml", "<PresetXMLTree><Preset");
  const auto canLoad = [&](const char* name) {
    return StatePlug().CanLoadPresetXMLFile(mVendor, mName, mVersion, WDL_String(mFolder.c_str()),
                                            WDL_String(""), WDL_String(name));
  };
  // CanLoadPresetXMLFile looks at the XML syntax and not at the root, vendor or name, so true does
  // not promise that a load succeeds.
  EXPECT_TRUE(canLoad("other.xml"));
  EXPECT_FALSE(canLoad("garbled.xml"));
  EXPECT_FALSE(canLoad("missing.xml"));
}

// Truncated, garbled, foreign or mismatched files: the load fails and changes nothing, neither
// the parameters, nor the outputs, nor a slot.
TEST_F(PresetXmlFiles, RejectsBadFilesWithNothingChanged) {
  StatePlug source;
  source.SetValues(ChangedValues());
  ASSERT_TRUE(Save(source, "good.xml"));
  const std::string good = Read(mFolder + "good.xml");
  std::string foreign = good;
  // Replacing zero characters inserts: a foreign element now stands after the last Param, which
  // keeps the XML well-formed but makes the load fail.
  foreign.replace(foreign.find("</Parameter>"), 0, "<Other />");
  std::string vendor = good;
  vendor.replace(vendor.find("Quorvanics"), 10, "Quorvanicz");

  const std::pair<const char*, std::string> files[] = {
      {"truncated.xml", good.substr(0, good.size() / 2)},
      {"garbled.xml", "\x01\x02<<PresetXMLTree>>&&&\n"},
      {"empty.xml", ""},
      {"foreign.xml", foreign},
      {"vendor.xml", vendor},
      {"missing.xml", ""},
      // Ending in a UTF-8 lead byte inside an attribute, with and without a byte-order mark.
      {"lead.xml", "<?xml version=\"1.0\"?><a b=\"\xF0"},
      {"bom-lead.xml", "\xEF\xBB\xBF<a b=\"\xF0"},
  };
  for (const auto& [name, text] : files) {
    // Left unwritten so that the load meets a file that does not exist; its empty text in the
    // table is not used.
    if (std::string(name) != "missing.xml") Write(name, text);
    StatePlug plug;
    // Gives slot 0 a name and values of its own, so that a load which clears or half fills the
    // slot before failing is noticed.
    plug.MakePresetFromNamedParams("Kept", 1, StatePlug::kGain, -1.0);
    const std::vector<double> before = plug.Values();
    const std::vector<double> slotBefore = ChunkDoubles(plug.mPresetSlots.Get(0)->mValues);
    WDL_String presetName("name");
    WDL_String data("data");
    EXPECT_FALSE(Load(plug, name, &presetName, &data)) << name;
    EXPECT_FALSE(LoadIntoPreset(plug, plug.mPresetSlots.Get(0), name)) << name;
    EXPECT_EQ(plug.Values(), before) << name;
    EXPECT_STREQ(presetName.Get(), "name") << name;
    EXPECT_STREQ(data.Get(), "data") << name;
    const PresetSlot* slot = plug.mPresetSlots.Get(0);
    EXPECT_TRUE(slot->mInitialized) << name;
    EXPECT_STREQ(slot->mName, "Kept") << name;
    EXPECT_EQ(ChunkDoubles(slot->mValues), slotBefore) << name;
    // The vendor and foreign files are well-formed, so they pass this check although both loads
    // above refused them.
    EXPECT_EQ(plug.CanLoadPresetXMLFile(mVendor, mName, mVersion, WDL_String(mFolder.c_str()),
                                        WDL_String(""), WDL_String(name)),
              std::string(name) == "vendor.xml" || std::string(name) == "foreign.xml")
        << name;
  }
  StatePlug plug;
  // The file is a good one, so it is the null slot that makes this fail.
  EXPECT_FALSE(LoadIntoPreset(plug, nullptr, "good.xml"));
}

TEST_F(PresetXmlFiles, IntoPresetStartsFromDefaultsAndStoresUnclamped) {
  // Gain is far above its range, one Param has an empty name and one has no name at all. The
  // nameless one is skipped, or its 6 would replace the 5 before it.
  Write("one.xml",
        "<PresetXMLTree><PluginVendor>Quorvanics</PluginVendor><PluginName>Malvoren</PluginName>"
        "<PluginVersion /><Preset name=\"One\"><Parameter>"
        "<Param name=\"Gain\" val=\"1e9\" /><Param name=\"\" val=\"5\" /><Param val=\"6\" />"
        "</Parameter></Preset></PresetXMLTree>");
  StatePlug plug;
  plug.GetParam(StatePlug::kCut)->mCurrent = 999.0;  // the slot takes defaults, not current values
  const std::vector<double> before = plug.Values();
  PresetSlot* slot = plug.mPresetSlots.Get(0);
  slot->mValues.AppendDouble(123.0);  // cleared first
  ASSERT_TRUE(LoadIntoPreset(plug, slot, "one.xml"));

  StatePlug defaults;
  std::vector<double> expected = defaults.Values();
  // A slot stores 1e9 as written; loading into the parameters would have clamped Gain to 24.
  expected[StatePlug::kGain] = 1e9;
  expected[StatePlug::kNumConfigured] = 5.0;  // an empty name names the first unnamed parameter
  // 38 parameters of 8 bytes each make 304; the 123.0 put in above would have made it 312.
  EXPECT_EQ(slot->mValues.Size(), 304);
  EXPECT_EQ(ChunkDoubles(slot->mValues), expected);
  EXPECT_STREQ(slot->mName, "One");
  EXPECT_EQ(plug.Values(), before);
  EXPECT_TRUE(plug.mChangeCalls.empty());
}

}  // namespace
