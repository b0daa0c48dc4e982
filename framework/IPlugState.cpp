// The state chunk: the plain value of every parameter as one native-endian double each, in
// parameter index order, without header, count or version.

#include <cmath>

#include "IPlugBase.h"
#include "ParamRestore.h"
#include "Trace.h"

bool IPlugBase::WriteState(StateChunk* chunk) { return SerializeParams(chunk); }

int IPlugBase::ReadState(StateChunk* chunk, int startPos) {
  return UnserializeParams(chunk, startPos, false);
}

int IPlugBase::ReadStateFlagged(StateChunk* chunk, int startPos, bool flaggedOnly) {
  return UnserializeParams(chunk, startPos, flaggedOnly);
}

bool IPlugBase::SerializeParams(StateChunk* chunk) {
  if (!chunk) return false;
  WDL_MutexLock lock(&mPlugMutex);
  if (mXmlStateMode) return SerializeParams2XMLString(chunk);
  for (int i = 0; i < NParams(); ++i) {
    const IParam* param = GetParam(i);
    EmitTrace("SerializeParams", __LINE__, "%d %s %f", i, param->NameString(), param->mCurrent);
    if (!chunk->AppendDouble(param->mCurrent)) return false;
  }
  return true;
}

int IPlugBase::UnserializeParams(StateChunk* chunk, int startPos, bool flaggedOnly) {
  if (!chunk) return startPos;
  WDL_MutexLock lock(&mPlugMutex);
  if (mXmlStateMode) return UnSerializeXMLString2Params(chunk, startPos, flaggedOnly);

  int pos = startPos;
  if (pos >= 0) {
    for (int i = 0; i < NParams(); ++i) {
      IParam* param = GetParam(i);
      EmitTrace("UnserializeParams", __LINE__, "%d %s %f", i, param->NameString(), param->mCurrent);
      double value = 0.0;
      int next = -1;
      if (chunk->Read(pos, &value, static_cast<int>(sizeof value)))
        next = pos + static_cast<int>(sizeof value);
      if (!flaggedOnly || param->mRestoreFlag) RestoreParamValue(param, value);
      pos = next;
      if (pos < 0) break;
    }
  }
  // Only now that every value is set: a handler that keeps pairs of parameters in order (a low
  // bound below a high bound) must see the restored partner, not the one it replaces.
  for (int i = 0; i < NParams(); ++i) ApplyParamChange(i);
  return pos;
}

bool IPlugBase::StateMatches(const double* values, int startIndex) {
  if (mXmlStateMode || !values) return false;
  bool equal = true;
  for (int i = 0; i < NParams(); ++i) {
    const float difference =
        static_cast<float>(GetParam(i)->mCurrent) - static_cast<float>(values[startIndex + i]);
    // Written so that a NaN difference counts as unequal.
    if (!(std::fabs(static_cast<double>(difference)) < 1e-5)) equal = false;
  }
  return equal;
}
