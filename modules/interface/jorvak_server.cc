/*
 * Holds what the servers share: reading and checking their settings, deciding which clients may
 * talk to the model, and waiting on sockets. Configuration reads the port, the listen address and
 * the allowed peers, and then checks the address and peers together. Both waiting methods work in
 * slices of 200 ms and call the integrator's stopOnUserExitRequest before each, so a user's
 * interrupt ends even an idle run, by an exception thrown through them.
 */
#include "modules/interface/jorvak_server.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <boost/asio/ip/address_v4.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "kernel/core/admissible.h"
#include "kernel/core/xml_util.h"
#include "modules/interface/interface_integrator.h"
#include "modules/interface/namespace.h"

namespace JorvakInterface {

namespace {

std::uint32_t parseAddress(const std::string &text, const char *what) {
  boost::system::error_code ec;
  const auto a = boost::asio::ip::make_address_v4(text, ec);
  if (ec)
    throw std::invalid_argument(std::string(what) + " must be an IPv4 address in dotted form such as 127.0.0.1, not '" +
                                text + "'");
  return a.to_uint();
}

// The whole 127.x.x.x block counts, not just 127.0.0.1.
bool loopback(std::uint32_t a) { return (a >> 24) == 127; }

std::string addressText(std::uint32_t a) { return boost::asio::ip::address_v4(a).to_string(); }

// Runs a setter on the text of a child, the failure located at the child.
template <class F>
void atElement(xercesc::DOMElement *e, F &&set) {
  try {
    set();
  } catch (const std::invalid_argument &error) {
    // The setters throw invalid_argument because they can also be called without XML; here the
    // error gains the element it belongs to.
    throw Plexary::DOMEvalException(error.what(), e);
  }
}

} // namespace

JorvakServer::~JorvakServer() = default;

void JorvakServer::initializeUsingXML(xercesc::DOMElement *element) {
  auto *p = Plexary::wrapElement(element)->getFirstElementChildNamed(interfaceNamespace % "port");
  if (!p) throw Plexary::DOMEvalException("The element 'port' is missing: the port to listen on (0: any free one).", element);
  // As a long, so that a port beyond the int range is refused rather than cut.
  const long value = Plexary::wrapElement(p)->getText<long>();
  atElement(p, [&] { setPort(value); });
  if (auto *a = Plexary::wrapElement(element)->getFirstElementChildNamed(interfaceNamespace % "listenAddress")) {
    const std::string text = Jorvak::getQuotedText(a);
    atElement(a, [&] { setListenAddress(text); });
  }
  for (auto *e = element->getFirstElementChild(); e; e = e->getNextElementSibling())
    if (Plexary::wrapElement(e)->getTagName() == interfaceNamespace % "allowedPeer") {
      const std::string text = Jorvak::getQuotedText(e);
      atElement(e, [&] { addAllowedPeer(text); });
    }
  // Has to come last, as the rule links the listen address with the complete list of peers.
  atElement(element, [&] { checkPeerRules(); });
}

void JorvakServer::setPort(long p) {
  // 0 asks for any free port.
  const std::string problem = Jorvak::settingIntegerWithin("port", p, 0, 65535);
  if (!problem.empty()) throw std::invalid_argument(problem);
  // Cannot cut the value, since the range was checked while it was still a long.
  port = static_cast<int>(p);
}

void JorvakServer::setListenAddress(const std::string &address) {
  listenAddress = parseAddress(address, "listenAddress");
}

void JorvakServer::addAllowedPeer(const std::string &address) {
  allowedPeers.push_back(parseAddress(address, "allowedPeer"));
}

// The setters do not apply this rule themselves, so a listen address may be set before its peers.
void JorvakServer::checkPeerRules() const {
  if (!loopback(listenAddress) && allowedPeers.empty())
    throw std::invalid_argument("listenAddress " + addressText(listenAddress) +
                                " lies off the loopback network: name the clients that may drive the model, "
                                "at least one allowedPeer");
}

bool JorvakServer::allowed(std::uint32_t address) const {
  if (allowedPeers.empty()) return loopback(address);
  for (std::uint32_t a : allowedPeers)
    if (a == address) return true;
  return false;
}

void JorvakServer::listening(const std::string &address, int boundPort) {
  // With port 0 the system picks the port, so the bound one is recorded apart from the configured
  // one.
  listeningPort.store(boundPort);
  if (integrator->msgAct(talvix::Atom::Info))
    integrator->msg(talvix::Atom::Info) << "listening on " << address << ":" << boundPort << std::endl;
}

void JorvakServer::waitReadable(int socket) const {
  for (;;) {
    integrator->stopOnUserExitRequest();
    pollfd p{socket, POLLIN, 0};
    const int n = ::poll(&p, 1, 200);
    // Data, an error or a hang-up all end the wait; the read that follows tells which. A timeout
    // (0) or an interrupting signal goes round again.
    if (n > 0) return;
    if (n < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
  }
}

// Returns the byte count, which is 0 when a TCP peer has closed the connection, or -1 with the
// cause in errno. A timeout is never reported to the caller. When from is given, fromLength must
// hold the size of its storage.
long JorvakServer::receive(int socket, char *buffer, std::size_t n, void *from, unsigned *fromLength) const {
  timeval wait{0, 200000};
  if (::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) return -1;
  for (;;) {
    integrator->stopOnUserExitRequest();
    socklen_t length = fromLength ? *fromLength : 0;
    const ssize_t r = ::recvfrom(socket, buffer, n, 0, static_cast<sockaddr *>(from), from ? &length : nullptr);
    if (fromLength) *fromLength = length;
    if (r >= 0) return r;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
  }
}

} // namespace JorvakInterface
