// The help viewer: shows a compiled help file in a window, one topic at a
// time, with links to step through (Tab, Shift+Tab), follow (Enter) and a
// button column (Index, Goto, Exit) reached with Right.
//
// Every page is checked as it is read; a missing or damaged topic is shown
// as a short notice instead, and a link is only followed to a topic the
// file holds. The viewer leaves the screen as it is on return; the caller
// redraws its own.
#ifndef VEXEL_HELP_HELP_VIEWER_H
#define VEXEL_HELP_HELP_VIEWER_H

#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "help/help_file.h"
#include "platform/crt.h"

namespace help {

// PageView results.
constexpr std::uint8_t kShowTarget = 0x9C;
constexpr std::uint8_t kLeave = 0x9B;
constexpr std::uint8_t kGoBack = 0x9D;  // Backspace or Alt+F1: the topic shown before
// The target of a link to a topic that the file lacks (files hold at most
// 201 topics): shown as the "Not available" page.
constexpr std::uint8_t kNoTopic = 0xFF;

// ButtonMenu results besides the button number.
constexpr std::uint8_t kBackToText = 0;
constexpr std::uint8_t kMenuEscape = 0xFF;

class HelpViewer {
 public:
  HelpViewer(crt::TextScreen& screen, HelpFile& file) : s_(screen), file_(file) {}

  // Runs the help window from `topic` until the user leaves it.
  void RunHelp(std::uint8_t topic);

  // Shows one topic and handles keys until another topic is wanted
  // (kShowTarget, with Target set; kGoBack for the one before) or the help
  // is left (kLeave).
  std::uint8_t PageView(std::uint8_t topic);

  // The button column: 1 Index, 2 Goto, 3 Exit, kBackToText, kMenuEscape.
  std::uint8_t ButtonMenu();

  void DrawPage();
  void DrawLine(std::string_view text);

  std::uint8_t sel_link() const { return sel_link_; }
  std::uint8_t target() const { return target_; }
  const HelpPage& page() const { return page_; }
  // Links the current page shows.
  int link_count() const { return links_; }

 private:
  // What a key on the page leads to: PageView goes on (drawing the page
  // again or not) or ends with `result`.
  static constexpr std::uint8_t kStayOnPage = 0;
  struct KeyOutcome {
    bool redraw = false;
    std::uint8_t result = kStayOnPage;
  };
  KeyOutcome PlainKey(std::uint8_t ch);
  KeyOutcome ExtendedKey(std::uint8_t scan);
  KeyOutcome MenuChoice(std::uint8_t button);
  KeyOutcome FollowSelectedLink();
  KeyOutcome GoBack();

  void DrawButtons(int selected, std::uint16_t selected_colours);
  void DrawWindow();
  void DrawTextPane();
  void DrawTitle();
  void LoadPage(std::uint8_t topic);
  // The topic link `SelLink` leads to, or 0 when it leads nowhere.
  std::uint8_t SelectedTarget() const;

  crt::TextScreen& s_;
  HelpFile& file_;
  HelpPage page_;
  int links_ = 0;
  std::uint8_t sel_link_ = 1;
  std::uint8_t link_no_ = 0;
  bool sel_drawn_ = false;
  std::uint8_t target_ = 1;
  bool first_draw_ = true;
  std::vector<std::uint8_t> history_;  // the topics shown before, the latest last
};

// Opens the compiled help file `name` (a DOS path), shows it from `topic`
// and closes it. Throws dos::IoError when the file cannot be opened.
void ShowHelp(crt::TextScreen& screen, std::string_view name, std::uint8_t topic = 1);

}  // namespace help

#endif
