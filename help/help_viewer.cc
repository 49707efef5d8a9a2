/*
 * Runs the help window as nested key loops on a text screen. RunHelp goes from topic to topic and
 * keeps the history; PageView loads and draws one topic and passes its keys to handlers, and
 * ButtonMenu reads keys in a loop of its own while the button column is active. The handlers
 * change only the selection or target_ and return a KeyOutcome, which tells PageView to draw
 * again, to wait for the next key or to end with a result for RunHelp.
 */
#include "help/help_viewer.h"

#include "help/help_line.h"
#include "textui/window.h"

namespace help {

namespace {

const char* const kButtonLabels[3] = {" Index  ", " Goto   ", " Exit   "};
constexpr int kButtonColumn = 66;
constexpr int kButtonRows[3] = {14, 17, 20};
constexpr std::uint16_t kIndexColours = 0xF4F0;
constexpr std::uint16_t kButtonColours = 0x7470;
constexpr std::uint16_t kMenuSelectedColours = 0x9A9F;
constexpr std::uint8_t kButtonShadow = 0x02;
constexpr std::uint16_t kTitleColours = 0x9F9F;
constexpr int kLastLine = kPageLines - 1;

}  // namespace

void HelpViewer::RunHelp(std::uint8_t topic) {
  // A viewer can be run more than once, so each run draws the window anew and forgets the topics
  // of the last one.
  first_draw_ = true;
  history_.clear();
  textui::CursorOff(s_);
  for (;;) {
    const std::uint8_t result = PageView(topic);
    if (result == kShowTarget) {
      // Only a step forward is recorded. After topics 1, 3 and 1 the history is {1, 3}; going back
      // shows 3 and leaves {1}, then shows 1 and leaves it empty.
      history_.push_back(topic);
      topic = target_;
    } else if (result == kGoBack) {
      // The history cannot be empty here, as GoBack gives kGoBack only when it holds a topic.
      topic = history_.back();
      history_.pop_back();
    } else {
      break;
    }
  }
  textui::CursorOn(s_);
}

void HelpViewer::DrawButtons(int selected, std::uint16_t selected_colours) {
  // All three buttons are drawn each time, which returns the one selected before to its plain
  // colours. `selected` counts from 1, like the results of ButtonMenu.
  for (int b = 0; b < 3; ++b) {
    s_.GotoXY(kButtonColumn, kButtonRows[b]);
    textui::DrawButton(s_, kButtonLabels[b], b + 1 == selected ? selected_colours : kButtonColours, kButtonShadow);
  }
}

void HelpViewer::DrawWindow() {
  s_.SetTextAttr(kNormalAttr);
  s_.GotoXY(2, 2);
  textui::DrawFrame(s_, 77, 22, {.shadow = true, .gadgets = true});
  s_.SetTextAttr(0xF1);
  s_.GotoXY(37, 2);
  s_.Put("Help");
  DrawButtons(1, kIndexColours);
  s_.SetTextAttr(kNormalAttr);
}

void HelpViewer::LoadPage(std::uint8_t topic) {
  // This text is shown only for kNoTopic, for which no read is tried; a failed ReadPage puts its
  // own reason in its place.
  std::string why = "the link leads to no topic of this help file";
  if (topic == kNoTopic || !file_.ReadPage(topic, &page_, &why)) {
    // A safe page in place of one that cannot be shown.
    page_ = HelpPage();
    page_.title = "Not available";
    page_.lines[0] = "This topic cannot be shown:";
    page_.lines[1] = why.substr(0, kLineLength);
    page_.lines[3] = "Choose Index or Exit with <Right>.";
  }
  // The links are counted from the text, not taken from page_.link_count, so the selection steps
  // through the links that DrawLine marks.
  links_ = 0;
  for (const auto& line : page_.lines) links_ += CountLinks(line);
  if (links_ > kMaxLinks) links_ = kMaxLinks;
}

std::uint8_t HelpViewer::SelectedTarget() const {
  // 0 means there is no link to follow and the page stays, whereas kNoTopic is a link whose target
  // is missing and does lead to a new page.
  if (links_ == 0 || sel_link_ < 1 || sel_link_ > links_) return 0;
  const std::uint8_t t = page_.targets[sel_link_ - 1];
  // A link to a topic that the file lacks opens the notice page, so the
  // key is seen to do something.
  return (t >= 1 && t <= file_.topic_count()) ? t : kNoTopic;
}

void HelpViewer::DrawTextPane() {
  // The text pane, which clears the previous page, and the scroll column.
  s_.SetTextAttr(kLinkAttr);
  s_.GotoXY(3, 6);
  textui::DrawFrame(s_, 60, 17, {.style = textui::FrameStyle::kThin});
  auto cell = [&](int x, int y, std::uint8_t ch, std::uint8_t attr) {
    s_.GotoXY(x, y);
    s_.SetTextAttr(attr);
    s_.Put(std::string(1, static_cast<char>(ch)));
  };
  cell(62, 6, 0xCB, 0xF0);
  cell(63, 6, 0xCC, 0x0F);
  for (int y = 7; y <= 21; ++y) {
    cell(62, y, 0xC4, 0x70);
    cell(63, y, 0xC2, 0x70);
  }
  cell(62, 22, 0xCD, 0xF0);
  cell(63, 22, 0xE3, 0x0F);
}

void HelpViewer::DrawTitle() {
  // The title field is cleared to its full width first, so a shorter title
  // leaves nothing of a longer one behind.
  s_.SetTextAttr(kNormalAttr);
  s_.GotoXY(4, 4);
  // The extra cell covers the button's shadow on the right; the shadow below lies one column
  // further right, so row 5 is cleared from column 5.
  s_.Put(std::string(kTitleLength + 1, ' '));
  s_.GotoXY(5, 5);
  s_.Put(std::string(kTitleLength + 1, ' '));
  s_.GotoXY(4, 4);
  textui::DrawButton(s_, page_.title, kTitleColours, kButtonShadow);
  s_.SetTextAttr(kNormalAttr);
  // The cleared field of 15 + 1 cells from column 4 reaches column 19, so the prompt has to be
  // drawn after it to keep its "<".
  s_.GotoXY(19, 4);
  s_.Put("<Tab> - Goto next link <Right> to the menu");
}

std::uint8_t HelpViewer::PageView(std::uint8_t topic) {
  // Each page starts at its first link, also when the user comes back to it.
  sel_link_ = 1;
  if (first_draw_) {
    DrawWindow();
    first_draw_ = false;
  }
  DrawTextPane();
  // The page has to be loaded before the title is drawn and before a key is handled, since both
  // use page_ and links_.
  LoadPage(topic);
  DrawTitle();
  bool redraw = true;
  for (;;) {
    if (redraw) DrawPage();
    const keys::Key key = s_.ReadWholeKey();
    const KeyOutcome outcome = key.extended() ? ExtendedKey(key.scan) : PlainKey(key.ch);
    if (outcome.result != kStayOnPage) return outcome.result;
    redraw = outcome.redraw;
  }
}

HelpViewer::KeyOutcome HelpViewer::PlainKey(std::uint8_t ch) {
  switch (ch) {
    case keys::kTab:
      // With three links the selection goes 1, 2, 3, 1; without links it stays 1.
      sel_link_ = sel_link_ < links_ ? sel_link_ + 1 : 1;
      return {.redraw = links_ != 1};
    case keys::kEnter:
      return FollowSelectedLink();
    case keys::kEsc:
      return {.result = kLeave};
    case keys::kBackspace:
    case 127:
      return GoBack();
    default:
      return {};
  }
}

HelpViewer::KeyOutcome HelpViewer::GoBack() {
  if (history_.empty()) return {};
  return {.result = kGoBack};
}

HelpViewer::KeyOutcome HelpViewer::ExtendedKey(std::uint8_t scan) {
  switch (scan) {
    case keys::kShiftTab:
      // Without this check the selection would become 0 on a page without links.
      if (links_ == 0) return {};
      sel_link_ = sel_link_ > 1 ? sel_link_ - 1 : static_cast<std::uint8_t>(links_);
      return {.redraw = true};
    case keys::kRight:
      return MenuChoice(ButtonMenu());
    case keys::kAltF1:
      return GoBack();
    default:
      return {};
  }
}

HelpViewer::KeyOutcome HelpViewer::MenuChoice(std::uint8_t button) {
  switch (button) {
    case 1:
      // Index is a step forward like a followed link, so Backspace returns to the page it was
      // chosen on.
      target_ = 1;
      return {.result = kShowTarget};
    case 2:
      // Goto opens what Enter opens: the selected link's topic.
      return FollowSelectedLink();
    case 3:
    case kMenuEscape:
      return {.result = kLeave};
    default:
      return {};
  }
}

HelpViewer::KeyOutcome HelpViewer::FollowSelectedLink() {
  const std::uint8_t t = SelectedTarget();
  if (t == 0) return {};
  target_ = t;
  return {.result = kShowTarget};
}

std::uint8_t HelpViewer::ButtonMenu() {
  int b = 1;
  std::uint8_t result = kBackToText;
  for (;;) {
    DrawButtons(b, kMenuSelectedColours);
    const keys::Key key = s_.ReadWholeKey();
    if (key.extended()) {
      if (key.scan == keys::kDown)
        b = b == 3 ? 1 : b + 1;
      else if (key.scan == keys::kUp)
        b = b == 1 ? 3 : b - 1;
      else if (key.scan == keys::kRight) {
        result = kBackToText;
        break;
      }
    } else if (key.ch == keys::kEnter) {
      result = static_cast<std::uint8_t>(b);
      break;
    } else if (key.ch == keys::kEsc) {
      result = kMenuEscape;
      break;
    }
  }
  // The button last selected stays marked after the menu is left, though the next visit starts at
  // Index again.
  DrawButtons(b, kIndexColours);
  return result;
}

void HelpViewer::DrawPage() {
  // Links are numbered through the whole page, so the count is reset here and not for each line:
  // after three links on the first line the next one is number 4.
  link_no_ = 0;
  sel_drawn_ = false;
  for (int i = 0; i <= kLastLine; ++i) {
    s_.GotoXY(4, 7 + i);
    DrawLine(page_.lines[i]);
  }
}

void HelpViewer::DrawLine(std::string_view text) {
  // Colours do not carry over from one line to the next.
  std::uint8_t attr = kNormalAttr;
  int column = 0;
  for (const LineToken& t : WalkLine(text)) {
    switch (t.kind) {
      case LineToken::kChar:
        s_.SetTextAttr(attr);
        s_.Put(std::string(1, static_cast<char>(t.value)));
        ++column;
        break;
      case LineToken::kLink:
        ++link_no_;
        // link_no_ is a byte and links without text take no columns, so a page can hold enough of
        // them for the number to wrap. sel_drawn_ keeps a later link that gets the same number
        // from being marked as well.
        if (link_no_ == sel_link_ && !sel_drawn_) {
          attr = kSelectedAttr;
          sel_drawn_ = true;
        } else {
          attr = kLinkAttr;
        }
        break;
      case LineToken::kAttr:
        attr = t.value;
        break;
    }
  }
  // The rest of the pane row in the attribute current at the end.
  s_.SetTextAttr(attr);
  // The padding overwrites what was drawn in the row before; a full row of 58 characters needs
  // none.
  if (column < kPaneWidth) s_.Put(std::string(static_cast<std::size_t>(kPaneWidth - column), ' '));
}

void ShowHelp(crt::TextScreen& screen, std::string_view name, std::uint8_t topic) {
  HelpFile file;
  file.OpenHelp(name, /*create=*/false);
  // The viewer keeps a reference to the file and reads topics as they are asked for, so the file
  // stays open until RunHelp returns.
  HelpViewer viewer(screen, file);
  viewer.RunHelp(topic);
  file.CloseHelp();
}

}  // namespace help
