#include "xmlhelper/message_streams.h"
#include <algorithm>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/functional/hash.hpp>
#include <boost/regex.hpp>
#include "xmlhelper/dom.h"

namespace Plexary {

std::set<std::uint64_t> Deprecated::printedMessages;

void setupMessageStreams(std::vector<std::string> &args, bool noTerminalEscapes) {
  using talvix::Atom;
  const bool tty = isatty(1);
  auto isOption = [](const std::string &a) { return a == "--stdout" || a == "--stderr"; };
  if (std::none_of(args.begin(), args.end(), isOption)) {
    const std::string esc = (noTerminalEscapes || !tty) ? "" : "\x1b[K";
    for (const std::string &a : {std::string("--stdout"), "info~" + esc + "Info: ~", std::string("--stderr"),
                                 "warn~" + esc + "Warn: ~", std::string("--stderr"), "error~" + esc + "~",
                                 std::string("--stderr"), "depr~" + esc + "Depr: ~", std::string("--stdout"),
                                 "status~" + esc + "~\r"})
      args.push_back(a);
  }

  for (int type = 0; type < static_cast<int>(Atom::TALVIX_ATOM_MSGTYPE_SIZE); ++type)
    Atom::setCurrentMessageStream(static_cast<Atom::MsgType>(type), std::make_shared<bool>(false),
                                  std::make_shared<std::ostream>(std::cout.rdbuf()));

  // Greedy: the prefix is the text between the last two "~", the postfix follows the last
  // one; "." matches every character, line ends included.
  static const boost::regex framing(".*~(.*)~(.*)", boost::regex::perl);
  static const std::pair<const char *, Atom::MsgType> typeNames[] = {
      {"info~", Atom::Info},   {"warn~", Atom::Warn},       {"debug~", Atom::Debug},
      {"error~", Atom::Error}, {"depr~", Atom::Deprecated}, {"status~", Atom::Status},
  };
  while (true) {
    auto it = std::find_if(args.begin(), args.end(), isOption);
    if (it == args.end())
      break;
    std::ostream &target = *it == "--stdout" ? std::cout : std::cerr;
    if (it + 1 == args.end())
      throw std::runtime_error("Invalid argument: " + *it + " ");
    const std::string &value = *(it + 1);
    const auto name = std::find_if(std::begin(typeNames), std::end(typeNames),
                                   [&](const auto &t) { return boost::starts_with(value, t.first); });
    if (name == std::end(typeNames))
      throw std::runtime_error("Unknown message stream.");
    boost::smatch m;
    if (!boost::regex_match(value, m, framing))
      throw std::runtime_error("Invalid argument: " + *it + " " + value);
    auto stream = std::make_shared<talvix::PrePostfixedStream>(m[1].str(), m[2].str(), target);
    Atom::setCurrentMessageStream(name->second, std::make_shared<bool>(true), stream);
    args.erase(it, it + 2);
  }
}

void Deprecated::message(const talvix::Atom *, const std::string &msg, const xercesc::DOMElement *e) {
  const std::string location = e ? std::string(DOMEvalException("", e).what()) : "(no stack trace available)";
  std::ostream &stream = talvix::Atom::msgStatic(talvix::Atom::Deprecated);
  std::size_t key = 0;
  boost::hash_combine(key, &stream);
  const std::string text = msg + "\n" + location;
  boost::hash_combine(key, boost::hash_range(text.begin(), text.end()));
  if (!printedMessages.insert(key).second)
    return;
  stream << "Deprecated feature called:" << std::endl;
  stream << msg << std::endl;
  stream << location << std::endl;
}

}
