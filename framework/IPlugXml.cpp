// The XML chunk form of the state and of presets: a signed 32-bit length in the machine's byte
// order, then the printed `PresetXMLTree` document without a terminating NUL.

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "IPlugBase.h"
#include "ParamRestore.h"
#include "PresetXmlDocument.h"
#include "TextField.h"
#include "Trace.h"

namespace {

// values[i] for parameter i; traceName names the trace point of each parameter.
bool AppendXmlChunk(IPlugBase* plug, const double* values, const char* presetName,
                    const char* traceName, StateChunk* chunk) {
  if (!chunk) return false;
  PresetXmlContent content;
  content.mVendor = plug->mVendorText.Get();
  content.mPluginName = plug->mPluginNameText.Get();
  content.mVersion = plug->mVersionText.Get();
  content.mPresetName = presetName ? presetName : "";
  for (int i = 0; i < plug->NParams(); ++i) {
    const IParam* param = plug->GetParam(i);
    EmitTrace(traceName, __LINE__, "%d %s %f", i, param->NameString(), param->mCurrent);
    content.mParams.push_back({param->NameString(), values[i]});
  }
  std::string text;
  if (!PresetXmlDocument::Print(content, &text) || text.empty()) return false;
  if (text.size() > static_cast<size_t>(INT_MAX) - sizeof(int32_t)) return false;

  // Length and text go in with one append, so a chunk that cannot grow gets neither.
  const int32_t length = static_cast<int32_t>(text.size());
  std::string form(sizeof length, '\0');
  std::memcpy(form.data(), &length, sizeof length);
  form += text;
  return chunk->Append(form.data(), static_cast<int>(form.size()));
}

}  // namespace

int IPlugBase::FindParamIndexByName(const char* name) const {
  if (!name) return -1;
  for (int i = 0; i < NParams(); ++i) {
    const char* own = GetParam(i)->NameString();
    if (std::strcmp(own, name) == 0 || PresetXmlDocument::AsUtf8(own) == name) return i;
  }
  return -1;
}

bool IPlugBase::SerializePresetParam2XMLString(const double* values, StateChunk* chunk,
                                               const char* presetName) {
  if (!values) return false;
  return AppendXmlChunk(this, values, presetName, "SerializePresetParam2XMLString", chunk);
}

bool IPlugBase::SerializeParams2XMLString(StateChunk* chunk) {
  std::vector<double> values(static_cast<size_t>(NParams()));
  for (int i = 0; i < NParams(); ++i) values[static_cast<size_t>(i)] = GetParam(i)->mCurrent;
  const PresetSlot* first = mPresetSlots.Get(0);
  return AppendXmlChunk(this, values.data(), first ? first->mName : "", "SerializeParams2XMLString",
                        chunk);
}

int IPlugBase::UnSerializeXMLString2Params(StateChunk* chunk, int startPos, bool flaggedOnly) {
  if (!chunk) return 0;
  int32_t length = 0;
  if (!chunk->Read(startPos, &length, static_cast<int>(sizeof length)) || length < 0) return 0;
  const int textPos = startPos + static_cast<int>(sizeof length);
  // A length that does not fit the chunk leaves the text empty, which does not parse.
  std::string text;
  if (length > 0 && length <= chunk->Size() - textPos) {
    const char* bytes = reinterpret_cast<const char*>(chunk->Data()) + textPos;
    text.assign(bytes, strnlen(bytes, static_cast<size_t>(length)));
  }

  // The whole document is read and checked before anything changes, so a document that fails
  // anywhere leaves every parameter and the slot name as they were.
  PresetXmlContent content;
  if (!PresetXmlDocument::ReadText(text.c_str(), mVendorText.Get(), mPluginNameText.Get(),
                                   &content))
    return 0;

  if (PresetSlot* first = mPresetSlots.Get(0))
    CopyToField(first->mName, content.mPresetName.c_str());
  for (const PresetXmlParam& entry : content.mParams) {
    if (entry.mName.empty()) continue;
    const int index = FindParamIndexByName(entry.mName.c_str());
    IParam* param = GetParam(index);
    if (!param) continue;
    EmitTrace("UnSerializeXMLString2Params", __LINE__, "%d %s %f", index, param->NameString(),
              param->mCurrent);
    if (!flaggedOnly || param->mRestoreFlag) RestoreParamValue(param, entry.mValue);
  }
  for (int i = 0; i < NParams(); ++i) ApplyParamChange(i);
  return textPos + length;
}
