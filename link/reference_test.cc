// The kit's link against Debian's reference PC-side library: what the
// library sends arrives whole in the kit, what the kit sends arrives whole
// in the library, and the simulated calculator speaks as the library
// expects a calculator to.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "link/reference_peer.h"
#include "link/send.h"
#include "link/stream_link.h"
#include "link/tifile.h"
#include "link/virtual_cable.h"
#include "tests/test_support.h"

namespace calclink {
namespace {

// Ends a wait that a broken peer would make endless.
CancelCheck Deadline(int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  return [end] { return std::chrono::steady_clock::now() > end; };
}

const CalcVariable kHello = TextVariable("hello", {"program 'hello';", "begin", "end."});

std::vector<reference::Entry> EntriesOf(const std::vector<CalcVariable>& vars) {
  std::vector<reference::Entry> entries;
  for (const CalcVariable& v : vars) entries.push_back({"main", v.name, v.type, v.bytes});
  return entries;
}

const std::vector<CalcVariable> kThree = {kHello,
                                          {"prog", 0x12, {0x00, 0x04, 0x4E, 0x75, 0x00, 0xDC}},
                                          TextVariable("notes", std::vector<std::string>(40, "a line of notes"))};

TEST(Reference, TheLibraryIsTheOneTheTestsWereWrittenFor) {
  EXPECT_EQ(0u, reference::CablesVersion().rfind("1.3", 0)) << reference::CablesVersion();
}

// The library sends each variable of a send in an exchange of its own
// (header, data, end of transmission); the kit takes them one after the
// other.
TEST(Reference, WhatTheLibrarySendsArrivesWholeInTheKit) {
  {
    reference::Peer peer(true);
    auto library = std::async(std::launch::async, [&] { return peer.LibrarySends(EntriesOf(kThree)); });
    StreamLink link(peer.kit_end());
    vexel_test::ScratchFolder folder;
    const std::string group = (folder.path() / "VEXELIDE.TMP").string();
    std::vector<ReceiveResult> got;
    for (std::size_t i = 0; i < kThree.size(); ++i) {
      LogOutput out;
      got.push_back(i == 0 ? ReceiveGroup(link, group, out, Deadline(20))
                           : ReceiveVariables(link, out, Deadline(20), {}));
      ASSERT_TRUE(got.back().ok) << got.back().message << "\n" << out.log;
    }
    EXPECT_EQ(0, library.get());
    // The first exchange's group file holds the text for the editor.
    GroupText text = GroupTextLines(group, 100, 80);
    ASSERT_TRUE(text.ok) << text.error;
    EXPECT_EQ((std::vector<std::string>{"program 'hello';", "begin", "end."}), text.lines);
    for (std::size_t i = 0; i < kThree.size(); ++i) {
      ASSERT_EQ(1u, got[i].variables.size());
      EXPECT_EQ("main\\" + kThree[i].name, got[i].variables[0].name);
      EXPECT_EQ(kThree[i].type, got[i].variables[0].type);
      EXPECT_EQ(kThree[i].bytes, got[i].variables[0].bytes);
    }
    // The record in the group file holds the size least significant byte
    // first: 36 for the text.
    EXPECT_EQ((std::vector<uint8_t>{0x24, 0, 0, 0, 0x0B, 10}),
              std::vector<uint8_t>(got[0].group.begin() + 52, got[0].group.begin() + 58));
  }
}

// The kit answers a damaged packet with 5Ah; the library does not send it
// again but gives up, and the kit keeps nothing of it.
TEST(Reference, ADamagedPacketIsNotTaken) {
  reference::Peer peer(true);
  peer.DamageNextData();
  auto library = std::async(std::launch::async, [&] { return peer.LibrarySends(EntriesOf({kHello})); });
  StreamLink link(peer.kit_end());
  LogOutput out;
  bool saved = false;
  ReceiveResult r = ReceiveVariables(link, out, Deadline(20), [&](const ReceiveResult&, std::string*) {
    saved = true;
    return true;
  });
  EXPECT_NE(0, library.get());
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(r.variables.empty());
}

TEST(Reference, WhatTheKitSendsArrivesWholeInTheLibrary) {
  for (bool short_acks : {false, true}) {
    SCOPED_TRACE(short_acks ? "acknowledges without their length" : "whole acknowledges");
    reference::Peer peer(true);
    if (short_acks) peer.ShortenAcknowledges();
    std::vector<reference::Entry> got;
    auto library = std::async(std::launch::async, [&] { return peer.LibraryReceives(&got); });
    StreamLink link(peer.kit_end());
    LogOutput out;
    SendResult r = SendExchange(link, kThree, out, Deadline(20), false);
    EXPECT_EQ(0, library.get());
    ASSERT_TRUE(r.ok) << r.message << "\n" << out.log;
    ASSERT_EQ(3u, got.size());
    for (std::size_t i = 0; i < kThree.size(); ++i) {
      EXPECT_EQ(kThree[i].name, got[i].name);
      EXPECT_EQ(kThree[i].type, got[i].type);
      EXPECT_EQ(kThree[i].bytes, got[i].data);
    }
  }
}

TEST(Reference, TheSimulatedCalculatorSpeaksAsTheLibraryExpects) {
  reference::Peer peer(false);
  std::vector<reference::Entry> got;
  auto library = std::async(std::launch::async, [&] { return peer.LibraryReceives(&got); });
  std::vector<uint8_t> answers;
  for (const CalcOp& op : SendScript(kThree)) {
    if (op.kind == CalcOp::kSend) {
      ASSERT_EQ(bytecable::Io::kOk, peer.kit_end().Send(op.bytes.data(), op.bytes.size(), 2000));
      continue;
    }
    for (std::size_t i = 0; i < op.count; ++i) {
      uint8_t b = 0;
      ASSERT_EQ(bytecable::Io::kOk, peer.kit_end().Receive(&b, 2000));
      answers.push_back(b);
    }
  }
  EXPECT_EQ(0, library.get());
  EXPECT_EQ(ExpectedPcBytes(3), answers);
  ASSERT_EQ(3u, got.size());
  for (std::size_t i = 0; i < kThree.size(); ++i) EXPECT_EQ(kThree[i].bytes, got[i].data);
}

TEST(Reference, ACancelledSendLeavesNothingInTheLibrary) {
  reference::Peer peer(true);
  reference::Entry got;
  auto library = std::async(std::launch::async, [&] { return peer.LibraryReceivesOnePacketByPacket(&got); });
  StreamLink link(peer.kit_end());
  LogOutput out;
  const std::vector<CalcVariable> big = {{"big", 0x12, std::vector<uint8_t>(2000, 0x4E)}};
  int looks = 0;
  SendResult r = SendExchange(
      link, big, out, [&] { return ++looks == 2; }, false);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ("Cancelled", r.message);
  EXPECT_NE(0, library.get());
  EXPECT_TRUE(got.data.empty());
}

// Every file the kit writes is one the library reads, with the checksum
// the library computes equal to the one stored (the library only warns
// about a wrong one); and the kit reads what the library writes.
TEST(Reference, CalculatorFilesAreTheStandardOnes) {
  const std::vector<CalcVariable> kFiles[] = {
      {{"main\\hello", kTextType, kHello.bytes}},
      {{"main\\prog", kProgramType, {0x00, 0x04, 0x4E, 0x75, 0x00, 0xDC}}},
      {{"main\\hello", kTextType, kHello.bytes},
       {"main\\prog", kProgramType, {0x00, 0x02, 0x4E, 0x75}},
       {"games\\notes", kTextType, TextVariableBytes({"a", "b"})}},
  };
  vexel_test::ScratchFolder folder;
  for (const auto& vars : kFiles) {
    const std::string path =
        (folder.path() / ("f" + (vars.size() > 1 ? std::string(".92g") : TiFileExtension(vars[0].type)))).string();
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(TiFileBytes(vars, &bytes, &error)) << error;
    vexel_test::WriteText(path, std::string(bytes.begin(), bytes.end()));
    reference::FileRead read = reference::ReadFile(path);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.checksum, read.stored_checksum);
    ASSERT_EQ(vars.size(), read.entries.size());
    for (std::size_t i = 0; i < vars.size(); ++i) {
      EXPECT_EQ(vars[i].name, read.entries[i].folder + "\\" + read.entries[i].name);
      EXPECT_EQ(vars[i].type, read.entries[i].type);
      EXPECT_EQ(vars[i].bytes, read.entries[i].data);
    }

    const std::string theirs = (folder.path() / ("lib" + path.substr(path.size() - 4))).string();
    std::vector<reference::Entry> entries;
    for (const CalcVariable& v : vars) {
      reference::Entry e;
      SplitName(v.name, &e.folder, &e.name);
      e.type = v.type;
      e.data = v.bytes;
      entries.push_back(e);
    }
    ASSERT_TRUE(reference::WriteFile(theirs, entries));
    TiFile back = ReadTiFile(theirs);
    ASSERT_TRUE(back.ok) << back.error;
    ASSERT_EQ(vars.size(), back.vars.size());
    for (std::size_t i = 0; i < vars.size(); ++i) {
      EXPECT_EQ(vars[i].name, back.vars[i].name);
      EXPECT_EQ(vars[i].bytes, back.vars[i].bytes);
    }
  }
}

}  // namespace
}  // namespace calclink
