// Built without the editor library: the plug-in base must adopt, feed and delete an editor that
// is nothing but the framework's own interface.
#include <gtest/gtest.h>

#include <vector>

#include "FixturePlug.h"
#include "IPlugEditor.h"

namespace {

class BareEditor : public IPlugEditor {
 public:
  explicit BareEditor(bool* destroyed = nullptr) : mDestroyed(destroyed) {}
  ~BareEditor() override {
    if (mDestroyed) *mDestroyed = true;
  }

  IGraphics* Graphics() override { return nullptr; }
  void CreateDrawBitmaps() override { ++drawBitmapCalls; }
  void UpdateParamControls(int paramIdx, double value, bool isNormalized) override {
    pushes.push_back({paramIdx, value, isNormalized});
  }

  struct Push {
    int paramIdx;
    double value;
    bool isNormalized;
  };
  int drawBitmapCalls = 0;
  std::vector<Push> pushes;

 private:
  bool* mDestroyed;
};

TEST(IPlugEditorSeam, AnEditorOfTheInterfaceAloneIsAdoptedFedAndDeleted) {
  bool destroyed = false;
  {
    FixturePlug plug;
    plug.GetParam(FixturePlug::kGain)->mCurrent = 10.0;
    auto* editor = new BareEditor(&destroyed);
    plug.AdoptGraphics(editor);
    EXPECT_EQ(plug.mAttachedEditor, editor);
    EXPECT_EQ(plug.mAttachedGraphics, nullptr);
    EXPECT_EQ(editor->drawBitmapCalls, 1);
    ASSERT_EQ(editor->pushes.size(), static_cast<size_t>(FixturePlug::kNumParams));
    EXPECT_DOUBLE_EQ(editor->pushes[FixturePlug::kGain].value, 0.75);
    EXPECT_TRUE(editor->pushes[FixturePlug::kGain].isNormalized);

    // Once one is attached, another is refused even though the typed pointer is still null.
    BareEditor other;
    plug.AdoptGraphics(&other);
    EXPECT_EQ(plug.mAttachedEditor, editor);
    EXPECT_EQ(other.drawBitmapCalls, 0);

    editor->pushes.clear();
    plug.RefreshAllParamControls();
    plug.SetParamFromHost(FixturePlug::kSteps, 2.0);
    ASSERT_EQ(editor->pushes.size(), static_cast<size_t>(FixturePlug::kNumParams) + 1);
    EXPECT_EQ(editor->pushes[FixturePlug::kGain].value, 10.0);
    EXPECT_FALSE(editor->pushes[FixturePlug::kGain].isNormalized);
    EXPECT_EQ(editor->pushes.back().paramIdx, FixturePlug::kSteps);
    EXPECT_EQ(editor->pushes.back().value, 2.0);
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
}

}  // namespace
