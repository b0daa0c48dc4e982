/*
 * Clicks a help menu with a scripted answer and checks what the recording editor received: menus,
 * alert boxes, opened links and parameter changes. An answer is an index into the whole entry
 * list, titles and separators included: 2 is About, 3 the manual, 4 the version page and 6 the
 * tooltip switch, while -1 chooses nothing. The recordings add up over a test, so a second click
 * is found at index 1.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "ControlRecordingGraphics.h"
#include "IMyHelpMenuExt.h"

namespace {

constexpr const char* kManual = "https://quorvanics.example/malvoren/manual";
constexpr const char* kVersionPage = "https://quorvanics.example/malvoren/version";

class HelpMenuTest : public ::testing::Test {
 protected:
  ControlsPlug plug;
  ControlRecordingGraphics& editor = plug.Editor();

  // Hands the new menu to the editor and returns the same pointer for the test to use; the tests
  // do not delete it. A tooltip parameter of -1 gives the menu without its switch.
  IMyHelpMenuExt* AddMenu(int tooltipParam = -1, const char* manual = kManual) {
    auto* menu =
        new IMyHelpMenuExt(&plug, IRECT(32, 0, 328, 80), manual, kVersionPage, tooltipParam);
    editor.AddControl(menu);
    return menu;
  }
  void Click(IMyHelpMenuExt* menu, int choice) {
    // The answer must be queued before MouseDown, because the menu opens and is answered inside
    // that call. The point (40, 10) lies within the menu's rectangle.
    editor.menuChoices.push_back(choice);
    IMouseMod mod;
    mod.left = true;
    menu->MouseDown(40, 10, &mod);
  }
};

TEST_F(HelpMenuTest, WithoutTooltipParameterTheMenuHasFiveEntries) {
  IMyHelpMenuExt* menu = AddMenu();
  EXPECT_EQ(menu->mParamIndex, -1);
  // Set by hand, since otherwise the check after the click could pass without the menu having
  // cleared anything.
  editor.mMouseIsDown = true;
  Click(menu, -1);
  EXPECT_FALSE(editor.mMouseIsDown);  // cleared before the menu opens
  ASSERT_EQ(editor.menus.size(), 1u);
  const auto& items = editor.menus[0].items;
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].text, "Info");
  EXPECT_EQ(items[0].flags, IPopupMenuItem::kItemTitle);
  EXPECT_EQ(items[1].flags, IPopupMenuItem::kItemSeparator);
  EXPECT_EQ(items[2].text, "About ...");
  EXPECT_EQ(items[3].text, "Open Manual ...");
  EXPECT_EQ(items[4].text, "Check Version ...");
  EXPECT_EQ(items[4].flags, 0);
  EXPECT_EQ(editor.menus[0].rect, menu->mArea);

  // Rebuilt, not appended to, on the next click.
  Click(menu, -1);
  EXPECT_EQ(editor.menus[1].items.size(), 5u);
}

TEST_F(HelpMenuTest, OnlyTheCommandsAct) {
  IMyHelpMenuExt* menu = AddMenu();
  // No choice, the title and the separator: none of them may raise an alert or open a link.
  for (int choice : {-1, 0, 1}) Click(menu, choice);
  EXPECT_TRUE(editor.alerts.empty());
  EXPECT_TRUE(editor.links.empty());

  Click(menu, 3);
  Click(menu, 4);
  EXPECT_EQ(editor.links, (std::vector<std::string>{kManual, kVersionPage}));
  Click(menu, 2);
  ASSERT_EQ(editor.alerts.size(), 1u);
  EXPECT_EQ(editor.alerts[0].caption, "About");
  EXPECT_EQ(editor.alerts[0].buttons, 0);
  EXPECT_EQ(editor.alerts[0].text, menu->AboutText().Get());
  // The menu was built without a tooltip parameter, so none of these clicks may reach the plug-in
  // as a parameter change.
  EXPECT_TRUE(plug.mSeen.empty());
}

TEST_F(HelpMenuTest, ADoubleClickDoesNothing) {
  IMyHelpMenuExt* menu = AddMenu();
  menu->SetResetValue(0.5);  // even with a value to restore
  IMouseMod mod;
  mod.left = true;
  menu->MouseDoubleClick(40, 10, &mod);
  EXPECT_TRUE(editor.menus.empty());
  EXPECT_DOUBLE_EQ(menu->mNormValue, 0.0);
  EXPECT_TRUE(plug.mSeen.empty());
}

TEST_F(HelpMenuTest, MissingManualAddressStillOpensAnEmptyLink) {
  IMyHelpMenuExt* menu = AddMenu(-1, nullptr);
  Click(menu, 3);
  EXPECT_EQ(editor.links, (std::vector<std::string>{""}));
}

// The build date changes from build to build, so the text is checked in three parts: a fixed head,
// a fixed tail, and the date between them by its shape only.
TEST_F(HelpMenuTest, AboutTextListsThePluginsFacts) {
  IMyHelpMenuExt* menu = AddMenu();
  plug.SetUpLikeHostAdapter();
  // With one input disconnected, the two channel counts differ and can be told apart: "1-1" in
  // front and "2-1" in brackets.
  plug.ConnectInputChannels(1, 1, false);  // no side chain
  const std::string about = menu->AboutText().Get();
  const std::string format =
      std::string("Format: ") + plug.GetApiName() + " " + plug.GetArchName() + "\n";
  const std::string host = std::string("Host: ") + plug.GetHostDisplayName().Get() + "\n";
  const std::string head =
      "Manufacturer: Quorvanics\n"
      "Plugin name: Malvoren\n"
      "Version: 1.0.18\n"
      "Build date: ";
  const std::string tail = format + host +
                           "Channels: 1-1 (2-1)\n"
                           "Plugin delay: 0 smp\n"
                           "Sample Rate: 44100.00 Hz\n";
  // Has to stop the test on failure: with a text shorter than the tail, the unsigned subtraction
  // below would wrap round and substr would throw.
  ASSERT_GT(about.size(), head.size() + tail.size());
  EXPECT_EQ(about.substr(0, head.size()), head) << about;
  EXPECT_EQ(about.substr(about.size() - tail.size()), tail) << about;
  // The build date between them, as in "Jan 19 2021" (a single-digit day padded with a blank).
  const std::string date = about.substr(head.size(), about.size() - head.size() - tail.size());
  // Eleven characters and the line break, as in "Jan 19 2021\n". Position 4 is not checked because
  // it holds either a digit or the padding blank.
  ASSERT_EQ(date.size(), 12u) << date;
  // The cast matters because the character functions are undefined for negative values, which a
  // plain char can hold.
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(date[0])));
  EXPECT_EQ(date[3], ' ');
  EXPECT_EQ(date[6], ' ');
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(date[5])));
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(date[10])));
  EXPECT_EQ(date[11], '\n');
  // The expected line was built from the plug-in's own getters, so this literal is what pins down
  // their content.
  EXPECT_EQ(format, "Format: RTAS x32\n");

  // The text is built anew on each call, so a changed delay and sample rate must show up in the
  // same menu.
  plug.mLatencySamples = 1323;
  plug.StoreSampleRate(48000.0);
  const std::string later = menu->AboutText().Get();
  EXPECT_NE(later.find("Plugin delay: 1323 smp\nSample Rate: 48000.00 Hz\n"), std::string::npos);
}

TEST_F(HelpMenuTest, TooltipSwitchTogglesItsParameterThroughTheHandlerOnly) {
  // The fixture's step count (0..10) stands in for a tooltip switch.
  IParam* steps = plug.GetParam(FixturePlug::kSteps);
  // A raw value of 1 out of 10 already counts as on, so the entry is ticked and the first click
  // switches it off.
  steps->mCurrent = 1.0;
  IMyHelpMenuExt* menu = AddMenu(FixturePlug::kSteps);
  Click(menu, 6);
  ASSERT_EQ(editor.menus[0].items.size(), 7u);
  EXPECT_EQ(editor.menus[0].items[5].flags, IPopupMenuItem::kItemSeparator);
  EXPECT_EQ(editor.menus[0].items[6].text, "Enable Tooltips");
  // The recorded flags show the state when the menu opened, before the choice took effect: ticked
  // here, although the parameter is 0 by now.
  EXPECT_EQ(editor.menus[0].items[6].flags, IPopupMenuItem::kItemChecked);
  EXPECT_DOUBLE_EQ(steps->mCurrent, 0.0);
  EXPECT_EQ(plug.ChangesOf(FixturePlug::kSteps), 1);
  // The change reaches the plug-in's handler once, but no event goes to the host.
  EXPECT_TRUE(plug.mHostEvents.empty());

  Click(menu, 6);
  EXPECT_EQ(editor.menus[1].items[6].flags, 0);
  // Switching on sets the top of the range and does not bring back the earlier value of 1.
  EXPECT_DOUBLE_EQ(steps->mCurrent, 10.0);  // normalised 1.0
}

}  // namespace
