// The matrix library's base class and its message streams.
%module(package="jorvak") talvix

%{
#include <memory>
#include "matrix/atom.h"
%}

#define TALVIX_EXPORT
%ignore talvix::Atom::_nullStream;
%ignore talvix::Atom::_msgActStatic;
%ignore talvix::Atom::_msgSavedStatic;
%ignore talvix::Atom::_msgStatic;
%ignore talvix::Atom::msg;
%ignore talvix::Atom::msgStatic;
%ignore talvix::Atom::getMessageStream;
%ignore talvix::Atom::setCurrentMessageStream;
%ignore talvix::Atom::operator=;
%ignore talvix::Atom::FlagArray;
%ignore talvix::Atom::StreamArray;
%ignore talvix::Atom::Handles;
%ignore talvix::PrePostfixedStream;
%ignore talvix::AdoptCurrentMessageStreamsUntilScopeExit;
%include "matrix/atom.h"

// Switches a message type on or off for the elements made from now on (their stream stays).
%inline %{
namespace talvix {
void setCurrentMessageStreamActive(Atom::MsgType type, bool active) {
  Atom::setCurrentMessageStream(type, std::make_shared<bool>(active), Atom::_msgSavedStatic[type]);
}
}
%}
