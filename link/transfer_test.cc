#include "link/transfer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "link/virtual_cable.h"
#include "tests/test_support.h"

namespace calclink {
namespace {

namespace fs = std::filesystem;

// The receive window as rows of text: a carriage return goes back to the
// start of the row, so later text overwrites earlier text as on screen.
class ScreenOutput : public ReceiveOutput {
 public:
  void Write(std::string_view text) override {
    for (char c : text) {
      std::string& row = rows[row_];
      if (column_ < row.size())
        row[column_] = c;
      else
        row += c;
      ++column_;
    }
    log += text;
  }
  void WriteLn(std::string_view text) override {
    Write(text);
    rows.emplace_back();
    ++row_;
    column_ = 0;
    log += '\n';
  }
  void CarriageReturn() override {
    column_ = 0;
    log += '\r';
  }
  std::vector<std::string> rows{std::string()};
  std::string log;

 private:
  std::size_t row_ = 0;
  std::size_t column_ = 0;
};

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  const std::string bytes = vexel_test::ReadText(path);
  return {bytes.begin(), bytes.end()};
}

class TransferTest : public ::testing::Test {
 protected:
  ReceiveResult Receive(VirtualCable& cable, const CancelCheck& cancel = {}) {
    Link link(cable, cable.ms_counter());
    return ReceiveGroup(link, file_, out_, cancel);
  }

  vexel_test::ScratchFolder folder_;
  const fs::path dir_ = folder_.path();
  std::string file_ = (dir_ / "VEXELIDE.TMP").string();
  ScreenOutput out_;
};

TEST_F(TransferTest, ReceivesOneVariable) {
  // A text "hi" / "x" as the calculator holds it: size word 10, cursor,
  // line type, the lines, 0, type tag.
  CalcVariable v{"main\\hello", kTextType, {0x00, 0x0A, 0x00, 0x01, ' ', 'h', 'i', 13, ' ', 'x', 0x00, 0xE0}};
  VirtualCable cable(SendScript({v}));
  ReceiveResult r = Receive(cable);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(1, r.count);
  EXPECT_EQ(ExpectedPcBytes(1), cable.received());
  EXPECT_EQ(lpt::kReleaseBoth, cable.pc_lines());
  EXPECT_EQ((std::vector<std::string>{"Receive \"main\\hello\"", "1 elements received", ""}), out_.rows);
  // 16 data bytes: byte i shows 100 * i / 15, rounded.
  EXPECT_EQ(
      "Waiting\rReceive \"main\\hello\"\n"
      "\r  0%\r  7%\r 13%\r 20%\r 27%\r 33%\r 40%\r 47%\r 53%\r 60%\r 67%\r 73%\r 80%\r 87%"
      "\r 93%\r100%\r1 elements received\n",
      out_.log);

  std::vector<uint8_t> expected;
  auto add = [&expected](std::string_view s) { expected.insert(expected.end(), s.begin(), s.end()); };
  add("**TI92**");
  add("Group file (no standard!), ZOV Linker   ");
  expected.insert(expected.end(), {0x01, 0x00, 0xA5, 0x5A});
  // Record: size 12, type, name length 10, name and zeros to 18 bytes, the
  // header checksum 0436h with its first wire byte (36h) in the high half.
  expected.insert(expected.end(), {0x0C, 0x00, 0x00, 0x00, 0x0B, 0x0A});
  add("main\\hello");
  expected.insert(expected.end(), 8, 0x00);
  expected.insert(expected.end(), {0x04, 0x36});
  // The data packet (4 zero bytes and the 12 variable bytes) without its
  // last byte.
  expected.insert(expected.end(), {0, 0, 0, 0, 0x00, 0x0A, 0x00, 0x01, ' ', 'h', 'i', 13, ' ', 'x', 0x00});
  EXPECT_EQ(expected, ReadBytes(file_));
}

TEST_F(TransferTest, ReceivesSeveralVariablesAndReadsTheFirstText) {
  CalcVariable program{"prog", 0x12, {0x00, 0x02, 0xAB, 0xE5}};
  CalcVariable first = TextVariable("t1", {"program p;", "begin"});
  CalcVariable second = TextVariable("t2", {"x"});
  VirtualCable cable(SendScript({program, first, second}));
  ReceiveResult r = Receive(cable);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(3, r.count);
  EXPECT_EQ(ExpectedPcBytes(3), cable.received());
  EXPECT_EQ(
      (std::vector<std::string>{"Receive \"prog\"", "Receive \"t1\"", "Receive \"t2\"", "3 elements received", ""}),
      out_.rows);
  std::vector<uint8_t> file = ReadBytes(file_);
  // Header, then per variable its record and its data packet less one
  // byte: 4 + 4 - 1, and for the texts 4 + their bytes - 1.
  ASSERT_EQ(52 + 26 + 7 + 26 + (4 + first.bytes.size() - 1) + 26 + (4 + second.bytes.size() - 1), file.size());
  EXPECT_EQ(3, file[48]);
  EXPECT_EQ(0, file[49]);
  EXPECT_EQ(0x12, file[52 + 4]);
  EXPECT_EQ(kTextType, file[52 + 26 + 7 + 4]);

  GroupText text = GroupTextLines(file_, 4001, 80);
  ASSERT_TRUE(text.ok) << text.error;
  // No line keeps its kind byte (a blank for plain text).
  EXPECT_EQ((std::vector<std::string>{"program p;", "begin"}), text.lines);
}

// Every step waits for the calculator's answer, however slowly it comes
// within the time limit: the same file as from a calculator that answers at
// once, and the PC's packets as the exchange asks for them.
TEST_F(TransferTest, ASlowCalculatorIsWaitedFor) {
  const std::vector<CalcVariable> kVars = {TextVariable("first", {"program 'p';", "begin", "end."}),
                                           {"prog", 0x12, {0x00, 0x02, 0xAB, 0xE5}}};
  VirtualCable fast(SendScript(kVars));
  ASSERT_TRUE(Receive(fast).ok);
  const std::vector<uint8_t> kFile = ReadBytes(file_);

  std::vector<std::pair<std::string, CableFaults>> calculators;
  for (int delay : {1, 2, 3, 5, 10, 30, 100, 400}) {
    CableFaults f;
    f.answer_delay = delay;
    calculators.emplace_back("answer delay " + std::to_string(delay), f);
  }
  // Mostly quick, now and then slow, in an irregular pattern.
  for (int slow : {5, 40, 300}) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      CableFaults f;
      f.answer_delay = 1;
      f.slow_delay = slow;
      f.slow_one_in = 7;
      f.slow_seed = seed;
      calculators.emplace_back("slow " + std::to_string(slow) + " now and then, pattern " + std::to_string(seed), f);
    }
  }
  for (const auto& [name, faults] : calculators) {
    SCOPED_TRACE(name);
    fs::remove(file_);
    out_ = ScreenOutput();
    VirtualCable cable(SendScript(kVars), faults);
    ReceiveResult r = Receive(cable);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(2, r.count);
    EXPECT_EQ(ExpectedPcBytes(2), cable.received());
    EXPECT_TRUE(cable.finished());
    EXPECT_EQ(kFile, ReadBytes(file_));
  }
}

TEST_F(TransferTest, WaitingLastsUntilTheCalculatorSends) {
  CableFaults late;
  late.start_after_reads = 20 * kTimeoutTicks;
  VirtualCable cable(SendScript({TextVariable("a", {"x"})}), late);
  int checks = 0;
  ReceiveResult r = Receive(cable, [&] { return ++checks > 1000000; });
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_GT(checks, 20);
}

TEST_F(TransferTest, EscEndsTheWait) {
  VirtualCable cable;  // nobody sends
  int checks = 0;
  ReceiveResult r = Receive(cable, [&] { return ++checks == 3; });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ("Cancelled", r.message);
  EXPECT_EQ((std::vector<std::string>{"Waiting", "Cancelled", ""}), out_.rows);
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_EQ(lpt::kReleaseBoth, cable.pc_lines());
}

TEST_F(TransferTest, EscStopsALongVariableOnTheWay) {
  const CalcVariable big{"big", 0x12, std::vector<uint8_t>(2000, 0x41)};
  VirtualCable cable(SendScript({big}));
  // The calculator sends at once: the looks come during the data.
  int checks = 0;
  ReceiveResult r = Receive(cable, [&] { return ++checks == 3; });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ("Cancelled", r.message);
  EXPECT_FALSE(cable.finished());
  EXPECT_FALSE(fs::exists(file_));
}

// Bits the calculator moves for `ops` of a script.
long BitsOf(const std::vector<CalcOp>& script, std::size_t ops) {
  long bits = 0;
  for (std::size_t i = 0; i < ops; ++i)
    bits += 8 * static_cast<long>(script[i].kind == CalcOp::kSend ? script[i].bytes.size() : script[i].count);
  return bits;
}

// Every fault ends the reception with a message, leaves the earlier group
// file as it was and the PC's wires released.
TEST_F(TransferTest, FaultsFailTheTransferAndKeepTheOldFile) {
  const std::vector<CalcOp> kGood = SendScript({TextVariable("main\\hello", {"begin", "end."})});
  const std::string kStopped = "Time-out: the calculator stopped sending";
  const std::string kDeaf = "Time-out: the calculator does not answer";
  struct Case {
    const char* name;
    std::vector<CalcOp> script;
    CableFaults faults;
    std::string message;  // empty: any message
  };
  std::vector<Case> cases;
  // A packet whose checksum stays wrong however often the PC asks again.
  auto always_wrong = [&kGood](std::size_t op, std::size_t at, uint8_t flip) {
    std::vector<CalcOp> script = kGood;
    script[op].bytes[at] ^= flip;
    std::vector<uint8_t> again(script[op].bytes.begin() + (op == 2 ? 4 : 0), script[op].bytes.end());
    for (int i = 0; i < 2; ++i) {
      script.insert(script.begin() + static_cast<long>(op) + 1 + 2 * i,
                    {{CalcOp::kReceive, {}, 4}, {CalcOp::kSend, again}});
    }
    return script;
  };
  cases.push_back({"wrong header checksum",
                   always_wrong(0, kGood[0].bytes.size() - 1, 0x01),
                   {},
                   "Checksum error in the variable header (sent 3 times)"});
  cases.push_back({"wrong data checksum",
                   always_wrong(2, kGood[2].bytes.size() - 1, 0x80),
                   {},
                   "Checksum error in the data (sent 3 times)"});
  cases.push_back(
      {"a damaged data byte", always_wrong(2, 4 + 4 + 9, 0x20), {}, "Checksum error in the data (sent 3 times)"});
  {
    Case c{"stops in the middle of a byte", kGood, {}, kStopped};
    c.faults.stop_after_bits = 3;
    cases.push_back(c);
  }
  {
    Case c{"stops in the middle of a packet", kGood, {}, kStopped};
    c.faults.stop_after_bits = 8 * 10;
    cases.push_back(c);
  }
  {
    Case c{"stops in the middle of the data", kGood, {}, kStopped};
    c.faults.stop_after_bits = BitsOf(kGood, 2) + 8 * 12 + 5;
    cases.push_back(c);
  }
  {
    Case c{"does not take the PC's acknowledge", kGood, {}, kDeaf};
    c.faults.stop_after_bits = BitsOf(kGood, 1);
    cases.push_back(c);
  }
  {
    Case c{"stops in the middle of the transfer", kGood, {}, kStopped};
    c.script.resize(4);  // no end of transmission after the first variable
    cases.push_back(c);
  }
  {
    Case c{"does not take the last acknowledge", kGood, {}, kDeaf};
    c.script.pop_back();
    cases.push_back(c);
  }
  {
    Case c{"a released wire stuck low", kGood, {}, ""};
    c.faults.stuck_after_bits = 40;
    c.faults.stuck_wire = lpt::kWireB;
    cases.push_back(c);
  }
  {
    Case c{"noise while waiting", kGood, {}, ""};
    c.faults.start_after_reads = 100;
    c.faults.noise_at_read = 50;
    cases.push_back(c);
  }
  // Every packet must be the calculator's and the one its place in the
  // exchange asks for. Script 0 is the variable header, script 2 the
  // acknowledge (bytes 0 to 3) and the data packet (from byte 4), script 4
  // the end of transmission.
  const struct {
    const char* name;
    std::size_t op, at;
    uint8_t value;
    std::string message;
  } kDamaged[] = {
      {"a data packet with command 92h", 2, 5, 0x92,
       "Damaged transfer: a data packet (15h) was expected, the calculator sent the end of transmission (92h)"},
      {"a data packet with command 56h", 2, 5, 0x56,
       "Damaged transfer: a data packet (15h) was expected, the calculator sent an acknowledge (56h)"},
      {"a variable header with command 2Dh", 0, 1, 0x2D,
       "Damaged transfer: a variable header (06h) or the end of transmission (92h) was expected, the "
       "calculator sent command 2Dh"},
      {"a refusal (36h) for an acknowledge", 2, 1, 0x36,
       "Damaged transfer: an acknowledge (56h) was expected, the calculator sent a refusal (36h)"},
      {"a checksum error (5Ah) for an acknowledge", 2, 1, 0x5A,
       "Damaged transfer: an acknowledge (56h) was expected, the calculator sent a checksum error (5Ah)"},
      {"an acknowledge with a length", 2, 2, 0x01, "Damaged transfer: an acknowledge (56h) with a length of 1"},
      {"a data packet for the end of transmission", 4, 1, 0x15,
       "Damaged transfer: a variable header (06h) or the end of transmission (92h) was expected, the "
       "calculator sent a data packet (15h)"},
      {"machine id 00h in the variable header", 0, 0, 0x00,
       "Damaged transfer: machine id 00h is not the calculator's (89h)"},
      {"machine id 09h (the PC's) in the data packet", 2, 4, 0x09,
       "Damaged transfer: machine id 09h is not the calculator's (89h)"},
      {"machine id 00h in the end of transmission", 4, 0, 0x00,
       "Damaged transfer: machine id 00h is not the calculator's (89h)"},
  };
  for (const auto& d : kDamaged) {
    Case c{d.name, kGood, {}, d.message};
    c.script[d.op].bytes[d.at] = d.value;
    cases.push_back(c);
  }
  // A text must end with a 0 byte before the byte that the group file
  // drops; the editor could not read one without it.
  const CalcVariable kNoEnd{"open", kTextType, {0x00, 0x06, 0x00, 0x01, ' ', 'h', 'i', 0xE0}};
  const CalcVariable kEndDropped{"last", kTextType, {0x00, 0x06, 0x00, 0x01, ' ', 'h', 'i', 0x00}};
  const CalcVariable kTooShort{"short", kTextType, {0x00, 0x01, 0x00}};
  cases.push_back(
      {"a text without its end byte", SendScript({kNoEnd}), {}, "Damaged transfer: the text \"open\" has no end byte"});
  cases.push_back({"a text whose end byte is its last",
                   SendScript({kEndDropped}),
                   {},
                   "Damaged transfer: the text \"last\" has no end byte"});
  cases.push_back({"a text too short for its end byte",
                   SendScript({kTooShort}),
                   {},
                   "Damaged transfer: the text \"short\" has no end byte"});
  cases.push_back({"a second text without its end byte",
                   SendScript({TextVariable("good", {"x"}), kNoEnd}),
                   {},
                   "Damaged transfer: the text \"open\" has no end byte"});
  cases.push_back({"a transfer of no variables", SendScript({}), {}, "The calculator sent no variables"});

  const std::string kOld = "the previous group file";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vexel_test::WriteText(file_, kOld);
    out_ = ScreenOutput();
    VirtualCable cable(c.script, c.faults);
    ReceiveResult r = Receive(cable);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.empty());
    if (!c.message.empty()) {
      EXPECT_EQ(c.message, r.message);
    }
    EXPECT_EQ(r.message, out_.rows[out_.rows.size() - 2]);
    EXPECT_EQ(lpt::kReleaseBoth, cable.pc_lines());
    std::vector<uint8_t> kept = ReadBytes(file_);
    EXPECT_EQ(kOld, std::string(kept.begin(), kept.end()));
    // No temporary file is left beside it.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
}

// A glitch on a wire may pass unnoticed by the handshake or break the
// transfer, but it must never yield a "successful" transfer of wrong data.
TEST_F(TransferTest, NoiseNeverGivesAWrongFile) {
  const std::vector<CalcOp> kScript = SendScript({TextVariable("n", {"begin", "end."})});
  VirtualCable clean(kScript);
  ASSERT_TRUE(Receive(clean).ok);
  const std::vector<uint8_t> kGoodFile = ReadBytes(file_);
  int failures = 0;
  for (uint8_t wire : {lpt::kWireA, lpt::kWireB}) {
    for (long at = 1; at < clean.reads(); at += 5) {
      SCOPED_TRACE(at);
      fs::remove(file_);
      CableFaults noise;
      noise.noise_at_read = at;
      noise.noise_wire = wire;
      noise.noise_reads = 2;
      VirtualCable cable(kScript, noise);
      ReceiveResult r = Receive(cable);
      if (r.ok) {
        EXPECT_EQ(kGoodFile, ReadBytes(file_));
      } else {
        ++failures;
        EXPECT_FALSE(r.message.empty());
        EXPECT_FALSE(fs::exists(file_));
      }
    }
  }
  // The sweep must reach phases where noise does harm.
  EXPECT_GT(failures, 0);
}

TEST_F(TransferTest, RefusesSizesThatDoNotFit) {
  CalcVariable small{"abc", kTextType, std::vector<uint8_t>(12, 0)};
  struct Case {
    const char* name;
    std::vector<CalcOp> script;
    std::string message;
  };
  std::vector<Case> cases;
  {
    Case c{"header length one more than its name", SendScript({small}),
           "Variable header length 10 does not match its name"};
    // The length says 10; the header's data is 6 bytes and the name "abc".
    c.script[0].bytes[2] = 10;
    cases.push_back(c);
  }
  {
    CalcVariable v{std::string(18, 'n'), kTextType, {0, 0}};
    cases.push_back({"name of 18 characters", SendScript({v}), "Variable name longer than 17 characters"});
  }
  {
    // 70000 is 70 11 01 00 on the wire, least significant byte first.
    CalcVariable v{"big", kTextType, std::vector<uint8_t>(70000, 0)};
    cases.push_back(
        {"variable larger than the buffer", SendScript({v}), "Variable too large: 70000 bytes (at most 49996)"});
  }
  {
    CalcVariable v{"big", kTextType, std::vector<uint8_t>(49997, 0)};
    cases.push_back(
        {"one byte more than the buffer holds", SendScript({v}), "Variable too large: 49997 bytes (at most 49996)"});
  }
  {
    Case c{"data packet longer than the size", SendScript({small}), "Data length 17 does not match the size 12"};
    CalcVariable longer = small;
    longer.bytes.push_back(0);
    c.script[2] = SendScript({longer})[2];
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_ = ScreenOutput();
    VirtualCable cable(c.script);
    ReceiveResult r = Receive(cable);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(c.message, r.message);
    EXPECT_EQ(lpt::kReleaseBoth, cable.pc_lines());
    EXPECT_FALSE(fs::exists(file_));
  }
}

// A packet that came with a wrong checksum is answered with 5Ah and taken
// when it comes again; an acknowledge without its length bytes, as some
// calculators send it, is taken as it is. Either way the file is the one a
// clean transfer gives.
TEST_F(TransferTest, RecoversFromAWrongChecksumAndTakesTheShortAcknowledge) {
  const std::vector<CalcOp> kGood = SendScript({TextVariable("main\\hello", {"begin", "end."})});
  VirtualCable clean(kGood);
  ASSERT_TRUE(Receive(clean).ok);
  const std::vector<uint8_t> kFile = ReadBytes(file_);
  const std::vector<uint8_t> kAsk = {0x09, 0x5A, 0, 0};
  auto with_pc = [](std::vector<uint8_t> bytes, std::size_t at, const std::vector<uint8_t>& more) {
    bytes.insert(bytes.begin() + static_cast<long>(at), more.begin(), more.end());
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<CalcOp> script;
    std::vector<uint8_t> pc_bytes;
  };
  std::vector<Case> cases;
  {
    Case c{"header checksum wrong once", kGood, with_pc(ExpectedPcBytes(1), 0, kAsk)};
    c.script[0].bytes.back() ^= 0x01;
    c.script.insert(c.script.begin() + 1, {{CalcOp::kReceive, {}, 4}, {CalcOp::kSend, kGood[0].bytes}});
    cases.push_back(c);
  }
  {
    Case c{"data byte damaged once", kGood, with_pc(ExpectedPcBytes(1), 8, kAsk)};
    c.script[2].bytes[4 + 4 + 9] ^= 0x20;
    c.script.insert(c.script.begin() + 3,
                    {{CalcOp::kReceive, {}, 4}, {CalcOp::kSend, {kGood[2].bytes.begin() + 4, kGood[2].bytes.end()}}});
    cases.push_back(c);
  }
  {
    Case c{"short acknowledge before the data", kGood, ExpectedPcBytes(1)};
    c.script[2].bytes.erase(c.script[2].bytes.begin() + 2, c.script[2].bytes.begin() + 4);
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file_);
    VirtualCable cable(c.script);
    ReceiveResult r = Receive(cable);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(c.pc_bytes, cable.received());
    EXPECT_EQ(kFile, ReadBytes(file_));
  }
}

TEST_F(TransferTest, StoresThePlainSize) {
  struct Case {
    std::size_t size;
    std::vector<uint8_t> field;  // bytes 52 to 55 of the file
  };
  const Case kCases[] = {
      {40000, {0x40, 0x9C, 0x00, 0x00}},  // not -25536
      {49996, {0x4C, 0xC3, 0x00, 0x00}},  // fills the buffer exactly
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size);
    std::vector<uint8_t> bytes(c.size, 0x41);
    CalcVariable v{"big", 0x12, bytes};
    VirtualCable cable(SendScript({v}));
    ReceiveResult r = Receive(cable);
    ASSERT_TRUE(r.ok) << r.message;
    std::vector<uint8_t> file = ReadBytes(file_);
    ASSERT_EQ(52 + 26 + 4 + c.size - 1, file.size());
    EXPECT_EQ(c.field, std::vector<uint8_t>(file.begin() + 52, file.begin() + 56));
  }
}

TEST_F(TransferTest, WriteFailureIsReported) {
  file_ = (dir_ / "missing" / "VEXELIDE.TMP").string();
  VirtualCable cable(SendScript({TextVariable("a", {"x"})}));
  ReceiveResult r = Receive(cable);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ("I/O error 3: path not found", r.message);
}

// The group file named through a link is written where the link leads; a
// FIFO there is refused and stays one.
TEST_F(TransferTest, WritesTheGroupFileOnlyToARegularFile) {
  fs::create_directory(dir_ / "real");
  fs::create_symlink(dir_ / "real" / "group.tmp", file_);
  VirtualCable cable(SendScript({TextVariable("a", {"x"})}));
  ASSERT_TRUE(Receive(cable).ok);
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_TRUE(GroupTextLines(file_, 4001, 80).ok);

  fs::remove(file_);
  ASSERT_EQ(0, ::mkfifo(file_.c_str(), 0666));
  VirtualCable again(SendScript({TextVariable("a", {"x"})}));
  ReceiveResult r = Receive(again);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ("I/O error 5: file access denied", r.message);
  EXPECT_TRUE(fs::is_fifo(file_));
}

TEST_F(TransferTest, ReceiveTextLinesEndToEnd) {
  struct Case {
    const char* name;
    std::vector<CalcVariable> vars;
    std::size_t max_columns;
    bool ok;
    std::vector<std::string> lines;
    std::string last_row;  // the window's last written row
  };
  const Case kCases[] = {
      {"a text",
       {TextVariable("hello", {"program hello;", "begin", "end."})},
       80,
       true,
       {"program hello;", "begin", "end."},
       "1 elements received"},
      {"a line too long for the store",
       {TextVariable("wide", {std::string(81, 'x')})},
       80,
       false,
       {},
       "Line 1 is longer than 80 characters"},
      {"no text among the variables",
       {{"prog", 0x12, {0, 2, 1, 0xE5}}},
       80,
       false,
       {},
       "No text variable in " + (dir_ / "VEXELIDE.TMP").string()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    out_ = ScreenOutput();
    VirtualCable cable(SendScript(c.vars));
    Link link(cable, cable.ms_counter());
    GroupText text = ReceiveTextLines(link, file_, out_, {}, 4001, c.max_columns);
    EXPECT_EQ(c.ok, text.ok) << text.error;
    EXPECT_EQ(c.lines, text.lines);
    EXPECT_EQ(c.last_row, out_.rows[out_.rows.size() - 2]);
  }
}

TEST_F(TransferTest, ReceiveTextLinesReportsAPortThatWillNotOpen) {
  timer::MsTimer timer;
  ASSERT_TRUE(timer.Start());
  setenv("VEXEL_PARPORT_378", "/nonexistent/parport", 1);
  CalculatorLink cable(timer);
  GroupText text = ReceiveTextLines(cable, file_, out_, {}, 4001, 80);
  unsetenv("VEXEL_PARPORT_378");
  EXPECT_FALSE(text.ok);
  EXPECT_NE(std::string::npos, text.error.find("/nonexistent/parport")) << text.error;
  EXPECT_EQ(text.error, out_.rows[0]);
  EXPECT_FALSE(fs::exists(file_));
}

// A group file with the given variables (type, record size, data block).
struct GroupVar {
  uint8_t type;
  uint32_t size;
  std::vector<uint8_t> block;
};

std::vector<uint8_t> GroupBytes(const std::vector<GroupVar>& vars, int count) {
  std::string head = "**TI92**Group file (no standard!), ZOV Linker   ";
  std::vector<uint8_t> bytes(head.begin(), head.end());
  bytes.insert(bytes.end(), {static_cast<uint8_t>(count), 0, 0xA5, 0x5A});
  for (const GroupVar& v : vars) {
    std::vector<uint8_t> record(26, 0);
    for (int i = 0; i < 4; ++i) record[i] = static_cast<uint8_t>(v.size >> (8 * i));
    record[4] = v.type;
    record[5] = 1;
    record[6] = 'v';
    bytes.insert(bytes.end(), record.begin(), record.end());
    bytes.insert(bytes.end(), v.block.begin(), v.block.end());
  }
  return bytes;
}

// A text's data block: 4 packet bytes, size and cursor words, the first
// line's type byte, then the characters. The record's size is the block's
// length less 3.
GroupVar TextBlock(std::string_view chars) {
  std::vector<uint8_t> block = {0, 0, 0, 0, 0, 0, 0, 1, ' '};
  block.insert(block.end(), chars.begin(), chars.end());
  return {kTextType, static_cast<uint32_t>(block.size() - 3), block};
}

TEST_F(TransferTest, GroupTextLines) {
  const GroupVar kProgram{0x12, 2, {0, 0, 0, 0, 7}};
  struct Case {
    const char* name;
    std::vector<uint8_t> file;  // empty: no file
    std::size_t max_lines, max_columns;
    std::vector<std::string> lines;
    std::string error;  // part of the message; empty when it succeeds
  };
  std::vector<Case> cases = {
      {"two line breaks make three lines",
       GroupBytes({TextBlock(std::string("ab\r c\r d\0", 9))}, 1),
       10,
       80,
       {"ab", "c", "d"},
       ""},
      {"an empty text is one empty line", GroupBytes({TextBlock(std::string(1, '\0'))}, 1), 10, 80, {""}, ""},
      {"each line's kind byte is no character of it",
       GroupBytes({TextBlock(std::string("ab\rCx\r\x0cy\r  two\r\0", 16))}, 1),
       10,
       80,
       {"ab", "x", "y", " two", ""},
       ""},
      {"a line of exactly the width", GroupBytes({TextBlock(std::string("abc\0", 4))}, 1), 10, 3, {"abc"}, ""},
      {"the first text after another variable",
       GroupBytes({kProgram, TextBlock(std::string("x\0", 2)), TextBlock(std::string("y\0", 2))}, 3),
       10,
       80,
       {"x"},
       ""},
      {"a line too long",
       GroupBytes({TextBlock(std::string("ab\r cdef\0", 9))}, 1),
       10,
       3,
       {},
       "Line 2 is longer than 3 characters"},
      {"too many lines",
       GroupBytes({TextBlock(std::string("a\r b\r c\0", 8))}, 1),
       2,
       80,
       {},
       "The text has more than 2 lines"},
      {"a text without its end", GroupBytes({TextBlock("abc")}, 1), 10, 80, {}, "has no end"},
      {"no text variable", GroupBytes({kProgram}, 1), 10, 80, {}, "No text variable"},
      {"no variables", GroupBytes({}, 0), 10, 80, {}, "No text variable"},
      {"count beyond the records", GroupBytes({kProgram}, 2), 10, 80, {}, "truncated at variable 2"},
      {"size beyond the end",
       GroupBytes({{kTextType, 1000, {0, 0, 0, 0, 0, 0, 0, 1, ' ', 0}}}, 1),
       10,
       80,
       {},
       "variable 1 reaches beyond the end"},
      {"size of 4 GB",
       GroupBytes({{kTextType, 0xFFFFFFFF, {0, 0, 0, 0, 0, 0, 0, 1, ' ', 0}}}, 1),
       10,
       80,
       {},
       "variable 1 reaches beyond the end"},
      {"too short for a text", GroupBytes({{kTextType, 2, {0, 0, 0, 0, 0}}}, 1), 10, 80, {}, "too short for a text"},
      {"no group header", {'*', '*', 'T', 'I'}, 10, 80, {}, "truncated (no group header)"},
      {"no file", {}, 10, 80, {}, "Cannot open"},
  };
  {
    Case c{"wrong signature", GroupBytes({TextBlock(std::string(1, '\0'))}, 1), 10, 80, {}, "not a group file"};
    c.file[2] = 'X';
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file_);
    if (!c.file.empty()) vexel_test::WriteText(file_, std::string(c.file.begin(), c.file.end()));
    GroupText text = GroupTextLines(file_, c.max_lines, c.max_columns);
    EXPECT_EQ(c.error.empty(), text.ok);
    EXPECT_EQ(c.lines, text.lines);
    if (!c.error.empty()) {
      EXPECT_NE(std::string::npos, text.error.find(c.error)) << text.error;
    }
  }
}

}  // namespace
}  // namespace calclink
