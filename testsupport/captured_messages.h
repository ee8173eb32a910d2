#ifndef TESTSUPPORT_CAPTURED_MESSAGES_H
#define TESTSUPPORT_CAPTURED_MESSAGES_H

#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

#include "matrix/atom.h"

namespace plexary_test {

// A text stream that one thread may write while another reads what it holds.
class SharedTextStream : public std::ostream {
  public:
    SharedTextStream() : std::ostream(&buffer) {}
    std::string str() const { return buffer.str(); }

  private:
    class Buffer : public std::streambuf {
      public:
        std::string str() const {
          std::lock_guard<std::mutex> hold(lock);
          return text;
        }

      protected:
        int_type overflow(int_type c) override {
          if (!traits_type::eq_int_type(c, traits_type::eof())) {
            std::lock_guard<std::mutex> hold(lock);
            text += traits_type::to_char_type(c);
          }
          return traits_type::not_eof(c);
        }
        std::streamsize xsputn(const char *s, std::streamsize n) override {
          std::lock_guard<std::mutex> hold(lock);
          text.append(s, static_cast<std::size_t>(n));
          return n;
        }

      private:
        mutable std::mutex lock;
        std::string text;
    } buffer;
};

// The streams of info, warn and debug messages while it lives (of the objects made meanwhile),
// readable while another thread writes them.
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
    std::shared_ptr<SharedTextStream> text = std::make_shared<SharedTextStream>();
};

} // namespace plexary_test

#endif
