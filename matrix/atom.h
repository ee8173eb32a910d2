#ifndef TALVIX_ATOM_H
#define TALVIX_ATOM_H

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include "matrix/export.h"

namespace talvix {

// Message streams shared by nearly every class of the suite (as a virtual base).
//
// Each object has one stream per message type. For every type three shared handles are
// kept: the active flag, the saved stream (the configured sink, kept while the type is
// off) and the effective stream (the saved stream while the flag was true when it was last
// recomputed, else the shared null stream, which discards everything).
//
// An object holds its handles through one shared record: the objects made while the same
// streams were current share the record (a model of many elements holds one set, not
// eighteen handles an element), and a change of an object's effective stream gives that
// object a record of its own first.
//
// Besides the per-object handles there is one process-wide set, the current streams:
// objects constructed (or adopting with a null source) take them, and code without an
// object writes to msgStatic(type). The current streams are defined out of line in the
// library, so that modules loaded with RTLD_DEEPBIND see the very same set.
//
// A message is written by inserting into msg(type) and ending it with a flush (normally
// std::endl); only the flush makes a PrePostfixedStream emit it.
//
// Only the making of the shared record takes a lock: reconfiguration, changes of an object's
// streams and writes to one stream from several threads must be serialised by the callers.
class TALVIX_EXPORT Atom {
public:
  enum MsgType {
    Info,       // information
    Warn,       // warnings
    Debug,      // debug output
    Error,      // error reports
    Deprecated, // deprecation notices
    Status,     // progress/status line
    SIZE        // number of types
  };
  static constexpr std::size_t TALVIX_ATOM_MSGTYPE_SIZE = 6;

  using FlagArray = std::array<std::shared_ptr<bool>, TALVIX_ATOM_MSGTYPE_SIZE>;
  using StreamArray = std::array<std::shared_ptr<std::ostream>, TALVIX_ATOM_MSGTYPE_SIZE>;

  // Shares the current streams of every type.
  Atom();
  // Like the default constructor: the copy gets the current streams, not the source's.
  Atom(const Atom &);
  // Does nothing: the target keeps its own streams.
  Atom &operator=(const Atom &) { return *this; }
  virtual ~Atom();

  // Makes `active` and `stream` (shared, not copied) the current flag and saved stream of
  // `type`; the current effective stream becomes `stream` if *active is true now, else
  // the null stream. Existing objects are not touched.
  static void setCurrentMessageStream(MsgType type, const std::shared_ptr<bool> &active,
                                      const std::shared_ptr<std::ostream> &stream);

  // Writes `active` into the flag object this object holds for `type` (seen by every
  // holder of that flag) and recomputes this object's effective stream of `type` only.
  void setMessageStreamActive(MsgType type, bool active);

  // Hands out (shares) this object's flag and saved stream (not the effective one) of `type`.
  void getMessageStream(MsgType type, std::shared_ptr<bool> &active, std::shared_ptr<std::ostream> &stream) const;

  // Takes over all handles of `src`, or of the current streams if `src` is null.
  void adoptMessageStreams(const Atom *src = nullptr);

  // The effective stream of `type` of this object.
  std::ostream &msg(MsgType type) { return *_handles->effective[type]; }
  // Whether `type` is on for this object (lets a writer skip composing a message).
  bool msgAct(MsgType type) const { return *_handles->active[type]; }
  // The current (process-wide) effective stream of `type`.
  static std::ostream &msgStatic(MsgType type) { return *_msgStatic[type]; }
  // Whether `type` is on in the current streams.
  static bool msgActStatic(MsgType type) { return *_msgActStatic[type]; }

  // Process-wide current streams, defined in atom.cc and destroyed in reverse order of
  // their creation (effective streams, saved streams, flags, null stream).
  //
  // They are references to storage that the library keeps to itself: a program that uses
  // them directly gets a copy of each reference (a copy relocation), which still refers to
  // the library's storage, so a module loaded with RTLD_DEEPBIND (which binds to the
  // library's own symbols) and the program share one set.
  static std::shared_ptr<std::ostream> &_nullStream;
  static FlagArray &_msgActStatic;
  static StreamArray &_msgSavedStatic;
  static StreamArray &_msgStatic;

  // The handles of an object: per type the flag, the saved and the effective stream.
  struct Handles {
    FlagArray active;
    StreamArray saved;
    StreamArray effective;
  };

private:
  // The record of the current streams, made anew when they changed since it was made.
  static std::shared_ptr<Handles> currentHandles();

  std::shared_ptr<Handles> _handles;
};

// An output stream that collects text until it is flushed, then hands prefix + text +
// postfix as one string to an output function (another stream or a callback) and empties
// its buffer. A flush with nothing written still emits prefix + postfix. Text written but
// not flushed when the stream is destroyed is dropped.
class TALVIX_EXPORT PrePostfixedStream : public std::ostream {
public:
  class StringBuf : public std::stringbuf {
  public:
    StringBuf(std::string prefix, std::string postfix, const std::function<void(const std::string &)> &outputFunction);

  protected:
    // Emits the framed buffer through the output function and empties the buffer; an
    // empty output function throws std::bad_function_call. Always reports success.
    int sync() override;

  private:
    std::string _prefix;
    std::string _postfix;
    std::function<void(const std::string &)> _outputFunction;
  };

  // Writes each framed message to `target` and flushes it. Only a reference to `target`
  // is kept: it must outlive this stream.
  PrePostfixedStream(const std::string &prefix, const std::string &postfix, std::ostream &target);
  // Passes each framed message to `outputFunction` (e.g. a host's logging callback).
  PrePostfixedStream(const std::string &prefix, const std::string &postfix,
                     const std::function<void(const std::string &)> &outputFunction);
  ~PrePostfixedStream() override;

  PrePostfixedStream(const PrePostfixedStream &) = delete;
  PrePostfixedStream &operator=(const PrePostfixedStream &) = delete;

private:
  StringBuf _buf;
};

// Makes the streams (flag and saved stream of every type) of one object the current
// streams for its lifetime; the destructor restores the previous current streams, also
// when the scope is left by an exception. Throws std::invalid_argument for a null object.
class TALVIX_EXPORT AdoptCurrentMessageStreamsUntilScopeExit {
public:
  explicit AdoptCurrentMessageStreamsUntilScopeExit(const Atom *src);
  ~AdoptCurrentMessageStreamsUntilScopeExit();

  AdoptCurrentMessageStreamsUntilScopeExit(const AdoptCurrentMessageStreamsUntilScopeExit &) = delete;
  AdoptCurrentMessageStreamsUntilScopeExit &operator=(const AdoptCurrentMessageStreamsUntilScopeExit &) = delete;

private:
  std::array<std::pair<std::shared_ptr<bool>, std::shared_ptr<std::ostream>>, Atom::TALVIX_ATOM_MSGTYPE_SIZE> _saved;
};

} // namespace talvix

#endif
