// The Cocoa front-end's text field with its formatter, and its popup menus.
#include "CocoaViewFixture.h"
#include "IPopupMenu.h"

namespace {

// The probes overlap a full-size backdrop and are added before the view is attached. Three are
// bound to parameters of different kinds; the label is bound to none and serves the entries that
// have no parameter behind them.
class CocoaTextEntryTest : public CocoaViewTest {
 protected:
  void SetUp() override {
    CocoaViewTest::SetUp();
    plug->AddProbe(IRECT(0, 0, 1008, 584));
    // Rectangles include their right and bottom edges, so this one is 60 - 10 + 1 = 51 wide and 40
    // - 20 + 1 = 21 high. The frame expected below depends on that.
    gain = plug->AddProbe(IRECT(10, 20, 60, 40), FixturePlug::kGain);
    steps = plug->AddProbe(IRECT(100, 20, 150, 40), FixturePlug::kSteps);
    unused = plug->AddProbe(IRECT(200, 20, 250, 40), FixturePlug::kUnused);
    label = plug->AddProbe(IRECT(300, 20, 350, 40));
    Attach();
  }
  /** The value prompt of the control's parameter, over its area. */
  NSTextField* Prompt(ProbeControl* control) {
    // The parameter is looked up through the control's own index, so this helper is for bound
    // controls. It returns whatever field the view holds afterwards, which is the older one if a
    // field was open already.
    Editor().PromptParamEntry(control, plug->GetParam(control->mParamIndex), &control->mArea);
    return view->mTextFieldView;
  }
  std::string FieldText() {
    // The string is copied into the return value before the pool is drained, so it does not depend
    // on the autoreleased buffer. A field must be open, as the pointer is not checked here.
    NSAutoreleasePool pool;
    return view->mTextFieldView->stringValue()->UTF8String();
  }

  ProbeControl* gain = nullptr;
  ProbeControl* steps = nullptr;
  ProbeControl* unused = nullptr;
  ProbeControl* label = nullptr;
};

// Sets a distinctive style on the control, opens its prompt once and then reads back the geometry,
// font, colours, text and keyboard focus of the field that results.
TEST_F(CocoaTextEntryTest, ThePromptOpensAStyledFieldOverTheControlWithTheKeyboard) {
  gain->mTextStyle.size = 14;
  gain->mTextStyle.align = IText::kJustifyTrailing;
  // The colour's arguments start with alpha. The blue of 51 is expected back as 51 / 255 = 0.2,
  // and the background's alpha of 128 as 128 / 255.
  gain->mTextStyle.entryTextColor = IColor(255, 255, 0, 51);
  gain->mTextStyle.entryBackColor = IColor(128, 0, 0, 0);
  NSTextField* field = Prompt(gain);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->superview(), view);
  EXPECT_EQ(view->mEdControl, gain);
  EXPECT_EQ(view->mEdParam, plug->GetParam(FixturePlug::kGain));
  // Over the control, in the view's upward coordinates.
  EXPECT_EQ(field->frame().origin.x, 10);
  // The control's bottom edge is at 40, and the view's y runs upward from the bottom: 584 - 40 - 1
  // = 543.
  EXPECT_EQ(field->frame().origin.y, 543);
  EXPECT_EQ(field->frame().size.width, 51);
  EXPECT_EQ(field->frame().size.height, 21);

  ASSERT_NE(field->font(), nullptr);
  EXPECT_EQ(field->font()->fontName(), "Verdana");
  EXPECT_EQ(field->font()->pointSize(), 12);  // 14 x 0.9, truncated
  EXPECT_EQ(field->alignment(), NSRightTextAlignment);
  EXPECT_EQ(field->cell()->lineBreakMode(), NSLineBreakByTruncatingTail);
  ASSERT_NE(field->textColor(), nullptr);
  EXPECT_FLOAT_EQ(field->textColor()->redComponent(), 1);
  EXPECT_FLOAT_EQ(field->textColor()->blueComponent(), 0.2f);
  EXPECT_FLOAT_EQ(field->textColor()->alphaComponent(), 1);
  ASSERT_NE(field->backgroundColor(), nullptr);
  EXPECT_FLOAT_EQ(field->backgroundColor()->alphaComponent(), 128.0f / 255);
  EXPECT_FALSE(field->isBordered());
  EXPECT_EQ(field->focusRingType(), NSFocusRingTypeNone);
  EXPECT_NE(field->formatter(), nullptr);
  // The expected text comes from the parameter's own formatting, so this check holds whatever
  // precision or unit the parameter shows.
  char shown[IParam::kFormattedValueSize];
  plug->GetParam(FixturePlug::kGain)->FormatValue(0.0, false, shown, false);
  EXPECT_EQ(FieldText(), shown);

  EXPECT_EQ(window->firstResponder(), field);
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_TRUE(window->isVisible());
  // A second prompt while the field is open does nothing.
  EXPECT_EQ(Prompt(steps), field);
  // The field still belongs to the first control. Were the edit control switched here, the text
  // typed for one parameter would be applied to another.
  EXPECT_EQ(view->mEdControl, gain);
}

TEST_F(CocoaTextEntryTest, AlignmentFollowsTheStyle) {
  // The last case, 7, is none of the three styles, and a style outside them falls back to natural
  // alignment.
  const std::pair<int, NSTextAlignment> cases[] = {
      {IText::kJustifyLeading, NSLeftTextAlignment},
      {IText::kJustifyCenter, NSCenterTextAlignment},
      {IText::kJustifyTrailing, NSRightTextAlignment},
      {7, NSNaturalTextAlignment},
  };
  for (const auto& [align, expected] : cases) {
    label->mTextStyle.align = align;
    // The null parameter opens a plain text field, so the alignment is tested on its own, without
    // a formatter or a parameter's value.
    Editor().OpenTextEntry(label, &label->mTextStyle, &label->mArea, "x", nullptr);
    ASSERT_NE(view->mTextFieldView, nullptr);
    EXPECT_EQ(view->mTextFieldView->alignment(), expected) << align;
    Editor().CancelTextEntry();
  }
}

// Types character by character into a field of each parameter kind and compares both the text that
// stays and the number of edits turned down. A refused character is dropped and typing goes on
// after it.
TEST_F(CocoaTextEntryTest, TheFormatterKeepsTypingToWhatTheParameterTakes) {
  struct Case {
    int which;  // 0 gain (double), 1 steps (integer), 2 unused (no kind)
    const char* typed;
    const char* expected;
    // Counts refused edits, one for each character turned down. "abcdefghi" has nine characters,
    // the field keeps seven, and so two are refused.
    int refused;
  };
  // The decimal point separates the kinds: the gain takes "1.5k", while the integer drops the
  // point of "1.5" and the k of "-3k". The third kind has no character rule, only the limit of
  // seven. The "15" left in the steps field shows that the range is not enforced while typing,
  // since that parameter ends at 10.
  const Case cases[] = {
      {0, "1.5k", "1.5k", 0},        {0, "1,5", "15", 1},      {0, "-2K+", "-2K+", 0},
      {0, "12345678", "1234567", 1}, {1, "12", "12", 0},       {1, "1.5", "15", 1},
      {1, "-3k", "-3", 1},           {2, "a,b c", "a,b c", 0}, {2, "abcdefghi", "abcdefg", 2},
  };
  ProbeControl* controls[] = {gain, steps, unused};
  for (const Case& c : cases) {
    NSTextField* field = Prompt(controls[c.which]);
    ASSERT_NE(field, nullptr) << c.typed;
    // The first character replaces the value shown, selected as the field opens.
    cocoa::TypeText(window, c.typed);
    EXPECT_EQ(FieldText(), c.expected) << c.typed;
    EXPECT_EQ(field->refusedEdits(), c.refused) << c.typed;
    // A prompt does nothing while a field is open, so each pass has to close its own. Otherwise
    // the next case would type into the previous control's field.
    Editor().CancelTextEntry();
  }
}

// Return parses the text into the parameter and then removes every trace of the edit: the field,
// the edit control and the edit parameter. The keyboard goes back to the view.
TEST_F(CocoaTextEntryTest, ReturnAppliesTheTextToTheParameterAndClosesTheField) {
  NSTextField* field = Prompt(gain);
  cocoa::TypeText(window, "-3");
  cocoa::SendMouse(window, NSLeftMouseDragged, At(30, 30));  // no drags while the field is open
  cocoa::PressReturn(window);
  EXPECT_DOUBLE_EQ(plug->GetParam(FixturePlug::kGain)->mCurrent, -3.0);
  EXPECT_EQ(view->mTextFieldView, nullptr);
  EXPECT_EQ(view->mEdControl, nullptr);
  EXPECT_EQ(view->mEdParam, nullptr);
  EXPECT_TRUE(view->subviews().empty());
  EXPECT_EQ(window->firstResponder(), view);
  // Closing the field asks for one redraw of the view, which covers the place where the field was.
  EXPECT_EQ(view->needsDisplayCalls(), 1);
  // The drag sent above would show up here if it had been dispatched while the field was open.
  EXPECT_TRUE(gain->events.empty());
  (void)field;

  // A value outside the range is clamped into it.
  Prompt(steps);
  cocoa::TypeText(window, "12");
  cocoa::PressReturn(window);
  // The typed 12 was accepted character by character; the limit of 10 is applied only as the text
  // becomes the value.
  EXPECT_DOUBLE_EQ(plug->GetParam(FixturePlug::kSteps)->mCurrent, 10.0);
}

// With no parameter there is no formatter either, so the fourteen characters below pass although
// they include a comma and exceed the seven a parameter's field keeps. The text reaches the
// control itself as a string.
TEST_F(CocoaTextEntryTest, AFieldWithoutParameterHandsItsTextToTheControl) {
  Editor().OpenTextEntry(label, &label->mTextStyle, &label->mArea, "old", nullptr);
  ASSERT_NE(view->mTextFieldView, nullptr);
  EXPECT_EQ(view->mTextFieldView->formatter(), nullptr);
  EXPECT_EQ(view->mEdParam, nullptr);
  cocoa::TypeText(window, "Any text, 100%");
  cocoa::PressReturn(window);
  EXPECT_EQ(label->enteredTexts, std::vector<std::string>{"Any text, 100%"});
}

// Three ways of closing the field are tried in turn with a different digit each, and the parameter
// is checked once at the end, so that a value applied by one of them would show.
TEST_F(CocoaTextEntryTest, WheelCancelAndDetachCloseTheFieldWithoutApplyingIt) {
  // The wheel closes it even when it moves too little to be dispatched.
  Prompt(gain);
  cocoa::TypeText(window, "5");
  // Both deltas truncate to 0, so this event would reach no control. It must close the field all
  // the same.
  cocoa::SendWheel(window, At(30, 30), 0.2f, 0.3f);
  EXPECT_EQ(view->mTextFieldView, nullptr);
  EXPECT_EQ(window->firstResponder(), view);

  Prompt(gain);
  cocoa::TypeText(window, "6");
  Editor().CancelTextEntry();
  EXPECT_EQ(view->mTextFieldView, nullptr);

  Prompt(gain);
  cocoa::TypeText(window, "7");
  // Here the whole view goes while the field is still open. Losing the field this way must not
  // count as the end of an edit that applies its text.
  Editor().CloseView();
  EXPECT_DOUBLE_EQ(plug->GetParam(FixturePlug::kGain)->mCurrent, 0.0);
  // The value alone could hide a change that was made and undone; the empty list of calls rules
  // that out.
  EXPECT_TRUE(plug->mChangeCalls.empty());
}

// Unlike the wheel and the cancel call, a click elsewhere in the editor is a normal end of
// editing, so the typed 4 is kept.
TEST_F(CocoaTextEntryTest, ClickingBackIntoTheEditorEndsTheEditingAndAppliesIt) {
  Prompt(gain);
  cocoa::TypeText(window, "4");
  // The editor takes the keyboard back, so the field's editing ends as on Return.
  cocoa::SendMouse(window, NSLeftMouseDown, At(500, 300));
  EXPECT_DOUBLE_EQ(plug->GetParam(FixturePlug::kGain)->mCurrent, 4.0);
  EXPECT_EQ(view->mTextFieldView, nullptr);
  EXPECT_EQ(window->firstResponder(), view);
}

// The rules are added one after another and stay in force together: first a maximum value, then a
// maximum length, then a character set. Each refused text is chosen to satisfy the rules added
// before it.
TEST(CocoaFormatterTest, ChecksCharactersLengthAndValueAndCopiesTheText) {
  NSAutoreleasePool pool;
  CocoaFormatter_vMalvoren_rtas* formatter = new CocoaFormatter_vMalvoren_rtas;
  auto valid = [formatter](const char* text) {
    NSString* partial = MakeNSString(text);
    NSString* replacement = nullptr;
    NSString* error = nullptr;
    const BOOL answer = formatter->isPartialStringValid(partial, &replacement, &error);
    // A refusal leaves both output strings untouched: the formatter proposes no corrected text and
    // gives no error message, so the edit is simply rejected.
    EXPECT_EQ(replacement, nullptr);
    EXPECT_EQ(error, nullptr);
    return answer != NO;
  };
  // No rule: anything goes.
  EXPECT_TRUE(valid("any, text"));
  formatter->setMaximumValue(100);
  EXPECT_TRUE(valid("100"));
  EXPECT_FALSE(valid("101"));
  EXPECT_TRUE(valid("x"));  // no number is 0
  formatter->setMaximumLength(3);
  // The number is 100, which the maximum value allows, so the refusal comes from the four
  // characters against a length of 3.
  EXPECT_FALSE(valid("0100"));
  NSMutableCharacterSet* digits = new NSMutableCharacterSet;
  digits->addCharactersInString(MakeNSString("0123456789"));
  formatter->setAcceptableCharacterSet(digits);
  // One reference is the test's and one the formatter's. After the release below only the
  // formatter keeps the set alive.
  EXPECT_EQ(digits->retainCount(), 2);
  digits->release();
  EXPECT_TRUE(valid("42"));
  // An empty text has to pass every rule, or the user could not clear the field before typing a
  // new value.
  EXPECT_TRUE(valid(""));
  EXPECT_FALSE(valid("4a"));

  NSObject* value = nullptr;
  NSString* text = MakeNSString("12");
  EXPECT_TRUE(formatter->getObjectValue(&value, text, nullptr));
  ASSERT_NE(value, nullptr);
  // The value is an object of its own with the same characters, so a later change to the field's
  // string cannot reach it.
  EXPECT_NE(value, text);
  EXPECT_STREQ(formatter->stringForObjectValue(value)->UTF8String(), "12");
  // The output pointer may be null: the formatter skips the result and still reports success.
  EXPECT_TRUE(formatter->getObjectValue(nullptr, text, nullptr));
  // An object that is not a string has no text. The set is still valid here only through the
  // formatter's reference, so this line must stay ahead of the release.
  EXPECT_EQ(formatter->stringForObjectValue(digits), nullptr);
  formatter->release();
}

// ---- Popup menus ----

class CocoaMenuTest : public CocoaViewTest {
 protected:
  void SetUp() override {
    CocoaViewTest::SetUp();
    backdrop = plug->AddProbe(IRECT(0, 0, 1008, 584));
    Attach();
  }
  // Returns the menu that holds the choice, or null without one. The default rectangle flips to a
  // y of 584 - 220 - 1 = 363, from which the expected locations below are worked out.
  IPopupMenu* Run(IPopupMenu* menu, IRECT rect = IRECT(100, 200, 150, 220)) {
    return Editor().RunPopupMenu(menu, &rect);
  }
  ProbeControl* backdrop = nullptr;
};

// Runs one menu containing each kind of item and inspects the record of what was shown, including
// the event the menu was opened with.
TEST_F(CocoaMenuTest, TheMenuShowsTheModelsItemsBelowTheRectangle) {
  IPopupMenu submenu;
  submenu.InsertItemText("Fine", -1, 0);
  IPopupMenu menu;
  menu.mPrefixStyle = 2;
  menu.InsertItemText("One", -1, 0);
  // The separator takes up position 2 in the numbering, which is why the next item is titled "03:
  // Three".
  menu.InsertItemText("", -1, IPopupMenuItem::kItemSeparator);
  menu.InsertItemText("Three", -1, IPopupMenuItem::kItemChecked);
  menu.InsertItemText("Four", -1, IPopupMenuItem::kItemDisabled);
  menu.InsertItemText("Five", -1, IPopupMenuItem::kItemTitle);
  // A submenu wins over the separator flag, and its item's flags are not shown.
  IPopupMenuItem* more = menu.InsertItemText(
      "More", -1, IPopupMenuItem::kItemSeparator | IPopupMenuItem::kItemChecked);
  // The item only points at the submenu, a local object. It is declared before the menu so that it
  // outlives it.
  more->submenu = &submenu;

  // No choice is scripted, so the menu counts as dismissed and there is no result.
  EXPECT_EQ(Run(&menu), nullptr);
  ASSERT_EQ(cocoa::PopUps().size(), 1u);
  const cocoa::PopUpRecord& shown = cocoa::PopUps()[0];
  EXPECT_FALSE(shown.autoenablesItems);
  ASSERT_EQ(shown.items.size(), 6u);
  EXPECT_EQ(shown.items[0].title, "01: One");
  EXPECT_EQ(shown.items[0].action, "OnMenuSelection:");
  // In AppKit an action without a target travels along the responder chain instead of going to one
  // fixed object.
  EXPECT_FALSE(shown.items[0].hasTarget);
  EXPECT_EQ(shown.items[0].state, NSOffState);
  EXPECT_TRUE(shown.items[0].enabled);
  EXPECT_TRUE(shown.items[1].separator);
  EXPECT_EQ(shown.items[2].title, "03: Three");
  EXPECT_EQ(shown.items[2].state, NSOnState);
  EXPECT_FALSE(shown.items[3].enabled);
  EXPECT_EQ(shown.items[4].indentation, 1);
  EXPECT_EQ(shown.items[3].indentation, 0);
  EXPECT_EQ(shown.items[5].title, "06: More");
  EXPECT_FALSE(shown.items[5].separator);
  EXPECT_EQ(shown.items[5].action, "");
  EXPECT_EQ(shown.items[5].state, NSOffState);
  ASSERT_TRUE(shown.items[5].hasSubmenu);
  ASSERT_EQ(shown.items[5].submenu.size(), 1u);
  // The submenu has no number because the prefix style belongs to each menu, and only the outer
  // one was given a style.
  EXPECT_EQ(shown.items[5].submenu[0].title, "Fine");

  // 4 points below the flipped rectangle (100, 363, 51, 21), in the window.
  EXPECT_EQ(shown.location.x, 100);
  EXPECT_EQ(shown.location.y, 359);
  // The event is made up for the menu, not taken from a click, so its time and data are zero while
  // its window number is real.
  EXPECT_EQ(shown.eventType, NSApplicationDefined);
  EXPECT_EQ(shown.modifierFlags, 15u);
  EXPECT_EQ(shown.timestamp, 0);
  EXPECT_EQ(shown.windowNumber, window->windowNumber());
  EXPECT_EQ(shown.subtype, 0);
  EXPECT_EQ(shown.data1, 0);
  EXPECT_EQ(shown.data2, 0);
  EXPECT_NE(shown.view, view);
}

TEST_F(CocoaMenuTest, PrefixStylesNumberTheItems) {
  // Styles 1 to 3 give the least number of digits, padded with zeros. Style 4 lies outside them
  // and numbers nothing, like 0.
  const std::pair<int, const char*> cases[] = {
      {0, "Item"}, {1, "1: Item"}, {2, "01: Item"}, {3, "001: Item"}, {4, "Item"}};
  for (const auto& [style, expected] : cases) {
    IPopupMenu menu;
    menu.mPrefixStyle = style;
    menu.InsertItemText("Item", -1, 0);
    Run(&menu);
    EXPECT_EQ(cocoa::PopUps().back().items[0].title, expected) << style;
  }
}

TEST_F(CocoaMenuTest, TheChoiceComesBackAsTheMenuHoldingItWithSeparatorsCounted) {
  IPopupMenu submenu;
  submenu.InsertItemText("A", -1, 0);
  submenu.InsertItemText("B", -1, 0);
  IPopupMenu menu;
  menu.InsertItemText("One", -1, 0);
  menu.InsertItemText("", -1, IPopupMenuItem::kItemSeparator);
  menu.InsertItemText("Three", -1, 0);
  menu.InsertItemText("Four", -1, 0);
  menu.InsertItemText("Sub", -1, 0)->submenu = &submenu;
  menu.InsertItemText("Off", -1, IPopupMenuItem::kItemDisabled);

  // Each run consumes one entry, a path of item positions from the outer menu inward. The
  // separator at 1 counts, so {3} is "Four", and {4, 1} goes into "Sub" and picks "B".
  cocoa::TheAppKitScript().menuChoices = {{3}, {4, 1}, {}, {5}, {1}};
  EXPECT_EQ(Run(&menu), &menu);
  EXPECT_EQ(menu.mChosenIndex, 3);
  // For a nested choice the submenu itself is returned, and the index is stored in it, so a caller
  // reads both from the returned menu.
  EXPECT_EQ(Run(&menu), &submenu);
  EXPECT_EQ(submenu.mChosenIndex, 1);
  // Dismissed, a disabled item, a separator: no choice.
  menu.mChosenIndex = -1;
  EXPECT_EQ(Run(&menu), nullptr);
  EXPECT_EQ(Run(&menu), nullptr);
  EXPECT_EQ(Run(&menu), nullptr);
  // A run without a choice leaves the index as it was, so callers have to go by the returned
  // pointer.
  EXPECT_EQ(menu.mChosenIndex, -1);
}

TEST_F(CocoaMenuTest, AHighDensityScreenHalvesTheLocation) {
  IPopupMenu menu;
  menu.InsertItemText("One", -1, 0);
  cocoa::TheAppKitScript().backingScaleFactor = 2;
  Run(&menu);
  EXPECT_EQ(cocoa::PopUps().back().location.x, 50);
  // The unscaled y is 359, as for the same rectangle above; half of it is kept as a fraction, not
  // truncated.
  EXPECT_EQ(cocoa::PopUps().back().location.y, 179.5f);
  // A system without the scale factor counts 1.
  cocoa::TheAppKitScript().screenHasBackingScaleFactor = false;
  // The script's factor is still 2, but the screen no longer offers it, so the location goes
  // through undivided.
  Run(&menu);
  EXPECT_EQ(cocoa::PopUps().back().location.x, 100);
}

// An enumeration is prompted with a menu in place of a text field. The items stand for its values,
// and the current one, 0, carries the check mark.
TEST_F(CocoaMenuTest, AnEnumerationPromptSetsTheChosenValueAndEndsTheEdit) {
  ProbeControl* mode = plug->AddProbe(IRECT(10, 20, 60, 40), FixturePlug::kMode);
  cocoa::TheAppKitScript().menuChoices = {{2}};
  // The press starts the edit that the prompt later has to finish. It falls inside the control,
  // which lies above the backdrop because it was added last.
  cocoa::SendMouse(window, NSLeftMouseDown, At(20, 30));
  Editor().PromptParamEntry(mode, plug->GetParam(FixturePlug::kMode), &mode->mArea);
  ASSERT_EQ(cocoa::PopUps().size(), 1u);
  EXPECT_EQ(cocoa::PopUps()[0].items.size(), 3u);
  EXPECT_EQ(cocoa::PopUps()[0].items[0].state, NSOnState);
  EXPECT_DOUBLE_EQ(plug->GetParam(FixturePlug::kMode)->mCurrent, 2.0);
  // The menu's tracking took the mouse-up; the editor is sent one at the rectangle's corner.
  EXPECT_EQ(mode->Kinds(), (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(mode->events[1].x, 10);
  EXPECT_EQ(mode->events[1].y, 20);
  // The sent mouse-up closes the host's edit exactly once. Without it the press would leave the
  // parameter's edit open.
  EXPECT_EQ(plug->CountHostEvents(FakeHostPlug::HostEvent::kEnd, FixturePlug::kMode), 1);
}

}  // namespace
