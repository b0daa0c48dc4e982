#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Cocoa.h"
#include "IControl.h"
#include "IGraphicsMac.h"
#include "IParam.h"
#include "LICE_Png.h"
#include "MalvorenHost.h"
#include "support/ScratchFolder.h"

/** One of the editor's bitmaps as its PNG file is: the frame count and one frame's size. */
struct Artwork {
  int frames = 0;
  int width = 0;
  int height = 0;
  int frameWidth = 0;
  int frameHeight = 0;
};

/**
 * A plug-in in the host stand-in whose bundle the Mac editor finds: the bundle lies in a fresh
 * folder of its own (where the preset dump lands) and takes its resources from the checked-in
 * bitmaps.
 */
class MalvorenEditorTest : public MalvorenHostTest {
 protected:
  void SetUp() override {
    MalvorenHostTest::SetUp();
    mScratch.emplace("malvoren_editor");
    mFolder = mScratch->Path();
    ASSERT_FALSE(mFolder.empty());
    RegisterBundleIn(mFolder);
    mHost = std::make_unique<MalvorenHost>();
  }

  void TearDown() override {
    mHost.reset();
    cocoa::UnregisterBundles();
    mScratch.reset();
    MalvorenHostTest::TearDown();
  }

  Malvoren* Plug() const { return mHost->plug; }
  IGraphicsMac* Editor() const { return dynamic_cast<IGraphicsMac*>(Plug()->mAttachedGraphics); }
  IControl* Control(int index) const { return Editor()->mControlList.Get(index); }

  /** A mouse-down and mouse-up at (x, y) through the editor's dispatch. */
  void Click(int x, int y, IMouseMod mod) const {
    Editor()->DispatchMouseDown(x, y, &mod);
    Editor()->DispatchMouseUp(x, y, &mod);
  }

  std::vector<double> ParamValues() const {
    std::vector<double> values;
    for (int i = 0; i < Plug()->NParams(); ++i) values.push_back(Plug()->GetParam(i)->mCurrent);
    return values;
  }

  std::string DumpPath() const { return mFolder + "/preset.txt"; }

  /** A file the test makes in the bundle's folder; the folder goes with the fixture. */
  std::string ExtraFile(const std::string& name) const { return mFolder + "/" + name; }

  static bool FileExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  /** The PNG of bitmap id, read straight from the resources, with its frame count. */
  static Artwork LoadArtwork(int id) {
    struct Resource {
      int id;
      const char* file;
      int frames;
    };
    static const Resource kResources[] = {
        {102, "backplane.png", 1},        {104, "knoblevel49.png", 49},
        {105, "knoblevel91.png", 91},     {106, "knobfreq101.png", 101},
        {107, "knobsensitivity.png", 31}, {116, "ScopeBack.png", 1},
        {117, "ScopePlane.png", 1},       {118, "ScopeFront.png", 1},
        {119, "ob_button.png", 2},        {120, "KnobScopeCntrl101.png", 101},
        {121, "ob_button1.png", 1},       {122, "inputmode.png", 3},
        {123, "knob1.png", 31},
    };
    Artwork art;
    for (const Resource& resource : kResources) {
      if (resource.id != id) continue;
      const std::string path = std::string(MALVOREN_RESOURCE_DIR) + "/" + resource.file;
      std::unique_ptr<LICE_IBitmap> bitmap(LICE_LoadPNG(path.c_str()));
      EXPECT_NE(bitmap, nullptr) << path;
      if (!bitmap) return art;
      art.frames = resource.frames;
      art.width = bitmap->getWidth();
      art.height = bitmap->getHeight();
      EXPECT_EQ(art.height % art.frames, 0) << path << ": frames of unequal height";
      art.frameWidth = art.width;
      art.frameHeight = art.height / art.frames;
    }
    EXPECT_GT(art.frames, 0) << "no bitmap " << id;
    return art;
  }

  std::optional<ScratchFolder> mScratch;
  std::string mFolder;
  std::unique_ptr<MalvorenHost> mHost;
};
