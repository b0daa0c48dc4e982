// Host identification of IPlugBase.
#include "IPlugBase.h"
#include "Trace.h"

void IPlugBase::SetHost(const char* productText, int version) {
  mHostId = HostIdFromProductText(productText);
  mHostVersionWord = version;
  char versionText[kHostVersionTextSize];
  FormatHostVersion(version, versionText, sizeof versionText);
  // The middle of the tag is "un" or nothing, giving host_unknown or host_known. A null product
  // text is replaced because %s must not receive null.
  EmitTrace("SetHost", __LINE__, "host_%sknown:%s:%s", mHostId == kHostIdUnknown ? "un" : "",
            productText ? productText : "", versionText);
}

// Built from the host id, so it can differ from the product text given to SetHost.
WDL_String IPlugBase::GetHostDisplayName() {
  char name[kHostNameSize];
  GetHostNameForId(GetHostId(), name);
  return WDL_String(name);
}

const char* IPlugBase::GetApiName() {
  switch (GetApiIndex()) {
    case kApiVST2:
      return "VST2";
    case kApiVST3:
      return "VST3";
    case kApiAU:
      return "AU";
    case kApiRTAS:
      return "RTAS";
    case kApiAAX:
      return "AAX";
    case kApiApp:
      return "App";
    // An unlisted index yields an empty string, never null.
    default:
      return "";
  }
}
