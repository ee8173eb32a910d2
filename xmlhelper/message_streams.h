#ifndef XMLHELPER_MESSAGE_STREAMS_H
#define XMLHELPER_MESSAGE_STREAMS_H

#include <cstdint>
#include <set>
#include <string>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>
#include "matrix/atom.h"
#include "xmlhelper/export.h"

namespace XERCES_CPP_NAMESPACE {
class DOMElement;
}

namespace Plexary {

//! Sets the six global message streams of talvix::Atom from the option pairs
//! "--stdout <type>~<prefix>~<postfix>" and "--stderr <type>~<prefix>~<postfix>" of a
//! program's argument list (type: info, warn, debug, error, depr or status) and removes
//! the pairs from the list. All types are switched off first; a type named by no pair
//! stays off, a later pair replaces an earlier one. Without any such option the defaults
//! are used: info on stdout ("Info: "), warn ("Warn: "), error and depr ("Depr: ") on
//! stderr, status on stdout ending in a carriage return, debug off; when stdout is a
//! terminal and noTerminalEscapes is false every prefix starts with ESC "[K".
//! Throws std::runtime_error "Invalid argument: <option> [<value>]" or
//! "Unknown message stream."; the failing pair and all later ones remain in the list.
//! Meant for program start, before other threads exist.
//! A stream whose prefix opens an HTML element ("<" and a letter, as the editor's
//! "<span class=...>") is an HTML stream: the text of each message is passed through
//! escapeHTMLMessage between the prefix and the postfix.
PLEXARYHELPER_EXPORT void setupMessageStreams(std::vector<std::string> &args, bool noTerminalEscapes = false);

//! The text as HTML that shows it as written: "&", "<", ">" and '"' become character
//! references, except for the markup of located errors (DOMEvalException's HTML forms: the
//! spans of the classes PLEXARY_ERROROUTPUT, PLEXARY_SSE, PLEXARY_MSG and PLEXARY_ECOUNT, and
//! links whose target holds no '"', '<' or '>', each closed in order) and character
//! references already there, which pass unchanged; so text escaped once is not escaped
//! again. O(n).
PLEXARYHELPER_EXPORT std::string escapeHTMLMessage(const std::string &text);
//! The text as HTML text or attribute value: every "&", "<", ">" and '"' a character reference.
PLEXARYHELPER_EXPORT std::string escapeHTMLText(const std::string &text);

//! Deprecation notices.
class PLEXARYHELPER_EXPORT Deprecated {
  public:
    //! Reports the use of a deprecated feature on the global deprecation stream: the
    //! lines "Deprecated feature called:", msg and the location of e (or
    //! "(no stack trace available)"). Each notice is printed once per process and stream.
    //! Not thread-safe.
    static void message(const talvix::Atom *ao, const std::string &msg, const xercesc::DOMElement *e = nullptr);

  private:
    static std::set<std::uint64_t> printedMessages;
};

}

#endif
