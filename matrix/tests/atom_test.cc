/*
 * Checks how messages travel from an `Atom` through prefixed, postfixed streams to their targets,
 * and who shares which stream. The class-wide handles are the state under test: objects take them
 * at construction, and a flag decides whether the effective stream is the saved one or the null
 * stream. Since tests replace these handles and flip shared flags, the fixture snapshots both
 * beforehand and puts them back afterwards. Output is observed either by swapping the buffer of a
 * standard stream or by a collecting callback.
 */
#include "matrix/atom.h"

#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using talvix::Atom;
using talvix::PrePostfixedStream;

namespace {

// Redirects a standard stream into a string for its lifetime.
class Capture {
public:
  explicit Capture(std::ostream &s) : _s(s), _old(s.rdbuf(_buf.rdbuf())) {}
  // Runs before the members are destroyed, so the stream never points at a dead buffer. Two
  // captures of one stream must end in reverse order of creation.
  ~Capture() { _s.rdbuf(_old); }
  std::string text() const { return _buf.str(); }

private:
  std::ostream &_s;
  // Must stay declared between `_s` and `_old`: members are initialized in declaration order, and
  // the initializer of `_old` already hands this buffer to the stream.
  std::ostringstream _buf;
  std::streambuf *_old;
};

// Every test leaves the current streams (handles and flag values) as it found them.
class AtomTest : public ::testing::Test {
protected:
  void SetUp() override {
    _act = Atom::_msgActStatic;
    _saved = Atom::_msgSavedStatic;
    _eff = Atom::_msgStatic;
    // The handles copied above share their bools with the code under test, so the values need a
    // copy of their own.
    for (std::size_t i = 0; i < _act.size(); ++i) _values[i] = *_act[i];
  }
  void TearDown() override {
    // Writes through the handles saved in SetUp, which reach the original flags even when a test
    // has installed other ones.
    for (std::size_t i = 0; i < _act.size(); ++i) *_act[i] = _values[i];
    Atom::_msgActStatic = _act;
    Atom::_msgSavedStatic = _saved;
    Atom::_msgStatic = _eff;
  }

  static bool isNull(const std::ostream &s) { return &s == Atom::_nullStream.get(); }

  // A fresh stream collecting framed messages into `out`.
  static std::shared_ptr<std::ostream> collector(std::vector<std::string> &out, const std::string &prefix = "") {
    // The callback keeps a reference to `out`, usually a local of the test, while the static
    // handles may hold the stream until TearDown. Nothing may be flushed through it once the test
    // body has ended.
    return std::make_shared<PrePostfixedStream>(prefix, "", [&out](const std::string &s) { out.push_back(s); });
  }

private:
  Atom::FlagArray _act;
  Atom::StreamArray _saved, _eff;
  std::array<bool, Atom::TALVIX_ATOM_MSGTYPE_SIZE> _values{};
};

struct DefaultCase {
  Atom::MsgType type;
  bool toStdout;
  bool active;
  std::string expected; // output of "text" << std::endl on the saved stream
};

} // namespace

TEST_F(AtomTest, BuiltInDefaultsFramePrefixPostfixAndTarget) {
  // The newline of std::endl belongs to the message, so a postfix comes after it: Status yields
  // "text\n" and then "\r". Status is active only when standard output is a terminal, hence the
  // isatty call instead of a constant.
  const std::vector<DefaultCase> cases = {
      {Atom::Info, true, true, "Info: text\n"},      {Atom::Warn, false, true, "Warn: text\n"},
      {Atom::Debug, true, false, "Debug:text\n"},    {Atom::Error, false, true, "text\n"},
      {Atom::Deprecated, false, true, "Depr: text\n"}, {Atom::Status, true, isatty(STDOUT_FILENO) == 1, "text\n\r"},
  };
  // Fails when a message type is added without a row in the table.
  ASSERT_EQ(cases.size(), Atom::TALVIX_ATOM_MSGTYPE_SIZE);
  EXPECT_EQ(static_cast<int>(Atom::SIZE), 6);
  Atom a;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(Atom::msgActStatic(c.type), c.active);
    EXPECT_EQ(a.msgAct(c.type), c.active);
    EXPECT_EQ(isNull(Atom::msgStatic(c.type)), !c.active);
    EXPECT_EQ(isNull(a.msg(c.type)), !c.active);

    std::shared_ptr<bool> flag;
    std::shared_ptr<std::ostream> saved;
    // Hands out the saved stream whatever the flag says, so the framing of the inactive Debug type
    // can be checked too.
    a.getMessageStream(c.type, flag, saved);
    ASSERT_TRUE(saved);
    EXPECT_NE(dynamic_cast<PrePostfixedStream *>(saved.get()), nullptr);
    // Capturing after the stream was obtained still works, because the buffer of std::cout is
    // swapped and not the stream object that the framed stream writes to.
    Capture out(std::cout), err(std::cerr);
    *saved << "text" << std::endl;
    EXPECT_EQ((c.toStdout ? out : err).text(), c.expected);
    EXPECT_EQ((c.toStdout ? err : out).text(), "");
  }
}

TEST_F(AtomTest, ActiveStaticStreamsWriteThroughMsgStatic) {
  Capture out(std::cout), err(std::cerr);
  Atom::msgStatic(Atom::Info) << "a " << 1 << std::endl;
  Atom::msgStatic(Atom::Debug) << "hidden" << std::endl;
  Atom::msgStatic(Atom::Warn).flush(); // nothing written: the prefix alone
  EXPECT_EQ(out.text(), "Info: a 1\n");
  EXPECT_EQ(err.text(), "Warn: ");
}

TEST_F(AtomTest, NullStreamDiscardsSilently) {
  std::ostream &null = *Atom::_nullStream;
  EXPECT_EQ(null.rdbuf(), nullptr);
  EXPECT_NO_THROW(null << "x" << 3.5 << std::endl);
  // A stream without a buffer has badbit set from the start; output on it fails without throwing
  // as long as its exception mask is empty.
  EXPECT_TRUE(null.bad());
}

TEST_F(AtomTest, PrePostfixedStreamEmitsOnlyOnFlushOneStringPerMessage) {
  std::vector<std::string> got;
  PrePostfixedStream s("<", ">", [&got](const std::string &m) { got.push_back(m); });
  s << "a" << 1;
  EXPECT_TRUE(got.empty());
  s << std::endl;
  s << "b";
  s.flush();
  s.flush();
  // The third flush finds an empty buffer and still emits the frame, "<>".
  EXPECT_EQ(got, (std::vector<std::string>{"<a1\n>", "<b>", "<>"}));
}

TEST_F(AtomTest, PrePostfixedStreamToTargetFlushesTarget) {
  std::ostringstream target;
  {
    PrePostfixedStream s("P", "Q", target);
    s << "m" << std::flush;
    EXPECT_EQ(target.str(), "PmQ");
    // Destroying the stream emits nothing, so text without a final flush is lost.
    s << "dropped"; // never flushed
  }
  EXPECT_EQ(target.str(), "PmQ");
}

TEST_F(AtomTest, PrePostfixedStreamWithEmptyFunctionFailsByStreamRules) {
  PrePostfixedStream s("", "", std::function<void(const std::string &)>());
  s << "x";
  // The stream catches what the callback throws and sets badbit; it rethrows only when badbit is
  // in the exception mask.
  EXPECT_NO_THROW(s.flush());
  EXPECT_TRUE(s.bad());
  // Has to precede exceptions(), which throws at once if a masked bit is already set.
  s.clear();
  s.exceptions(std::ios_base::badbit);
  EXPECT_THROW(s.flush(), std::bad_function_call);
}

TEST_F(AtomTest, CallbackThatThrowsKeepsTheBufferedText) {
  std::vector<std::string> got;
  bool fail = true;
  PrePostfixedStream s("", "", [&](const std::string &m) {
    if (fail) throw std::runtime_error("host down");
    got.push_back(m);
  });
  s << "kept" << std::flush;
  EXPECT_TRUE(s.bad());
  // While badbit is set, further output is ignored. After clearing it, "+" joins the text left by
  // the failed flush, and both arrive as the single message "kept+".
  s.clear();
  fail = false;
  s << "+" << std::flush;
  EXPECT_EQ(got, std::vector<std::string>{"kept+"});
}

TEST_F(AtomTest, ObjectsTakeTheCurrentStreamsAtConstruction) {
  std::vector<std::string> got;
  // Built before the switch, so it keeps writing to standard output, whereas `after` and the
  // static stream reach the collector.
  Atom before;
  Atom::setCurrentMessageStream(Atom::Info, std::make_shared<bool>(true), collector(got, "I:"));
  Atom after;
  Capture out(std::cout);
  after.msg(Atom::Info) << "new" << std::endl;
  before.msg(Atom::Info) << "old" << std::endl;
  Atom::msgStatic(Atom::Info) << "static" << std::endl;
  EXPECT_EQ(got, (std::vector<std::string>{"I:new\n", "I:static\n"}));
  EXPECT_EQ(out.text(), "Info: old\n");

  // With a null argument the object takes the streams that are current now.
  before.adoptMessageStreams(nullptr);
  before.msg(Atom::Info) << "adopted" << std::endl;
  EXPECT_EQ(got.back(), "I:adopted\n");
}

TEST_F(AtomTest, CopyTakesCurrentStreamsAndAssignmentKeepsTarget) {
  std::vector<std::string> gotA, gotB;
  Atom::setCurrentMessageStream(Atom::Warn, std::make_shared<bool>(true), collector(gotA));
  Atom a;
  Atom::setCurrentMessageStream(Atom::Warn, std::make_shared<bool>(true), collector(gotB));
  // The copy writes to the second collector, current at this moment, and not to the first one,
  // which `a` uses.
  Atom copy(a);
  copy.msg(Atom::Warn) << "copy" << std::endl;
  EXPECT_EQ(gotB, std::vector<std::string>{"copy\n"});

  Atom target;
  target.adoptMessageStreams(&a);
  Atom other;
  // `other` holds the second collector; if assignment carried streams over, "target" would land in
  // `gotB`.
  target = other;
  target.msg(Atom::Warn) << "target" << std::endl;
  EXPECT_EQ(gotA, std::vector<std::string>{"target\n"});
}

TEST_F(AtomTest, SwitchingAFlagIsSharedButEffectiveStreamIsPerObject) {
  Atom a, b;
  // All three views read one flag, but only the effective stream of `a` is chosen anew. So `b`
  // reports Debug as active while its text is still discarded.
  a.setMessageStreamActive(Atom::Debug, true);
  EXPECT_TRUE(a.msgAct(Atom::Debug));
  EXPECT_TRUE(Atom::msgActStatic(Atom::Debug));
  EXPECT_TRUE(b.msgAct(Atom::Debug));
  EXPECT_FALSE(isNull(a.msg(Atom::Debug)));
  EXPECT_TRUE(isNull(b.msg(Atom::Debug)));
  EXPECT_TRUE(isNull(Atom::msgStatic(Atom::Debug)));

  Capture out(std::cout);
  a.msg(Atom::Debug) << "d" << std::endl;
  b.msg(Atom::Debug) << "lost" << std::endl;
  EXPECT_EQ(out.text(), "Debug:d\n");

  a.setMessageStreamActive(Atom::Debug, false);
  EXPECT_TRUE(isNull(a.msg(Atom::Debug)));
  EXPECT_FALSE(b.msgAct(Atom::Debug));
}

TEST_F(AtomTest, CurrentStreamWithFalseFlagIsNullButStillHandedOut) {
  std::vector<std::string> got;
  auto flag = std::make_shared<bool>(false);
  auto stream = collector(got);
  Atom::setCurrentMessageStream(Atom::Error, flag, stream);
  EXPECT_TRUE(isNull(Atom::msgStatic(Atom::Error)));
  Atom a;
  std::shared_ptr<bool> f;
  std::shared_ptr<std::ostream> s;
  a.getMessageStream(Atom::Error, f, s);
  EXPECT_EQ(f, flag);
  EXPECT_EQ(s, stream);
  EXPECT_TRUE(isNull(a.msg(Atom::Error)));
  // Sets the shared flag and makes the stored stream effective, so the collector receives "on" and
  // `flag` becomes true.
  a.setMessageStreamActive(Atom::Error, true);
  a.msg(Atom::Error) << "on" << std::endl;
  EXPECT_EQ(got, std::vector<std::string>{"on\n"});
  EXPECT_TRUE(*flag);
}

TEST_F(AtomTest, AdoptingAnotherObjectSharesItsStreams) {
  std::vector<std::string> got;
  Atom plain;
  Atom::setCurrentMessageStream(Atom::Status, std::make_shared<bool>(true), collector(got));
  Atom source;
  plain.adoptMessageStreams(&source);
  plain.msg(Atom::Status) << "s" << std::flush;
  EXPECT_EQ(got, std::vector<std::string>{"s"});
  // `plain` adopted the flag handle itself, so switching it off through `source` shows in `plain`
  // too.
  source.setMessageStreamActive(Atom::Status, false);
  EXPECT_FALSE(plain.msgAct(Atom::Status));
}

TEST_F(AtomTest, ScopeGuardMakesObjectStreamsCurrentAndRestoresOnException) {
  std::vector<std::string> got;
  auto oldFlag = Atom::_msgActStatic[Atom::Info];
  auto oldStream = Atom::_msgSavedStatic[Atom::Info];
  Atom::setCurrentMessageStream(Atom::Info, std::make_shared<bool>(true), collector(got, "W:"));
  Atom window;
  // Puts the defaults back, leaving `window` as the holder of the collector; only the guard can
  // make it current again.
  Atom::setCurrentMessageStream(Atom::Info, oldFlag, oldStream);

  try {
    talvix::AdoptCurrentMessageStreamsUntilScopeExit guard(&window);
    Atom built;
    built.msg(Atom::Info) << "built" << std::endl;
    Atom::msgStatic(Atom::Info) << "static" << std::endl;
    // Leaves the block by unwinding, so the restoration checked below comes from the guard's
    // destructor.
    throw std::runtime_error("leave");
  } catch (const std::runtime_error &) {
  }
  EXPECT_EQ(got, (std::vector<std::string>{"W:built\n", "W:static\n"}));
  EXPECT_EQ(Atom::_msgActStatic[Atom::Info], oldFlag);
  EXPECT_EQ(Atom::_msgSavedStatic[Atom::Info], oldStream);
  EXPECT_EQ(Atom::_msgStatic[Atom::Info], oldStream);
  EXPECT_TRUE(isNull(Atom::msgStatic(Atom::Debug)));
}

TEST_F(AtomTest, ScopeGuardRestoresByTheFlagValueAtExit) {
  auto debugFlag = Atom::_msgActStatic[Atom::Debug];
  Atom a;
  {
    talvix::AdoptCurrentMessageStreamsUntilScopeExit guard(&a);
    *debugFlag = true; // switched on while the guard lives
  }
  // `a` shares the default Debug flag, switched on inside the scope. Restoring the effective
  // stream saved at entry would give the null stream here; it has to be chosen from the flag at
  // exit.
  EXPECT_FALSE(isNull(Atom::msgStatic(Atom::Debug)));
}

TEST_F(AtomTest, ScopeGuardRejectsNullObject) {
  EXPECT_THROW(talvix::AdoptCurrentMessageStreamsUntilScopeExit guard(nullptr), std::invalid_argument);
  // A constructor that throws gets no destructor call, so the current streams must be untouched at
  // that point.
  EXPECT_TRUE(isNull(Atom::msgStatic(Atom::Debug)));
}

// An object used as a virtual base by several paths is one set of streams.
TEST_F(AtomTest, WorksAsVirtualBase) {
  struct L : virtual Atom {};
  struct R : virtual Atom {};
  struct D : L, R {};
  D d;
  std::vector<std::string> got;
  Atom::setCurrentMessageStream(Atom::Warn, std::make_shared<bool>(true), collector(got));
  // `d` predates the switch, so the collector reaches it only through this call, made on one path
  // and observed on the other.
  static_cast<L &>(d).adoptMessageStreams(nullptr);
  static_cast<R &>(d).msg(Atom::Warn) << "one" << std::endl;
  EXPECT_EQ(got, std::vector<std::string>{"one\n"});
  // D is destroyed through an `Atom` pointer, which requires a virtual destructor in `Atom`.
  std::unique_ptr<Atom> p = std::make_unique<D>();
  EXPECT_NE(dynamic_cast<D *>(p.get()), nullptr);
}

// Modules are loaded with RTLD_DEEPBIND: their code must still use the library's one set
// of current streams (sanitizer builds load without it, which the sanitizer requires).
TEST_F(AtomTest, ModuleLoadedWithDeepBindSharesTheCurrentStreams) {
  std::vector<std::string> got;
  Atom::setCurrentMessageStream(Atom::Info, std::make_shared<bool>(true), collector(got));
  int flags = RTLD_NOW | RTLD_LOCAL;
#if JORVAK_LOAD_DEEPBIND
  flags |= RTLD_DEEPBIND;
#endif
  void *module = dlopen(TALVIX_ATOM_TEST_MODULE, flags);
  ASSERT_NE(module, nullptr) << dlerror();
  auto currentStreams = reinterpret_cast<const void *(*)()>(dlsym(module, "talvixAtomTestCurrentStreams"));
  auto write = reinterpret_cast<void (*)()>(dlsym(module, "talvixAtomTestWrite"));
  ASSERT_NE(currentStreams, nullptr);
  ASSERT_NE(write, nullptr);
  // Equal addresses prove that the module uses the same static array; a module bound to a copy of
  // its own would return another one.
  EXPECT_EQ(currentStreams(), static_cast<const void *>(&Atom::_msgStatic));
  write();
  EXPECT_EQ(got, (std::vector<std::string>{"from object\n", "from module\n"}));
  dlclose(module);
}
