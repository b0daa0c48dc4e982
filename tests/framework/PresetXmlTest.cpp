#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PresetXmlDocument.h"
#include "StatePlug.h"
#include "support/CommaDecimalLocale.h"

namespace {

// The chunk form of text: a 32-bit length (the text's own unless given), then the text.
struct XmlChunk : StateChunk {
  explicit XmlChunk(const std::string& text) : XmlChunk(text, static_cast<int32_t>(text.size())) {}
  // Stores length as given, even where it does not match text, so that tests can build damaged
  // chunks. No terminator is added.
  XmlChunk(const std::string& text, int32_t length) {
    Append(&length, 4);
    Append(text.data(), static_cast<int>(text.size()));
  }
};

std::string ChunkText(const StateChunk& chunk, int pos = 0) {
  int32_t length = 0;
  chunk.Read(pos, &length, 4);
  // Uses the stored length without checking it, so it suits chunks that the plug wrote itself and
  // not the damaged ones.
  return std::string(reinterpret_cast<const char*>(chunk.Data()) + pos + 4,
                     static_cast<size_t>(length));
}

// A preset document for StatePlug with the given Param elements (and whatever else) inside
// Parameter.
std::string Document(const std::string& params,
                     const std::string& presetAttributes = "name=\"Doc\"",
                     const std::string& head =
                         "<PluginVendor></PluginVendor><PluginName></PluginName>"
                         "<PluginVersion></PluginVersion>") {
  // The default head has empty identity texts, which match a plug that has set none. Tests pass
  // another head or other Preset attributes to vary that part alone.
  return "<?xml version=\"1.0\" ?><PresetXMLTree version=\"1\">" + head + "<Preset " +
         presetAttributes + "><Parameter>" + params + "</Parameter></Preset></PresetXMLTree>";
}

class TwoParamPlug : public FakeHostPlug {
 public:
  TwoParamPlug() : FakeHostPlug(2, "2-1", 1) {
    GetParam(0)->ConfigureDouble("TargetLevel", -18.0, -90.0, 0.0, 1.0, "dB");
    GetParam(1)->ConfigureDouble("NoiseLevel", -48.0, -90.0, 0.0, 1.0, "dB");
  }
};

TEST(PresetXml, PrintsTheDocumentInItsTextForm) {
  TwoParamPlug plug;
  plug.mXmlStateMode = true;
  // The mode has to be set first, since it decides whether the slot gets XML text or raw doubles.
  // With 0 named parameters the slot takes the defaults.
  plug.MakePresetFromNamedParams("Default", 0);
  const char* expected =
      "<?xml version=\"1.0\" ?>\n"
      "<PresetXMLTree version=\"1\">\n"
      "    <PluginVendor></PluginVendor>\n"
      "    <PluginName></PluginName>\n"
      "    <PluginVersion></PluginVersion>\n"
      "    <Preset name=\"Default\">\n"
      "        <Parameter>\n"
      "            <Param name=\"TargetLevel\" val=\"-18.000000\" />\n"
      "            <Param name=\"NoiseLevel\" val=\"-48.000000\" />\n"
      "        </Parameter>\n"
      "    </Preset>\n"
      "</PresetXMLTree>\n";
  const StateChunk& chunk = plug.mPresetSlots.Get(0)->mValues;
  EXPECT_EQ(ChunkText(chunk), expected);
  EXPECT_EQ(chunk.Size(), 4 + static_cast<int>(std::strlen(expected)));
}

TEST(PresetXml, StateRoundTripsThroughTheXmlChunkForm) {
  StatePlug source;
  source.mXmlStateMode = true;
  source.mVendorText.Set("Quorvanics");
  source.mPluginNameText.Set("Malvoren");
  source.mVersionText.Set("1.0.18");
  // The characters & < and > would break the document unless they are escaped when written and
  // restored when read.
  std::strcpy(source.mPresetSlots.Get(0)->mName, "Session & <friends>");
  source.GetParam(StatePlug::kCut)->mCurrent = 1234.0;
  source.GetParam(StatePlug::kGain)->mCurrent = -2.5;
  source.GetParam(StatePlug::kMode)->mCurrent = 2.0;
  StateChunk chunk;
  // Two bytes ahead of the state make sure that writing appends and that reading honours its start
  // position, returning a position counted from the start of the chunk.
  chunk.Append("xy", 2);
  ASSERT_TRUE(source.WriteState(&chunk));

  StatePlug restored;
  restored.mXmlStateMode = true;
  // Vendor and plug-in name must match for the read to succeed. The version text is left unset
  // here, which does not matter since it is not compared.
  restored.mVendorText.Set("Quorvanics");
  restored.mPluginNameText.Set("Malvoren");
  EXPECT_EQ(restored.ReadState(&chunk, 2), chunk.Size());
  EXPECT_EQ(restored.Values(), source.Values());
  EXPECT_STREQ(restored.mPresetSlots.Get(0)->mName, "Session & <friends>");
  EXPECT_EQ(restored.ChangeIndices(), AllIndices(38));
  // The first handler call already sees the complete set, so the values are stored before any
  // handler runs; a handler that combines parameters would otherwise see a mix of old and new.
  EXPECT_EQ(restored.mChangeCalls.front().values, source.Values());

  // The empty identity texts of a plug-in that sets none read back as well.
  StatePlug plain;
  plain.mXmlStateMode = true;
  StateChunk plainChunk;
  ASSERT_TRUE(plain.WriteState(&plainChunk));
  EXPECT_EQ(plain.ReadState(&plainChunk, 0), plainChunk.Size());
}

TEST(PresetXml, ReadsTwoChunkFormsOneAfterTheOther) {
  StatePlug plug;
  plug.mXmlStateMode = true;
  StateChunk chunk;
  plug.GetParam(5)->mCurrent = 1.0;
  ASSERT_TRUE(plug.SerializeParams2XMLString(&chunk));
  // The first form ends where the second starts, so the return value of one read is the start
  // position of the next.
  const int second = chunk.Size();
  plug.GetParam(5)->mCurrent = 2.0;
  ASSERT_TRUE(plug.SerializeParams2XMLString(&chunk));

  EXPECT_EQ(plug.UnSerializeXMLString2Params(&chunk, 0, false), second);
  EXPECT_EQ(plug.GetParam(5)->mCurrent, 1.0);
  EXPECT_EQ(plug.UnSerializeXMLString2Params(&chunk, second, false), chunk.Size());
  EXPECT_EQ(plug.GetParam(5)->mCurrent, 2.0);
}

struct ReadCase {
  const char* what;
  std::string document;
  bool succeeds;
  std::vector<std::pair<int, double>> changed;  // parameter, value after a successful read
};

// Test listings name a case by what it checks, not by its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class PresetXmlRead : public testing::TestWithParam<ReadCase> {};

// A failed read changes nothing at all: no value, no slot name, no change call.
TEST_P(PresetXmlRead, AppliesTheWholeDocumentOrNothing) {
  const ReadCase& c = GetParam();
  StatePlug plug;
  // Parameter 7 loses its flag and the read below asks for flagged parameters only, which matters
  // to the case that names P7.
  plug.GetParam(7)->mRestoreFlag = false;
  XmlChunk chunk(c.document);
  const std::vector<double> before = plug.Values();

  const int pos = plug.UnSerializeXMLString2Params(&chunk, 0, true);
  std::vector<double> expected = before;
  if (c.succeeds) {
    EXPECT_EQ(pos, chunk.Size());
    for (const auto& [index, value] : c.changed) expected[static_cast<size_t>(index)] = value;
    // The handler runs for all 38 parameters, also those that the document does not name.
    EXPECT_EQ(plug.ChangeIndices(), AllIndices(38));
    EXPECT_STREQ(plug.mPresetSlots.Get(0)->mName, "Doc");
  } else {
    EXPECT_EQ(pos, 0);
    EXPECT_TRUE(plug.mChangeCalls.empty());
    EXPECT_STREQ(plug.mPresetSlots.Get(0)->mName, "empty 0");
  }
  EXPECT_EQ(plug.Values(), expected);
}

const std::string kCutAndGain =
    "<Param name=\"Cut\" val=\"500\" /><Param name=\"Gain\" val=\"3.5\" />";

// The accepted documents show what the reader puts up with, the refused ones what it insists on.
// Missing and unknown names are skipped. Text that is not a number counts as 0.0, which raises Cut
// to its minimum of 10, and 1e3 brings Gain down to 24. Order matters in places: id after name in
// Preset is accepted but id before it is not, and a comment is skipped between Params but refused
// ahead of the first. PluginVersion must be there, though its text is free.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetXmlRead,
    testing::Values(
        ReadCase{"index order", Document(kCutAndGain), true, {{2, 500.0}, {0, 3.5}}},
        ReadCase{"reverse order",
                 Document("<Param name=\"Gain\" val=\"3.5\" /><Param name=\"Cut\" val=\"500\" />"),
                 true,
                 {{2, 500.0}, {0, 3.5}}},
        ReadCase{"later Param for a name wins",
                 Document("<Param name=\"P5\" val=\"1\" /><Param name=\"P5\" val=\"2\" />"),
                 true,
                 {{5, 2.0}}},
        ReadCase{"unflagged parameter skipped with flaggedOnly",
                 Document("<Param name=\"P7\" val=\"1\" />"),
                 true,
                 {}},
        ReadCase{"unreadable val is 0.0 clamped",
                 Document("<Param name=\"Cut\" val=\"abc\" /><Param name=\"P5\" />"),
                 true,
                 {{2, 10.0}, {5, 0.0}}},
        ReadCase{"1e3 clamped",
                 Document("<Param name=\"Gain\" val=\"1e3\" /><Param name=\"P6\" val=\"1e3\" />"),
                 true,
                 {{0, 24.0}, {6, 100.0}}},
        ReadCase{
            "nan leaves the parameter", Document("<Param name=\"P6\" val=\"nan\" />"), true, {}},
        ReadCase{
            "missing, empty and unknown names skipped",
            Document(
                "<Param val=\"1\" /><Param name=\"\" val=\"2\" /><Param name=\"Nope\" val=\"3\" />"
                "<Param name=\"P8\" val=\"4\" extra=\"x\" />"),
            true,
            {{8, 4.0}}},
        ReadCase{"comment between Params skipped",
                 Document(kCutAndGain + "<!-- note --><Param name=\"P9\" val=\"9\" />"),
                 true,
                 {{2, 500.0}, {0, 3.5}, {9, 9.0}}},
        ReadCase{"another version text and other head order",
                 Document(kCutAndGain, "name=\"Doc\" id=\"7\"",
                          "<PluginVersion>9.9</PluginVersion><Other /><PluginName></PluginName>"
                          "<PluginVendor></PluginVendor>"),
                 true,
                 {{2, 500.0}, {0, 3.5}}},
        ReadCase{
            "comment before the first Param", Document("<!-- note -->" + kCutAndGain), false, {}},
        ReadCase{
            "foreign element among the Params", Document(kCutAndGain + "<Other />"), false, {}},
        ReadCase{"empty Parameter", Document(""), false, {}},
        ReadCase{"Preset with id before name",
                 Document(kCutAndGain, "id=\"7\" name=\"Doc\""),
                 false,
                 {}},
        ReadCase{"missing PluginVersion",
                 Document(kCutAndGain, "name=\"Doc\"",
                          "<PluginVendor></PluginVendor><PluginName></PluginName>"),
                 false,
                 {}},
        ReadCase{
            "other vendor",
            Document(kCutAndGain, "name=\"Doc\"",
                     "<PluginVendor>Else</PluginVendor><PluginName></PluginName><PluginVersion />"),
            false,
            {}},
        ReadCase{
            "other root",
            "<Preset name=\"Doc\"><Parameter><Param name=\"Cut\" val=\"1\" /></Parameter></Preset>",
            false,
            {}},
        ReadCase{"truncated", Document(kCutAndGain).substr(0, 150), false, {}},
        ReadCase{"garbled", "<PresetXMLTree version=\"1\"><<>>&&", false, {}},
        // Texts that end in a UTF-8 lead byte inside an attribute: the parser steps over the
        // whole sequence, which must not take it past the end of the text.
        ReadCase{"ends in a lead byte inside an attribute",
                 "<?xml version=\"1.0\"?><a b=\"\xF0",
                 false,
                 {}},
        ReadCase{"the same after a byte-order mark", "\xEF\xBB\xBF<a b=\"\xF0", false, {}},
        ReadCase{"empty text", "", false, {}}),
    [](const testing::TestParamInfo<ReadCase>& param) {
      // A test name may not contain spaces, so it is made from the index; the text in what appears
      // through PrintTo.
      return "case" + std::to_string(param.index);
    });

TEST(PresetXml, RejectsLengthsAndPositionsOutsideTheChunk) {
  const std::string document = Document(kCutAndGain);
  struct Case {
    const char* what;
    XmlChunk chunk;
    int startPos;
  };
  // An empty text leaves 4 bytes in the chunk, so from position 1 there are 3, too few for a
  // length. INT_MAX - 2 plus the 4 length bytes overflows an int, as does a length of INT32_MAX
  // added to the position after them, so the bounds must be checked without such a sum.
  Case cases[] = {
      {"length 0", XmlChunk(document, 0), 0},
      {"length past the end", XmlChunk(document, static_cast<int32_t>(document.size() + 1)), 0},
      {"length INT_MAX", XmlChunk(document, INT32_MAX), 0},
      {"negative length", XmlChunk(document, -1), 0},
      {"negative start", XmlChunk(document), -1},
      {"fewer than 4 bytes", XmlChunk("", 0), 1},
      {"start past the end", XmlChunk(document), INT_MAX - 2},
  };
  for (Case& c : cases) {
    StatePlug plug;
    const std::vector<double> before = plug.Values();
    EXPECT_EQ(plug.UnSerializeXMLString2Params(&c.chunk, c.startPos, false), 0) << c.what;
    EXPECT_EQ(plug.Values(), before) << c.what;
    EXPECT_TRUE(plug.mChangeCalls.empty()) << c.what;
  }
}

TEST(PresetXml, TextStopsAtANulInsideTheStoredLength) {
  std::string document = Document(kCutAndGain);
  const size_t stored = document.size();
  // The explicit count of 6 is needed, or the string would end at its leading zero byte and add
  // nothing.
  document += std::string("\0<junk", 6);
  StatePlug plug;
  XmlChunk chunk(document);
  // The parser stops at the zero byte, but the returned position still covers the full stored
  // length, so whatever follows in a chunk is found.
  EXPECT_EQ(plug.UnSerializeXMLString2Params(&chunk, 0, false), chunk.Size());
  EXPECT_EQ(plug.GetParam(StatePlug::kCut)->mCurrent, 500.0);
  EXPECT_LT(stored, document.size());
}

TEST(PresetXml, WritesTinyValuesAsZeroAndCutsLongPresetNames) {
  StatePlug plug;
  plug.mXmlStateMode = true;
  plug.GetParam(5)->mCurrent = 0.0000001;
  StateChunk chunk;
  ASSERT_TRUE(plug.SerializeParams2XMLString(&chunk));
  EXPECT_NE(ChunkText(chunk).find("<Param name=\"P5\" val=\"0.000000\" />"), std::string::npos);

  const std::string longName(400, 'x');
  XmlChunk named(Document(kCutAndGain, "name=\"" + longName + "\""));
  EXPECT_EQ(plug.UnSerializeXMLString2Params(&named, 0, false), named.Size());
  // An overlong name is no reason to refuse: 255 of its 400 characters are kept and the read
  // succeeds.
  EXPECT_EQ(std::string(plug.mPresetSlots.Get(0)->mName), longName.substr(0, 255));
}

// A copy of text whose terminating zero is the last readable byte: the page behind it cannot be
// read, so a parser that steps past the terminator faults.
class TextBeforeAGuardPage {
 public:
  explicit TextBeforeAGuardPage(const std::string& text)
      : mPage(static_cast<size_t>(sysconf(_SC_PAGESIZE))),
        mMapping(
            mmap(nullptr, 2 * mPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {
    if (mMapping == MAP_FAILED || text.size() >= mPage) return;
    char* first = static_cast<char*>(mMapping);
    if (mprotect(first + mPage, mPage, PROT_NONE) != 0) return;
    mText = first + mPage - (text.size() + 1);
    std::memcpy(mText, text.c_str(), text.size() + 1);
  }
  ~TextBeforeAGuardPage() {
    if (mMapping != MAP_FAILED) munmap(mMapping, 2 * mPage);
  }
  TextBeforeAGuardPage(const TextBeforeAGuardPage&) = delete;
  TextBeforeAGuardPage& operator=(const TextBeforeAGuardPage&) = delete;

  /** Null when the guard page could not be set up. */
  const char* Text() const { return mText; }

 private:
  // Comes before mMapping because the size of the mapping is computed from it during
  // initialization.
  size_t mPage;
  void* mMapping;
  char* mText = nullptr;
};

// TinyXML steps over a whole UTF-8 sequence at its lead byte; a text that ends in one inside an
// attribute must neither take it past the terminator nor read as a document.
TEST(PresetXmlDeathTest, TheParserNeverReadsPastTheText) {
  for (const char* text : {"<?xml version=\"1.0\"?><a b=\"\xF0", "\xEF\xBB\xBF<a b=\"\xF0"}) {
    TextBeforeAGuardPage guarded(text);
    ASSERT_NE(guarded.Text(), nullptr);
    // The parser runs in a child process, so a fault on the locked page fails this check without
    // ending the test program. Exit code 0 means that the text was refused.
    EXPECT_EXIT(
        {
          PresetXmlContent content;
          const bool read = PresetXmlDocument::ReadText(guarded.Text(), "", "", &content);
          std::exit(read ? 1 : 0);
        },
        testing::ExitedWithCode(0), "")
        << text;
  }
}

// The host process may run in a locale whose decimal separator is a comma; the documents are the
// same there.
TEST(PresetXml, NumbersAreWrittenAndReadInTheCFormWhateverTheLocale) {
  CommaDecimalLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma available";
  ASSERT_EQ(std::strtod("1.5", nullptr), 1.0) << "the C library now stops at the point";

  StatePlug plug;
  plug.mXmlStateMode = true;
  plug.GetParam(StatePlug::kGain)->mCurrent = -18.5;
  StateChunk chunk;
  ASSERT_TRUE(plug.WriteState(&chunk));
  EXPECT_NE(ChunkText(chunk).find("<Param name=\"Gain\" val=\"-18.500000\" />"), std::string::npos);

  XmlChunk document(
      Document("<Param name=\"Gain\" val=\"-2.25\" /><Param name=\"P5\" val=\"7,5\" />"));
  EXPECT_EQ(plug.UnSerializeXMLString2Params(&document, 0, false), document.Size());
  EXPECT_EQ(plug.GetParam(StatePlug::kGain)->mCurrent, -2.25);
  EXPECT_EQ(plug.GetParam(5)->mCurrent, 7.0) << "a comma ends the number, as in the C form";
}

// Names are copied into fixed text fields byte by byte, so one may hold Latin-1 (an older
// session, a name typed on another system). Every document the plug-in writes reads back.
TEST(PresetXml, TextsThatAreNotUtf8AreWrittenAsUtf8AndReadBack) {
  StatePlug source;
  source.mXmlStateMode = true;
  source.mVendorText.Set("Quorvanics \xA9");
  std::strcpy(source.mPresetSlots.Get(0)->mName,
              "Caf\xE9 \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \xC3");
  source.GetParam(StatePlug::kCut)->mCurrent = 1234.0;
  std::strcpy(source.GetParam(5)->mParamName, "P\xE9");
  source.GetParam(5)->mCurrent = 55.0;
  StateChunk chunk;
  ASSERT_TRUE(source.WriteState(&chunk));
  const std::string text = ChunkText(chunk);
  EXPECT_EQ(PresetXmlDocument::AsUtf8(text.c_str()), text) << "the whole text is UTF-8";
  EXPECT_NE(text.find("Quorvanics \xC2\xA9"), std::string::npos);

  StatePlug restored;
  restored.mXmlStateMode = true;
  restored.mVendorText.Set("Quorvanics \xA9");
  std::strcpy(restored.GetParam(5)->mParamName, "P\xE9");
  EXPECT_EQ(restored.ReadState(&chunk, 0), chunk.Size());
  EXPECT_EQ(restored.Values(), source.Values());
  // Well-formed sequences stay as they are; each other byte is its Latin-1 character.
  EXPECT_STREQ(restored.mPresetSlots.Get(0)->mName,
               "Caf\xC3\xA9 \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \xC3\x83");
}

TEST(PresetXml, AsUtf8KeepsWellFormedSequencesAndTakesOtherBytesAsLatin1) {
  const struct {
    const char* text;
    const char* utf8;
  } cases[] = {
      {"plain", "plain"},
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
      {"\xC3\xA9\xE2\x82\xAC\xF4\x8F\xBF\xBF", "\xC3\xA9\xE2\x82\xAC\xF4\x8F\xBF\xBF"},
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                          // an overlong '/'
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},              // a surrogate
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // above U+10FFFF
      {"\xE2\x82", "\xC3\xA2\xC2\x82"},                          // cut short
      {"\xFF", "\xC3\xBF"},
  };
  for (const auto& c : cases) EXPECT_EQ(PresetXmlDocument::AsUtf8(c.text), c.utf8) << c.text;
  EXPECT_EQ(PresetXmlDocument::AsUtf8(nullptr), "");
}

}  // namespace
