#pragma once

#include <string>
#include <vector>

/** One `Param` element of a preset document: a parameter name and a plain value. */
struct PresetXmlParam {
  std::string mName;
  double mValue = 0.0;
};

/**
 * What a preset document (root `PresetXMLTree`) says, in plain form.
 *
 * Writing: every field is written; `Data` only when mHasData is set. Reading: the identity texts
 * and the preset name as found (an element without a text reads as the empty text), mHasData
 * tells whether a `Data` element was there, and mParams holds the `Param` elements in document
 * order, without those that have no `name` attribute (one with an empty name is kept); a `val`
 * that is missing or not a number reads as 0.0.
 */
struct PresetXmlContent {
  std::string mVendor;
  std::string mPluginName;
  std::string mVersion;
  bool mHasData = false;
  std::string mData;
  std::string mPresetName;
  std::vector<PresetXmlParam> mParams;
};

/**
 * Builds, prints, saves, parses and loads preset documents with TinyXML.
 *
 * Every TinyXML object lives inside one call, so the functions may run on any thread; nothing is
 * shared between calls (TinyXML's global whitespace setting is left at its default). Numbers are
 * written and read in the C form ("-18.500000") whatever the process locale. Every text and name
 * is written as UTF-8, the encoding the documents are read in: a byte that does not belong to a
 * UTF-8 sequence is taken as Latin-1 (see AsUtf8).
 */
class PresetXmlDocument {
 public:
  /**
   * text as valid UTF-8: well-formed UTF-8 sequences are kept, every other byte is taken as the
   * Latin-1 character of that code ("Caf\xE9" becomes "Caf\xC3\xA9"). Null reads as empty.
   */
  static std::string AsUtf8(const char* text);

  /**
   * Renders the document as text: the declaration with version 1.0, `PresetXMLTree` with
   * `version` 1, the identity elements, the optional `Data`, then `Preset` (attribute `name`)
   * holding `Parameter` with one `Param` (`name`, `val` written with "%f") per entry; four blanks
   * of indent per level, every line ended by "\n". False (and text untouched) if nothing was
   * printed.
   */
  static bool Print(const PresetXmlContent& content, std::string* text);

  /** Writes the same document to the file at path, replacing it, without a byte-order mark. */
  static bool Save(const PresetXmlContent& content, const char* path);

  /** True when the file at path loads and parses as XML of any kind. */
  static bool IsLoadableFile(const char* path);

  /**
   * Parses text and reads the whole preset document into out. The root must be `PresetXMLTree`,
   * its `PluginVendor` and `PluginName` texts must equal vendor and pluginName exactly, it must
   * hold `PluginVersion` (text not compared) and a `Preset` whose first attribute is `name`, whose
   * `Parameter` starts with an element, and every element under `Parameter` must be a `Param`.
   * vendor and pluginName are compared in the form the writer gives them (AsUtf8). On any failure
   * returns false and leaves out unchanged: nothing is half read. The parser never reads past the
   * end of text, whatever the text ends in.
   */
  static bool ReadText(const char* text, const char* vendor, const char* pluginName,
                       PresetXmlContent* out);

  /** ReadText on the contents of the file at path. */
  static bool ReadFile(const char* path, const char* vendor, const char* pluginName,
                       PresetXmlContent* out);
};
