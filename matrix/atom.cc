#include "matrix/atom.h"

#include <iostream>
#include <mutex>
#include <stdexcept>

#include <unistd.h>

namespace talvix {

namespace {

struct StreamDefault {
  const char *prefix;
  const char *postfix;
  std::ostream *target;
  bool active;
};

// Built-in defaults of the current streams, in type order. The status line rewrites itself
// in place (it ends in a carriage return): it is on only when standard output is a terminal,
// whichever program or interpreter runs the kernel, so that a redirected log holds lines only.
std::array<StreamDefault, Atom::TALVIX_ATOM_MSGTYPE_SIZE> builtInDefaults() {
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  return {{
      {"Info: ", "", &std::cout, true},  // Info
      {"Warn: ", "", &std::cerr, true},  // Warn
      {"Debug:", "", &std::cout, false}, // Debug
      {"", "", &std::cerr, true},        // Error
      {"Depr: ", "", &std::cerr, true},  // Deprecated
      {"", "\r", &std::cout, terminal},  // Status
  }};
}

} // namespace

// The process-wide current streams. They are created in this order before any other
// static of the library (other sources may create objects during their own static
// initialisation) and destroyed in reverse order at process exit. The storage is local to
// the library; the public members are references to it, bound at load time.
namespace {

__attribute__((init_priority(101))) std::shared_ptr<std::ostream> theNullStream = std::make_shared<std::ostream>(nullptr);

__attribute__((init_priority(102))) Atom::FlagArray currentFlags = [] {
  Atom::FlagArray flags;
  auto defaults = builtInDefaults();
  for (std::size_t i = 0; i < Atom::TALVIX_ATOM_MSGTYPE_SIZE; ++i)
    flags[i] = std::make_shared<bool>(defaults[i].active);
  return flags;
}();

__attribute__((init_priority(103))) Atom::StreamArray currentSaved = [] {
  static const std::ios_base::Init init; // std::cout and std::cerr must exist here
  Atom::StreamArray streams;
  auto defaults = builtInDefaults();
  for (std::size_t i = 0; i < Atom::TALVIX_ATOM_MSGTYPE_SIZE; ++i)
    streams[i] = std::make_shared<PrePostfixedStream>(defaults[i].prefix, defaults[i].postfix, *defaults[i].target);
  return streams;
}();

__attribute__((init_priority(104))) Atom::StreamArray currentEffective = [] {
  Atom::StreamArray streams;
  for (std::size_t i = 0; i < Atom::TALVIX_ATOM_MSGTYPE_SIZE; ++i)
    streams[i] = *currentFlags[i] ? currentSaved[i] : theNullStream;
  return streams;
}();

} // namespace

std::shared_ptr<std::ostream> &Atom::_nullStream = theNullStream;
Atom::FlagArray &Atom::_msgActStatic = currentFlags;
Atom::StreamArray &Atom::_msgSavedStatic = currentSaved;
Atom::StreamArray &Atom::_msgStatic = currentEffective;

namespace {

// The record the objects made from the current streams share (gone right before the current
// streams at exit), and a guard for making it anew: objects may be made in several threads
// while the current streams stay.
__attribute__((init_priority(105))) std::shared_ptr<Atom::Handles> currentRecord;
std::mutex currentRecordMutex;

bool sameHandles(const Atom::Handles &h) {
  for (std::size_t i = 0; i < Atom::TALVIX_ATOM_MSGTYPE_SIZE; ++i)
    if (h.active[i] != Atom::_msgActStatic[i] || h.saved[i] != Atom::_msgSavedStatic[i] ||
        h.effective[i] != Atom::_msgStatic[i])
      return false;
  return true;
}

} // namespace

// The current streams may also be replaced by assigning to the public arrays: the record is
// compared with them, not only made anew by setCurrentMessageStream.
std::shared_ptr<Atom::Handles> Atom::currentHandles() {
  std::lock_guard<std::mutex> lock(currentRecordMutex);
  if (!currentRecord || !sameHandles(*currentRecord))
    currentRecord = std::make_shared<Handles>(Handles{_msgActStatic, _msgSavedStatic, _msgStatic});
  return currentRecord;
}

Atom::Atom() : _handles(currentHandles()) {}

Atom::Atom(const Atom &) : Atom() {}

Atom::~Atom() = default;

void Atom::setCurrentMessageStream(MsgType type, const std::shared_ptr<bool> &active,
                                   const std::shared_ptr<std::ostream> &stream) {
  _msgActStatic[type] = active;
  _msgSavedStatic[type] = stream;
  _msgStatic[type] = *active ? stream : _nullStream;
}

void Atom::setMessageStreamActive(MsgType type, bool active) {
  *_handles->active[type] = active;
  const std::shared_ptr<std::ostream> &effective = active ? _handles->saved[type] : _nullStream;
  if (_handles->effective[type] == effective)
    return;
  // The other holders of the record keep their effective stream.
  if (_handles.use_count() > 1)
    _handles = std::make_shared<Handles>(*_handles);
  _handles->effective[type] = active ? _handles->saved[type] : _nullStream;
}

void Atom::getMessageStream(MsgType type, std::shared_ptr<bool> &active, std::shared_ptr<std::ostream> &stream) const {
  active = _handles->active[type];
  stream = _handles->saved[type];
}

void Atom::adoptMessageStreams(const Atom *src) { _handles = src ? src->_handles : currentHandles(); }

PrePostfixedStream::StringBuf::StringBuf(std::string prefix, std::string postfix,
                                         const std::function<void(const std::string &)> &outputFunction)
    : std::stringbuf(std::ios_base::out), _prefix(std::move(prefix)), _postfix(std::move(postfix)),
      _outputFunction(outputFunction) {}

int PrePostfixedStream::StringBuf::sync() {
  std::string text;
  const std::string buffered = str();
  text.reserve(_prefix.size() + buffered.size() + _postfix.size());
  text.append(_prefix).append(buffered).append(_postfix);
  _outputFunction(text); // throws std::bad_function_call when empty
  str(std::string());
  return 0;
}

PrePostfixedStream::PrePostfixedStream(const std::string &prefix, const std::string &postfix, std::ostream &target)
    : PrePostfixedStream(prefix, postfix, [&target](const std::string &text) {
        target << text;
        target.flush();
      }) {}

PrePostfixedStream::PrePostfixedStream(const std::string &prefix, const std::string &postfix,
                                       const std::function<void(const std::string &)> &outputFunction)
    : std::ostream(nullptr), _buf(prefix, postfix, outputFunction) {
  rdbuf(&_buf);
}

PrePostfixedStream::~PrePostfixedStream() = default;

AdoptCurrentMessageStreamsUntilScopeExit::AdoptCurrentMessageStreamsUntilScopeExit(const Atom *src) {
  if (!src)
    throw std::invalid_argument("AdoptCurrentMessageStreamsUntilScopeExit: the object whose streams are adopted is null.");
  for (std::size_t i = 0; i < Atom::TALVIX_ATOM_MSGTYPE_SIZE; ++i) {
    auto type = static_cast<Atom::MsgType>(i);
    _saved[i] = {Atom::_msgActStatic[i], Atom::_msgSavedStatic[i]};
    std::shared_ptr<bool> active;
    std::shared_ptr<std::ostream> stream;
    src->getMessageStream(type, active, stream);
    Atom::setCurrentMessageStream(type, active, stream);
  }
}

AdoptCurrentMessageStreamsUntilScopeExit::~AdoptCurrentMessageStreamsUntilScopeExit() {
  for (std::size_t i = 0; i < Atom::TALVIX_ATOM_MSGTYPE_SIZE; ++i) {
    Atom::setCurrentMessageStream(static_cast<Atom::MsgType>(i), _saved[i].first, _saved[i].second);
    _saved[i].first.reset();
    _saved[i].second.reset();
  }
}

} // namespace talvix
