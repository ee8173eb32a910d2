#ifndef CHRONAK_TESTS_MESSAGE_CAPTURE_H
#define CHRONAK_TESTS_MESSAGE_CAPTURE_H

#include <memory>
#include <mutex>
#include <string>
#include "matrix/atom.h"

namespace chronak_test {

// Makes a capturing stream the current stream of one message type while it lives; objects
// constructed meanwhile write there. Safe to read while other threads write.
class MessageCapture {
public:
  explicit MessageCapture(talvix::Atom::MsgType type_, bool active = true) : type(type_) {
    talvix::Atom dummy;
    dummy.getMessageStream(type, oldFlag, oldStream);
    auto flag = std::make_shared<bool>(active);
    auto stream = std::make_shared<talvix::PrePostfixedStream>("", "", [this](const std::string &s) {
      std::lock_guard<std::mutex> guard(mutex);
      text += s;
    });
    talvix::Atom::setCurrentMessageStream(type, flag, stream);
  }
  ~MessageCapture() { talvix::Atom::setCurrentMessageStream(type, oldFlag, oldStream); }

  std::string get() {
    std::lock_guard<std::mutex> guard(mutex);
    return text;
  }

private:
  talvix::Atom::MsgType type;
  std::shared_ptr<bool> oldFlag;
  std::shared_ptr<std::ostream> oldStream;
  std::mutex mutex;
  std::string text;
};

} // namespace chronak_test

#endif
