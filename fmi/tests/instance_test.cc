// The model instance in process: while it lives the process's message streams reach the
// host's logger; destroying it hands the streams it made current back to the ones it found,
// and leaves alone those that others made current meanwhile.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fmi/fmi_instance.h"
#include "matrix/atom.h"

using namespace std;
using namespace JorvakFMI;
using talvix::Atom;

namespace {

vector<string> logged;

void logger(fmiComponent, fmiString, fmiStatus, fmiString category, fmiString message, ...) {
  char text[1024];
  va_list args;
  va_start(args, message);
  vsnprintf(text, sizeof(text), message, args);
  va_end(args);
  logged.push_back(string(category) + ": " + text);
}

struct Streams {
  shared_ptr<bool> active[Atom::TALVIX_ATOM_MSGTYPE_SIZE];
  shared_ptr<ostream> stream[Atom::TALVIX_ATOM_MSGTYPE_SIZE];
};

// The current streams of every type.
Streams current() {
  Streams s;
  const Atom now;
  for (size_t t = 0; t < Atom::TALVIX_ATOM_MSGTYPE_SIZE; ++t) now.getMessageStream(static_cast<Atom::MsgType>(t), s.active[t], s.stream[t]);
  return s;
}

// An instance as the FMU creator makes it: no model description needed.
unique_ptr<FMIInstance> makeInstance() { return make_unique<FMIInstance>(false, "model", vector<string>{}, &logger); }

TEST(Instance, DestructionHandsTheDefaultStreamsBack) {
  const Streams before = current();
  logged.clear();
  {
    const auto instance = makeInstance();
    Atom::msgStatic(Atom::Warn) << "while alive" << endl;
    ASSERT_EQ(logged, vector<string>{"warning: while alive"});
    for (size_t t = 0; t < Atom::TALVIX_ATOM_MSGTYPE_SIZE; ++t) EXPECT_NE(current().stream[t], before.stream[t]) << "type " << t;
  }
  const Streams after = current();
  for (size_t t = 0; t < Atom::TALVIX_ATOM_MSGTYPE_SIZE; ++t) {
    EXPECT_EQ(after.stream[t], before.stream[t]) << "type " << t;
    EXPECT_EQ(after.active[t], before.active[t]) << "type " << t;
  }
  // Nothing written after the instance's end reaches its logger.
  Atom::msgStatic(Atom::Warn) << "after the end" << endl;
  Atom::msgStatic(Atom::Error) << "after the end" << endl;
  EXPECT_EQ(logged.size(), 1u);
}

// A stream another component made current while the instance lived stays current.
TEST(Instance, DestructionKeepsStreamsSetByOthers) {
  const Streams before = current();
  const auto foreign = make_shared<ostringstream>();
  {
    const auto instance = makeInstance();
    Atom::setCurrentMessageStream(Atom::Warn, make_shared<bool>(true), foreign);
  }
  const Streams after = current();
  EXPECT_EQ(after.stream[Atom::Warn], foreign);
  EXPECT_EQ(after.stream[Atom::Info], before.stream[Atom::Info]);
  EXPECT_EQ(after.stream[Atom::Error], before.stream[Atom::Error]);
  Atom::setCurrentMessageStream(Atom::Warn, before.active[Atom::Warn], before.stream[Atom::Warn]);
}

// Two instances: the first one's end leaves the second one's streams current; the second
// one's end hands back the defaults, not the first one's streams.
TEST(Instance, OverlappingInstancesHandBackTheDefaults) {
  const Streams before = current();
  auto first = makeInstance();
  auto second = makeInstance();
  const Streams ofSecond = current();
  first.reset();
  EXPECT_EQ(current().stream[Atom::Info], ofSecond.stream[Atom::Info]);
  second.reset();
  EXPECT_EQ(current().stream[Atom::Info], before.stream[Atom::Info]);
  EXPECT_EQ(current().stream[Atom::Error], before.stream[Atom::Error]);
}

}
