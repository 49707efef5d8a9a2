#include "help/help_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "help/help_compiler.h"
#include "platform/headless.h"
#include "tests/test_support.h"

namespace help {
namespace {

using screen::RowAttrs;
using screen::RowText;

const std::vector<std::string> kSource = {
    "T.HLP",
    "Index",
    "Links: ^*Alpha^~ ^*Beta^~ ^*Gamma^~",  // Alpha at columns 11 to 15, Beta 17 to 20, Gamma 22 to 26
    "_stop",
    "Alpha",
    "No links here.",
    "_stop",
    "Beta",
    "One ^*Index^~ link.",  // Index at columns 8 to 12
    "_stop",
    "Gamma",
    "ab^>4Ecd^~ef^^g^xh",
    "^#abc",
    std::string(60, 'w'),
    "^*Nowhere^~",
    "_stop",
    "END_HELPFILE",
};

class HelpViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_ / "T.HLP";
    kb_.on_read_key = [this](const crt::TextScreen&) {
      if (stamp_) s_.buffer().Set(30, 7, 'X', 0x11);
      stamp_ = false;
      frames_.push_back(s_.buffer());
    };
  }
  void Write(const std::vector<HelpPage>& pages) {
    HelpFile out;
    out.OpenHelp(path_, true);
    for (const auto& p : pages) out.WritePage(p);
    out.CloseHelp();
    file_.OpenHelp(path_, false);
  }
  void Build(const std::vector<std::string>& source = kSource) {
    std::vector<std::string> warnings;
    const HelpSource src = ScanHelp(source, "t.src", &warnings);
    Write(BuildPages(
        src, [] { return std::uint8_t{0x77}; }, "t.src", &warnings, nullptr));
  }
  // Runs the help from `topic` with the keys (terminal bytes); Esc is
  // appended so that the help ends.
  void Run(const std::string& keys, std::uint8_t topic = 1) {
    kb_.PushInput(keys);
    kb_.PushInput("\x1b");
    viewer_.RunHelp(topic);
  }
  static std::string Title(const screen::ScreenBuffer& b) { return RowText(b, 4).substr(3, 13); }
  static std::string Attrs(const screen::ScreenBuffer& b, int x, int y, int n) {
    return RowAttrs(b, y).substr(static_cast<std::size_t>(x - 1) * 2, static_cast<std::size_t>(n) * 2);
  }

  const vexel_test::ScratchFolder folder_;
  std::string path_;
  HelpFile file_;
  crt::HeadlessBackend kb_;
  crt::TextScreen s_{&kb_};
  HelpViewer viewer_{s_, file_};
  std::vector<screen::ScreenBuffer> frames_;
  bool stamp_ = false;
};

TEST_F(HelpViewerTest, DrawsTheWindowAndThePage) {
  Build();
  Run("");
  const auto& f = frames_.at(0);
  EXPECT_EQ("Help", RowText(f, 2).substr(36, 4));
  EXPECT_EQ("F1F1F1F1", Attrs(f, 37, 2, 4));
  EXPECT_EQ("\xC8\xC9", RowText(f, 2).substr(1, 2));
  EXPECT_EQ(" Index  \xDF", RowText(f, 14).substr(65, 9));
  EXPECT_EQ("F0F0F0F0F0F0F0F002", Attrs(f, 66, 14, 9));
  EXPECT_EQ(" Goto   ", RowText(f, 17).substr(65, 8));
  EXPECT_EQ("70", Attrs(f, 66, 17, 1));
  EXPECT_EQ(" Exit   ", RowText(f, 20).substr(65, 8));
  EXPECT_EQ("Index        ", Title(f));
  EXPECT_EQ("9F", Attrs(f, 4, 4, 1));
  EXPECT_EQ("<Tab> - Goto next link <Right> to the menu", RowText(f, 4).substr(18, 42));
  // The scroll column.
  EXPECT_EQ("\xCB\xCC", RowText(f, 6).substr(61, 2));
  EXPECT_EQ("F00F", Attrs(f, 62, 6, 2));
  EXPECT_EQ("\xC4\xC2", RowText(f, 12).substr(61, 2));
  EXPECT_EQ("\xCD\xE3", RowText(f, 22).substr(61, 2));
  // The text with the first link selected.
  EXPECT_EQ("Links: Alpha Beta Gamma", RowText(f, 7).substr(3, 23));
  EXPECT_EQ("2F", Attrs(f, 4, 7, 1));
  EXPECT_EQ("F0F0F0F0F0", Attrs(f, 11, 7, 5));
  EXPECT_EQ("2F", Attrs(f, 16, 7, 1));
  EXPECT_EQ("202020202F", Attrs(f, 17, 7, 5));  // Beta in the link colour, then normal again
  EXPECT_TRUE(s_.CursorVisible());              // back on when the help ends
}

TEST_F(HelpViewerTest, TabAndShiftTabStepThroughTheLinks) {
  Build();
  // Tab, Tab, Tab (back to 1), Shift+Tab (to the last).
  Run("\t\t\t\x1b[Z");
  auto selected = [&](int frame) {
    const auto& f = frames_.at(static_cast<std::size_t>(frame));
    std::string which;
    if (Attrs(f, 11, 7, 1) == "F0") which += "Alpha";
    if (Attrs(f, 17, 7, 1) == "F0") which += "Beta";
    if (Attrs(f, 22, 7, 1) == "F0") which += "Gamma";
    return which;
  };
  EXPECT_EQ("Alpha", selected(0));
  EXPECT_EQ("Beta", selected(1));
  EXPECT_EQ("Gamma", selected(2));
  EXPECT_EQ("Alpha", selected(3));
  EXPECT_EQ("Gamma", selected(4));
}

TEST_F(HelpViewerTest, EnterFollowsTheSelectedLink) {
  Build();
  Run("\t\r");  // Beta
  EXPECT_EQ("Beta         ", Title(frames_.back()));
  EXPECT_EQ("One Index link.", RowText(frames_.back(), 7).substr(3, 15));
}

// Backspace (or Alt+F1) goes back to the topic shown before, as far back
// as the first; there it does nothing.
TEST_F(HelpViewerTest, BackspaceAndAltF1GoBack) {
  Build();
  // Beta, its Index link, back to Beta, back to the Index, once more.
  Run("\t\r\r\x7f\x1b[1;3P\x7f");
  std::vector<std::string> titles;
  for (const auto& f : frames_) titles.push_back(Title(f));
  EXPECT_EQ(titles, (std::vector<std::string>{"Index        ", "Index        ", "Beta         ", "Index        ",
                                              "Beta         ", "Index        ", "Index        "}));
}

TEST_F(HelpViewerTest, PageWithoutLinks) {
  Build();
  stamp_ = true;
  // On Alpha: Tab redraws, Shift+Tab and Enter do nothing.
  Run("\t\x1b[Z\r", 2);
  EXPECT_EQ('X', frames_.at(0).Char(30, 7));
  EXPECT_EQ(' ', frames_.at(1).Char(30, 7));  // redrawn
  EXPECT_EQ(1, viewer_.sel_link());
  EXPECT_EQ(4u, frames_.size());  // still on the page for the closing Esc
  EXPECT_EQ("Alpha        ", Title(frames_.back()));
  for (int y = 7; y <= 21; ++y) {
    const std::string attrs = Attrs(frames_.back(), 4, y, 58);
    for (std::size_t i = 0; i < attrs.size(); i += 2) {
      ASSERT_NE("20", attrs.substr(i, 2)) << y;
      ASSERT_NE("F0", attrs.substr(i, 2)) << y;
    }
  }
}

TEST_F(HelpViewerTest, TabOnAPageWithOneLinkDoesNotRedraw) {
  Build();
  stamp_ = true;
  Run("\t", 3);
  EXPECT_EQ('X', frames_.at(1).Char(30, 7));
  EXPECT_EQ(1, viewer_.sel_link());
}

TEST_F(HelpViewerTest, DrawsCodesAndPadsInTheLastAttribute) {
  Build();
  Run("", 4);
  const auto& f = frames_.at(0);
  EXPECT_EQ("abcdef^gh ", RowText(f, 7).substr(3, 10));
  EXPECT_EQ("2F2F4E4E2F2F2F2F2F2F", Attrs(f, 4, 7, 10));
  EXPECT_EQ("abc", RowText(f, 8).substr(3, 3));
  EXPECT_EQ("21", Attrs(f, 4, 8, 1));
  EXPECT_EQ("21", Attrs(f, 61, 8, 1));  // the padding, to the pane's end
  // A 60-character line is clipped at the pane: the scroll column stays.
  EXPECT_EQ(std::string(58, 'w') + "\xC4\xC2", RowText(f, 9).substr(3, 60));
  EXPECT_EQ("7070", Attrs(f, 62, 9, 2));
}

TEST_F(HelpViewerTest, AnUnknownLinkShowsNotAvailable) {
  Build();
  Run("\r", 4);  // "Nowhere" has no target
  EXPECT_EQ(2u, frames_.size());
  EXPECT_EQ("Not available", Title(frames_.back()).substr(0, 13));
  EXPECT_NE(std::string::npos, RowText(frames_.back(), 8).find("leads to no topic"));
}

TEST_F(HelpViewerTest, ButtonMenu) {
  const struct {
    const char* name;
    std::string keys;
    std::uint8_t topic;
    const char* title;   // the last page shown
    std::size_t frames;  // keys read, the closing Esc included
  } kCases[] = {
      {"Index always shows topic 1", "\x1b[C\r", 3, "Index        ", 3},
      // The selected link is Beta (topic 3) while SelLink is 2: Goto opens
      // what Enter opens.
      {"Goto opens the selected link", "\t\x1b[C\x1b[B\r", 1, "Beta         ", 5},
      {"Goto on a page without links stays", "\x1b[C\x1b[B\r", 2, "Alpha        ", 4},
      {"Up from Index wraps to Exit", "\x1b[C\x1b[A\r", 1, "Index        ", 3},
      {"Down past Exit wraps to Index", "\x1b[C\x1b[B\x1b[B\x1b[B\r", 2, "Index        ", 6},
      {"Esc in the menu leaves", "\x1b[C\x1b", 2, "Alpha        ", 2},
      // Right goes back to the text with the link still selected.
      {"Right returns to the text", "\t\x1b[C\x1b[C\r", 1, "Beta         ", 5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    frames_.clear();
    if (!file_.is_open()) Build();
    kb_.PushInput(c.keys);
    kb_.PushInput("\x1b");
    viewer_.RunHelp(c.topic);
    EXPECT_EQ(c.title, Title(s_.buffer()));
    EXPECT_EQ(c.frames, frames_.size());
    // Leftover keys of a case that left early are dropped.
    while (kb_.pending_keys()) kb_.ReadKey();
  }
}

TEST_F(HelpViewerTest, MenuSelectionColours) {
  Build();
  Run("\x1b[C\x1b[B\x1b[C");
  const auto& in_menu = frames_.at(2);  // Goto selected
  EXPECT_EQ("9F", Attrs(in_menu, 66, 17, 1));
  EXPECT_EQ("70", Attrs(in_menu, 66, 14, 1));
  const auto& back = frames_.at(3);  // Right: back, Goto drawn as chosen
  EXPECT_EQ("F0", Attrs(back, 66, 17, 1));
  EXPECT_EQ("70", Attrs(back, 66, 14, 1));
}

TEST_F(HelpViewerTest, ClearsTheTitleFieldBeforeAShorterTitle) {
  Build({"T.HLP", "A long title ok", "^*B^~", "_stop", "B", "x", "_stop", "END_HELPFILE"});
  Run("\r");
  const auto& f = frames_.back();
  EXPECT_EQ("B            \xDF ", RowText(f, 4).substr(3, 15));  // column 18 held "o"
  EXPECT_EQ(" " + std::string(13, '\xDC') + "  ", RowText(f, 5).substr(3, 16));
  EXPECT_EQ("2F2F", Attrs(f, 18, 5, 2));
}

TEST_F(HelpViewerTest, ShowsANoticeForTopicsItCannotRead) {
  HelpPage index;
  index.title = "Index        ";
  index.lines[0] = "^*x^~ ^*y^~ ^*z^~";
  index.link_count = 3;
  index.targets = {2, 3, 9};  // 9 is beyond the file
  HelpPage damaged;
  damaged.title = "Bad";
  std::vector<HelpPage> pages = {index, damaged, damaged};
  Write(pages);
  // Make page 2 claim 200 links and page 3 a line of 99 characters.
  file_.CloseHelp();
  {
    std::fstream f(path_, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(950);
    f.put(static_cast<char>(200));
    f.seekp(2 * 950 + 1);
    f.put(static_cast<char>(99));
  }
  file_.OpenHelp(path_, false);
  Run("\r\x1b[C\r\t\r\x1b[C\r\t\t\r");
  // Index, then topic 2's notice, Index, topic 3's notice, Index where
  // Enter on the third link (target 99) shows the notice too.
  std::vector<std::string> titles;
  for (const auto& f : frames_)
    if (titles.empty() || titles.back() != Title(f)) titles.push_back(Title(f));
  EXPECT_EQ((std::vector<std::string>{"Index", "Not available", "Index", "Not available", "Index", "Not available"}),
            [&] {
              std::vector<std::string> trimmed;
              for (auto t : titles) trimmed.push_back(t.substr(0, t.find_last_not_of(' ') + 1));
              return trimmed;
            }());
  EXPECT_EQ("This topic cannot be shown:", RowText(frames_.at(1), 7).substr(3, 27));
  EXPECT_NE(std::string::npos, RowText(frames_.at(1), 8).find("200 links"));
}

TEST_F(HelpViewerTest, AnEmptyFileShowsANotice) {
  Write({});
  Run("\r\t\x1b[Z");
  EXPECT_EQ("Not available", Title(frames_.at(0)));
  EXPECT_NE(std::string::npos, RowText(frames_.at(0), 8).find("no topic 1"));
}

}  // namespace
}  // namespace help
