#ifndef GLIMRAGUI_TESTS_MESSAGE_CAPTURE_H
#define GLIMRAGUI_TESTS_MESSAGE_CAPTURE_H

// Makes a string stream the current stream of one message type while it lives: objects
// constructed meanwhile, and code that writes to the process-wide stream, write there.

#include <memory>
#include <sstream>
#include <string>
#include "matrix/atom.h"

namespace glimra_test {

class MessageCapture {
  public:
    explicit MessageCapture(talvix::Atom::MsgType type_) : type(type_) {
      oldActive = talvix::Atom::_msgActStatic[type];
      oldStream = talvix::Atom::_msgSavedStatic[type];
      talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(true), stream);
    }
    ~MessageCapture() { talvix::Atom::setCurrentMessageStream(type, oldActive, oldStream); }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;
    std::string text() const { return stream->str(); }

  private:
    talvix::Atom::MsgType type;
    std::shared_ptr<bool> oldActive;
    std::shared_ptr<std::ostream> oldStream;
    std::shared_ptr<std::ostringstream> stream = std::make_shared<std::ostringstream>();
};

}

#endif
