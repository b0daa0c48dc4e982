#include "PresetXmlDocument.h"

#include <locale.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// For the calling thread only, numbers are written and read in the C form while it lives: the
// host process may run in a locale whose decimal separator is a comma, and a document written
// there must read the same everywhere.
class CNumericForm {
 public:
  CNumericForm() : mPrevious(CLocale() ? uselocale(CLocale()) : nullptr) {}
  ~CNumericForm() {
    if (mPrevious) uselocale(mPrevious);
  }
  CNumericForm(const CNumericForm&) = delete;
  CNumericForm& operator=(const CNumericForm&) = delete;

 private:
  // Made once, kept for the life of the process.
  static locale_t CLocale() {
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
  }
  locale_t mPrevious;
};

std::string FormatValue(double value) {
  // "%f" of the largest double is 316 characters.
  char text[400];
  CNumericForm cForm;
  std::snprintf(text, sizeof(text), "%f", value);
  return text;
}

// "%lf" with 0.0 for a text that does not start with a number.
double ParseValue(const char* text) {
  double value = 0.0;
  CNumericForm cForm;
  if (std::sscanf(text, "%lf", &value) != 1) value = 0.0;
  return value;
}

// The length of the well-formed UTF-8 sequence at text (of at most left bytes), 0 if none
// starts there: no overlong forms, no surrogates, nothing above U+10FFFF.
size_t Utf8SequenceLength(const unsigned char* text, size_t left) {
  const unsigned char lead = text[0];
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || text[1] < low || text[1] > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (text[i] < 0x80 || text[i] > 0xBF) return 0;
  }
  return length;
}

// Element with exactly one text child, also for the empty text.
void AddTextElement(TiXmlElement* parent, const char* name, const std::string& text) {
  auto* element = new TiXmlElement(name);
  element->LinkEndChild(new TiXmlText(PresetXmlDocument::AsUtf8(text.c_str()).c_str()));
  parent->LinkEndChild(element);
}

void BuildDocument(const PresetXmlContent& content, TiXmlDocument* doc) {
  doc->LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  auto* root = new TiXmlElement("PresetXMLTree");
  root->SetAttribute("version", "1");
  doc->LinkEndChild(root);
  AddTextElement(root, "PluginVendor", content.mVendor);
  AddTextElement(root, "PluginName", content.mPluginName);
  AddTextElement(root, "PluginVersion", content.mVersion);
  if (content.mHasData) AddTextElement(root, "Data", content.mData);

  auto* preset = new TiXmlElement("Preset");
  preset->SetAttribute("name", PresetXmlDocument::AsUtf8(content.mPresetName.c_str()).c_str());
  root->LinkEndChild(preset);
  auto* parameter = new TiXmlElement("Parameter");
  preset->LinkEndChild(parameter);
  for (const PresetXmlParam& param : content.mParams) {
    auto* element = new TiXmlElement("Param");
    element->SetAttribute("name", PresetXmlDocument::AsUtf8(param.mName.c_str()).c_str());
    element->SetAttribute("val", FormatValue(param.mValue).c_str());
    parameter->LinkEndChild(element);
  }
}

// TinyXML steps over a whole UTF-8 sequence at its lead byte, up to four bytes, without looking
// for the terminator: text ending in a lead byte would make it read past its end. Parsed from a
// copy with that many zero bytes behind the terminator, every step lands inside the copy.
void ParsePadded(std::string text, TiXmlDocument* doc) {
  constexpr size_t kLongestUtf8Step = 4;
  text.append(kLongestUtf8Step, '\0');
  doc->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
}

// What TinyXML's own file loading does, on a padded copy: the bytes up to the first zero byte,
// with CR LF and a lone CR read as LF. False for a file that cannot be read or does not parse.
bool LoadPadded(const char* path, TiXmlDocument* doc) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return false;
  std::string text;
  text.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size() && bytes[at] != '\0'; ++at) {
    if (bytes[at] != '\r') {
      text += bytes[at];
      continue;
    }
    text += '\n';
    if (at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
  }
  ParsePadded(std::move(text), doc);
  return !doc->Error();
}

// The text of an identity element; an element without a text child (TinyXML keeps no empty
// text when it parses) reads as the empty text.
const char* ElementText(const TiXmlElement* element) {
  const char* text = element->GetText();
  return text ? text : "";
}

// The first child of parent named name, when that child is an element.
const TiXmlElement* FirstChildElementNamed(const TiXmlNode* parent, const char* name) {
  const TiXmlNode* node = parent->FirstChild(name);
  return node ? node->ToElement() : nullptr;
}

bool ReadDocument(const TiXmlDocument& doc, const char* vendor, const char* pluginName,
                  PresetXmlContent* out) {
  PresetXmlContent content;
  const TiXmlElement* root = doc.FirstChildElement("PresetXMLTree");
  if (!root) return false;

  // Compared as the writer writes them, so a document with texts that are not UTF-8 reads back.
  const TiXmlElement* vendorElement = FirstChildElementNamed(root, "PluginVendor");
  if (!vendorElement || ElementText(vendorElement) != PresetXmlDocument::AsUtf8(vendor)) {
    return false;
  }
  const TiXmlElement* nameElement = FirstChildElementNamed(root, "PluginName");
  if (!nameElement || ElementText(nameElement) != PresetXmlDocument::AsUtf8(pluginName)) {
    return false;
  }
  const TiXmlElement* versionElement = FirstChildElementNamed(root, "PluginVersion");
  if (!versionElement) return false;
  content.mVendor = ElementText(vendorElement);
  content.mPluginName = ElementText(nameElement);
  content.mVersion = ElementText(versionElement);

  if (const TiXmlElement* data = FirstChildElementNamed(root, "Data")) {
    content.mHasData = true;
    content.mData = ElementText(data);
  }

  const TiXmlElement* preset = FirstChildElementNamed(root, "Preset");
  if (!preset) return false;
  const TiXmlAttribute* firstAttribute = preset->FirstAttribute();
  if (!firstAttribute || std::strcmp(firstAttribute->Name(), "name") != 0) return false;
  content.mPresetName = firstAttribute->Value();

  const TiXmlNode* parameter = preset->FirstChild("Parameter");
  const TiXmlNode* first = parameter ? parameter->FirstChild() : nullptr;
  const TiXmlElement* element = first ? first->ToElement() : nullptr;
  if (!element) return false;
  for (; element; element = element->NextSiblingElement()) {
    if (std::strcmp(element->Value(), "Param") != 0) return false;
    const char* name = element->Attribute("name");
    if (!name) continue;
    PresetXmlParam param;
    param.mName = name;
    if (const char* value = element->Attribute("val")) param.mValue = ParseValue(value);
    content.mParams.push_back(std::move(param));
  }
  *out = std::move(content);
  return true;
}

}  // namespace

std::string PresetXmlDocument::AsUtf8(const char* text) {
  std::string utf8;
  if (!text) return utf8;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const size_t size = std::strlen(text);
  utf8.reserve(size);
  for (size_t at = 0; at < size;) {
    const size_t length = Utf8SequenceLength(bytes + at, size - at);
    if (length > 0) {
      utf8.append(text + at, length);
      at += length;
      continue;
    }
    // A Latin-1 character from U+0080 to U+00FF, in two bytes.
    utf8 += static_cast<char>(0xC0 | (bytes[at] >> 6));
    utf8 += static_cast<char>(0x80 | (bytes[at] & 0x3F));
    ++at;
  }
  return utf8;
}

bool PresetXmlDocument::Print(const PresetXmlContent& content, std::string* text) {
  TiXmlDocument doc;
  BuildDocument(content, &doc);
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\n");
  doc.Accept(&printer);
  if (printer.Size() == 0) return false;
  *text = printer.Str();
  return true;
}

bool PresetXmlDocument::Save(const PresetXmlContent& content, const char* path) {
  if (!path) return false;
  TiXmlDocument doc;
  BuildDocument(content, &doc);
  return doc.SaveFile(path);
}

bool PresetXmlDocument::IsLoadableFile(const char* path) {
  if (!path) return false;
  TiXmlDocument doc;
  return LoadPadded(path, &doc);
}

bool PresetXmlDocument::ReadText(const char* text, const char* vendor, const char* pluginName,
                                 PresetXmlContent* out) {
  if (!text) return false;
  TiXmlDocument doc;
  ParsePadded(text, &doc);
  if (doc.Error()) return false;
  return ReadDocument(doc, vendor, pluginName, out);
}

bool PresetXmlDocument::ReadFile(const char* path, const char* vendor, const char* pluginName,
                                 PresetXmlContent* out) {
  if (!path) return false;
  TiXmlDocument doc;
  if (!LoadPadded(path, &doc)) return false;
  return ReadDocument(doc, vendor, pluginName, out);
}
