// Preset documents as files. Paths come from the caller and are opened as given: basePath,
// folder and fileName joined without a separator.

#include <cmath>
#include <vector>

#include "IPlugBase.h"
#include "ParamRestore.h"
#include "PresetXmlDocument.h"
#include "TextField.h"

namespace {

WDL_String JoinPath(const WDL_String& basePath, const WDL_String& folder,
                    const WDL_String& fileName) {
  WDL_String path(basePath.Get());
  path.Append(folder.Get());
  path.Append(fileName.Get());
  return path;
}

}  // namespace

// Writes the current parameter values to a file and hands two results back through its arguments.
// basePath becomes the full path: "/p/" with folder "bank/" and fileName "a.xml" ends as
// "/p/bank/a.xml", so a caller that reuses the string must set it again. An empty presetName is
// filled with the name of the current slot, or stays empty when there is no such slot.
bool IPlugBase::SavePresetXMLFile(const WDL_String& vendor, const WDL_String& pluginName,
                                  const WDL_String& version, WDL_String& basePath,
                                  const WDL_String& folder, const WDL_String& fileName,
                                  WDL_String& presetName, bool flaggedOnly, bool withData,
                                  const WDL_String& data) {
  if (presetName.GetLength() == 0) {
    const PresetSlot* current = mPresetSlots.Get(mCurrentPreset);
    presetName.Set(current ? current->mName : "");
  }
  basePath.Append(folder.Get());
  basePath.Append(fileName.Get());

  PresetXmlContent content;
  content.mVendor = vendor.Get();
  content.mPluginName = pluginName.Get();
  content.mVersion = version.Get();
  // With withData set, even an empty data text writes a `Data` element, which a later load reports
  // as present; without it the loader leaves its dataOut alone.
  content.mHasData = withData;
  if (withData) content.mData = data.Get();
  content.mPresetName = presetName.Get();
  for (int i = 0; i < NParams(); ++i) {
    const IParam* param = GetParam(i);
    // A parameter left out here has no entry in the file, so LoadPresetXMLFile keeps its current
    // value, while LoadPresetXMLFileIntoPreset gives it its default.
    if (flaggedOnly && !param->mRestoreFlag) continue;
    content.mParams.push_back({param->NameString(), param->mCurrent});
  }
  return PresetXmlDocument::Save(content, basePath.Get());
}

// Tests only that the file parses as XML. The identity texts are ignored, so a true result does
// not promise that LoadPresetXMLFile will accept the file.
bool IPlugBase::CanLoadPresetXMLFile(const WDL_String&, const WDL_String&, const WDL_String&,
                                     const WDL_String& basePath, const WDL_String& folder,
                                     const WDL_String& fileName) {
  return PresetXmlDocument::IsLoadableFile(JoinPath(basePath, folder, fileName).Get());
}

// Restores into the live parameters and leaves the preset slots alone; the preset name goes back
// through presetNameOut. The version argument is unused, so a file from any plug-in version is
// accepted.
bool IPlugBase::LoadPresetXMLFile(const WDL_String& vendor, const WDL_String& pluginName,
                                  const WDL_String&, const WDL_String& basePath,
                                  const WDL_String& folder, const WDL_String& fileName,
                                  WDL_String& presetNameOut, bool flaggedOnly, bool withData,
                                  WDL_String& dataOut) {
  // The whole file is read and checked first, so a file that fails anywhere changes nothing.
  PresetXmlContent content;
  if (!PresetXmlDocument::ReadFile(JoinPath(basePath, folder, fileName).Get(), vendor.Get(),
                                   pluginName.Get(), &content)) {
    return false;
  }
  if (withData && content.mHasData) dataOut.Set(content.mData.c_str());
  presetNameOut.Set(content.mPresetName.c_str());
  for (const PresetXmlParam& entry : content.mParams) {
    if (entry.mName.empty()) continue;
    // Entries are matched by name, not by position, so a file survives reordered parameters. An
    // unknown name gives index -1 and relies on GetParam returning null for it. If a name occurs
    // twice in the file, the later value wins.
    IParam* param = GetParam(FindParamIndexByName(entry.mName.c_str()));
    if (!param || (flaggedOnly && !param->mRestoreFlag)) continue;
    RestoreParamValue(param, entry.mValue);
  }
  return true;
}

// Fills one slot from a file without touching the live parameters.
bool IPlugBase::LoadPresetXMLFileIntoPreset(const WDL_String& vendor, const WDL_String& pluginName,
                                            const WDL_String&, PresetSlot* slot,
                                            const WDL_String& basePath, const WDL_String& folder,
                                            const WDL_String& fileName, bool flaggedOnly) {
  if (!slot) return false;
  PresetXmlContent content;
  if (!PresetXmlDocument::ReadFile(JoinPath(basePath, folder, fileName).Get(), vendor.Get(),
                                   pluginName.Get(), &content)) {
    return false;
  }

  std::vector<double> values(static_cast<size_t>(NParams()));
  // Starting from the defaults gives a value to each parameter that the file does not name or that
  // flaggedOnly excludes.
  for (int i = 0; i < NParams(); ++i) values[static_cast<size_t>(i)] = GetParam(i)->mInitialValue;
  for (const PresetXmlParam& entry : content.mParams) {
    // An empty name is looked up like any other: it names the first parameter without a name.
    const int index = FindParamIndexByName(entry.mName.c_str());
    const IParam* param = GetParam(index);
    if (!param || (flaggedOnly && !param->mRestoreFlag)) continue;
    // Stored unclamped, but a NaN is not a value: that parameter keeps its default.
    if (!std::isnan(entry.mValue)) values[static_cast<size_t>(index)] = entry.mValue;
  }

  // Cut to the slot's field size first, so that the name inside an XML chunk is the same one the
  // slot receives.
  char name[PresetSlot::kNameSize];
  CopyToField(name, content.mPresetName.c_str());

  // Serialised aside first and then copied in, so the slot only changes once all of it can.
  StateChunk stored;
  // The slot must hold the layout the state reader expects in the current mode: an XML chunk, or
  // bare doubles in index order, 24 bytes for three parameters.
  const bool serialised =
      mXmlStateMode
          ? SerializePresetParam2XMLString(values.data(), &stored, name)
          : stored.Append(values.data(), static_cast<int>(values.size() * sizeof(double)));
  if (!serialised || !slot->mValues.Assign(stored)) return false;
  slot->mInitialized = true;
  CopyToField(slot->mName, name);
  return true;
}
