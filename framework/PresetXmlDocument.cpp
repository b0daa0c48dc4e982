#include "PresetXmlDocument.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

namespace {

// Element with exactly one text child, also for the empty text.
void AddTextElement(TiXmlElement* parent, const char* name, const std::string& text) {
  auto* element = new TiXmlElement(name);
  element->LinkEndChild(new TiXmlText(text.c_str()));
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
  preset->SetAttribute("name", content.mPresetName.c_str());
  root->LinkEndChild(preset);
  auto* parameter = new TiXmlElement("Parameter");
  preset->LinkEndChild(parameter);
  for (const PresetXmlParam& param : content.mParams) {
    // "%f" of the largest double is 316 characters.
    char value[400];
    std::snprintf(value, sizeof(value), "%f", param.mValue);
    auto* element = new TiXmlElement("Param");
    element->SetAttribute("name", param.mName.c_str());
    element->SetAttribute("val", value);
    parameter->LinkEndChild(element);
  }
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

  const TiXmlElement* vendorElement = FirstChildElementNamed(root, "PluginVendor");
  if (!vendorElement || std::strcmp(ElementText(vendorElement), vendor ? vendor : "") != 0) {
    return false;
  }
  const TiXmlElement* nameElement = FirstChildElementNamed(root, "PluginName");
  if (!nameElement || std::strcmp(ElementText(nameElement), pluginName ? pluginName : "") != 0) {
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
    if (const char* value = element->Attribute("val")) {
      if (std::sscanf(value, "%lf", &param.mValue) != 1) param.mValue = 0.0;
    }
    content.mParams.push_back(std::move(param));
  }
  *out = std::move(content);
  return true;
}

}  // namespace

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
  return doc.LoadFile(path, TIXML_DEFAULT_ENCODING);
}

bool PresetXmlDocument::ReadText(const char* text, const char* vendor, const char* pluginName,
                                 PresetXmlContent* out) {
  if (!text) return false;
  TiXmlDocument doc;
  doc.Parse(text, nullptr, TIXML_DEFAULT_ENCODING);
  if (doc.Error()) return false;
  return ReadDocument(doc, vendor, pluginName, out);
}

bool PresetXmlDocument::ReadFile(const char* path, const char* vendor, const char* pluginName,
                                 PresetXmlContent* out) {
  if (!path) return false;
  TiXmlDocument doc;
  if (!doc.LoadFile(path, TIXML_DEFAULT_ENCODING)) return false;
  return ReadDocument(doc, vendor, pluginName, out);
}
