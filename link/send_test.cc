/*
 * Runs the sender against a virtual cable that plays the calculator from a script of steps. The
 * tests take the script of a good exchange, change single steps by index, and compare the bytes
 * the cable received, the result and the log. The indices depend on the order of steps that
 * ReceiveScript gives, so a change there moves them.
 */
#include "link/send.h"

#include <gtest/gtest.h>

#include "link/virtual_cable.h"

namespace calclink {
namespace {

// The second variable has 600 bytes so that its data packet needs more than one chunk and shows
// several percentages.
const std::vector<CalcVariable> kVars = {TextVariable("main\\hello", {"program 'hi';", "begin", "end."}),
                                         {"prog", 0x12, std::vector<uint8_t>(600, 0x4E)}};

SendResult Send(VirtualCable& cable, const std::vector<CalcVariable>& vars, LogOutput& out,
                const CancelCheck& cancel = {}) {
  // The link takes its time from the cable's own counter.
  Link link(cable, cable.ms_counter());
  return SendVariables(link, vars, out, cancel);
}

TEST(Send, SendsSeveralVariablesInOneExchange) {
  // The same exchange must work with both forms of acknowledge the script can give.
  for (bool short_acks : {false, true}) {
    SCOPED_TRACE(short_acks ? "short acknowledges" : "whole acknowledges");
    VirtualCable cable(ReceiveScript(kVars, {}, short_acks));
    LogOutput out;
    SendResult r = Send(cable, kVars, out);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(2, r.sent);
    EXPECT_EQ(ExpectedSendBytes(kVars), cable.received());
    EXPECT_TRUE(cable.finished());
    EXPECT_EQ(lpt::kReleaseBoth, cable.pc_lines());
    EXPECT_NE(std::string::npos, out.log.find("Send \"main\\hello\"\n")) << out.log;
    // The data packet has 4 + 4 + 600 + 2 = 610 bytes, sent as 256, 256 and 98: 41, 83 and 100
    // percent.
    EXPECT_NE(std::string::npos, out.log.find("\r 41%\r 83%\r100%\r")) << out.log;
    // The expected text has 17 characters with its carriage return and line end, so this checks
    // that nothing follows it.
    EXPECT_EQ("\r2 elements sent\n", out.log.substr(out.log.size() - 17));
  }
}

TEST(Send, ARefusedVariableIsReportedAndTheOthersGo) {
  // The flags stand for the variables in order: the first is refused, the second taken.
  VirtualCable cable(ReceiveScript(kVars, {true, false}));
  LogOutput out;
  SendResult r = Send(cable, kVars, out);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(1, r.sent);
  EXPECT_EQ(std::vector<std::string>{"main\\hello"}, r.refused);
  EXPECT_EQ("1 of 2 sent; the calculator refused 1", r.message);
  EXPECT_NE(std::string::npos, out.log.find("The calculator refused \"main\\hello\"\n"));
  EXPECT_EQ(ExpectedSendBytes(kVars, {true, false}), cable.received());
  EXPECT_TRUE(cable.finished());
}

TEST(Send, ADataPacketWithAChecksumErrorIsSentAgain) {
  const std::vector<CalcVariable> one = {kVars[0]};
  std::vector<CalcOp> script = ReceiveScript(one);
  // ready, its ack, header, ack + clear to send, PC's ack, data, ack, ...
  const CalcOp data = script[5];
  // The acknowledge of the data (step 6) becomes a checksum error; then the data is expected once
  // more and acknowledged.
  script[6] = {CalcOp::kSend, CalcPacket(kCmdChecksumError, {})};
  script.insert(script.begin() + 7, {data, {CalcOp::kSend, CalcPacket(kCmdAcknowledge, {})}});
  VirtualCable cable(script);
  LogOutput out;
  SendResult r = Send(cable, one, out);
  ASSERT_TRUE(r.ok) << r.message;
  std::vector<uint8_t> expected = ExpectedSendBytes(one);
  // Before the data come the ready check (4), the header packet (4 + 6 + 10 for the name + 2 for
  // the checksum = 22) and the acknowledge of the clear to send (4), 30 bytes in all. The last 4
  // bytes are the end of transmission.
  const std::size_t data_at = 4 + (4 + 6 + 10 + 2) + 4;
  // Copied out first, as a vector's insert must not take its range from the vector itself.
  const std::vector<uint8_t> packet(expected.begin() + data_at, expected.end() - 4);
  expected.insert(expected.end() - 4, packet.begin(), packet.end());
  EXPECT_EQ(expected, cable.received());
}

TEST(Send, FailuresSayWhatHappened) {
  const std::vector<CalcVariable> one = {kVars[0]};
  const std::string kNotThere =
      "The calculator does not answer: is it on, at its home screen, and the cable plugged in at both ends?";
  struct Case {
    const char* name;
    std::vector<CalcOp> script;
    std::vector<CalcVariable> vars;
    std::string message;
  };
  std::vector<CalcOp> no_answer = ReceiveScript(one);
  no_answer.resize(3);  // takes the header, then says nothing
  std::vector<CalcOp> refuses_ready = ReceiveScript(one);
  // Step 1 is the calculator's answer to the ready check.
  refuses_ready[1] = {CalcOp::kSend, CalcPacket(kCmdSkip, {1})};
  // The two cases with a bad variable have an empty script, like the first case. They get their
  // own message only because the variables are checked before the ready check. The case with no
  // answer to the header keeps the plain time-out text, since the ready check has already shown
  // that someone is there.
  const std::vector<Case> cases = {
      {"nobody at the other end", {}, one, kNotThere},
      {"the ready check answered with a refusal", refuses_ready, one,
       "Damaged transfer: an acknowledge (56h) of the ready check was expected, the calculator sent a refusal (36h)"},
      {"no answer to the header", no_answer, one, "Time-out: the calculator stopped sending"},
      {"a variable too large",
       {},
       {{"big", 0x12, std::vector<uint8_t>(kMaxSendSize + 1, 0)}},
       "\"big\" is too large: 65532 bytes (at most 65531)"},
      {"a name too long",
       {},
       {{std::string(18, 'n'), 0x0B, {0}}},
       "\"nnnnnnnnnnnnnnnnnn\": a calculator name has 1 to 17 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualCable cable(c.script);
    LogOutput out;
    SendResult r = Send(cable, c.vars, out);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(c.message, r.message);
    // A failure too must leave both lines of the cable released.
    EXPECT_EQ(lpt::kReleaseBoth, cable.pc_lines());
  }
}

TEST(Send, EscEndsTheWaitForTheCalculatorsAnswer) {
  const std::vector<CalcVariable> one = {kVars[0]};
  std::vector<CalcOp> script = ReceiveScript(one);
  // The calculator acknowledges the header, then asks its user for ever.
  script[3] = {CalcOp::kSend, CalcPacket(kCmdAcknowledge, {})};
  script.resize(4);
  VirtualCable cable(script);
  LogOutput out;
  int checks = 0;
  // Says yes at the fifth call only, so the count of 5 also shows that nobody asks again after a
  // cancel. The data packet, with its own looks at Esc, is not reached.
  SendResult r = Send(cable, one, out, [&] { return ++checks == 5; });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ("Cancelled", r.message);
  EXPECT_EQ(5, checks);
}

}  // namespace
}  // namespace calclink
