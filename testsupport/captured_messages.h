#ifndef TESTSUPPORT_CAPTURED_MESSAGES_H
#define TESTSUPPORT_CAPTURED_MESSAGES_H

#include <memory>
#include <sstream>
#include <string>

#include "matrix/atom.h"

namespace plexary_test {

// The streams of info, warn and debug messages while it lives.
class CapturedMessages {
  public:
    CapturedMessages() {
      for (auto type : {talvix::Atom::Info, talvix::Atom::Warn, talvix::Atom::Debug})
        talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(true), text);
    }
    std::string str() const { return text->str(); }

  private:
    talvix::Atom current;
    talvix::AdoptCurrentMessageStreamsUntilScopeExit restore{&current};
    std::shared_ptr<std::ostringstream> text = std::make_shared<std::ostringstream>();
};

} // namespace plexary_test

#endif
