/*
 * Takes the first allowed connection as the client, then repeats one cycle: gather bytes until
 * tcpRequestLength finds a whole request, pass it to the integrator, write the reply. Bytes beyond
 * the request move to the front of the buffer and begin the next cycle. The lambdas in start share
 * the acceptor, the error code and the flag that says the client has stopped sending, so their
 * order matters: receive first waits in awaitRequest, which also turns away other connections.
 */
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <poll.h>

#include "kernel/core/admissible.h"
#include "modules/interface/interface_integrator.h"
#include "modules/interface/jorvak_server.h"
#include "modules/interface/namespace.h"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace JorvakInterface {

namespace {

bool textRequest(unsigned char code) { return code == 36 || code == 71 || code == 161 || code == 186; }

// Whether c may stand in the text of a vector: numbers (with nan, inf, infinity in any case),
// brackets, separators and blanks.
bool vectorTextByte(char c) {
  if (c >= '0' && c <= '9') return true;
  switch (c) {
    case '+': case '-': case '.': case 'e': case 'E': case 'n': case 'N': case 'a': case 'A': case 'i': case 'I':
    case 'f': case 'F': case 't': case 'T': case 'y': case 'Y': case '(': case ')': case '[': case ',': case ';':
    case ' ': case '\t': case '\r': case '\n':
      return true;
    default:
      return false;
  }
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void fail(const char *step, const boost::system::error_code &ec) {
  throw std::runtime_error(std::string(step) + ": " + ec.message());
}

// The client went away (closed or reset its end): the serving ends as when it closes.
bool clientGone(const boost::system::error_code &ec) {
  return ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::broken_pipe;
}

// Asking for the peer fails when it has already reset the connection, so a substitute text keeps
// the warnings printable.
std::string peerText(const tcp::socket &s) {
  boost::system::error_code ec;
  const tcp::endpoint peer = s.remote_endpoint(ec);
  return ec ? std::string("an unknown peer") : peer.address().to_string() + ":" + std::to_string(peer.port());
}

} // namespace

std::size_t tcpRequestLength(const char *data, std::size_t size) {
  if (size == 0) return 0;
  const auto code = static_cast<unsigned char>(data[0]);
  // One code byte and eight payload bytes: 4 received bytes give 0 (wait), 12 give 9 and leave 3
  // for the next request.
  if (code == 41) return size >= 9 ? 9 : 0;
  if (!textRequest(code)) return size;
  std::size_t i = 1;
  while (i < size && blank(data[i])) ++i;
  // With nothing but the code and blanks so far, a "[" may still follow, so more bytes are needed.
  if (i == size) return 0;
  if (data[i] != '[') return size;
  bool foreign = false;
  for (; i < size; ++i) {
    // The closing bracket wins even after a foreign byte. For code 36, "[0.5]" and code 21 in one
    // receive (7 bytes) the bracket is at index 5, so the length is 6 and the 21 stays for the
    // next request.
    if (data[i] == ']') return i + 1;
    if (!vectorTextByte(data[i])) foreign = true;
  }
  // "[0.2" waits for its rest, whereas "[1;abc" is taken as it is because of the "b"; waiting for
  // a bracket there could leave the client without an answer.
  return foreign ? size : 0;
}

JorvakTcpServer::~JorvakTcpServer() = default;

void JorvakTcpServer::initializeUsingXML(xercesc::DOMElement *element) {
  JorvakServer::initializeUsingXML(element);
  if (auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(interfaceNamespace % "outputPrecision")) {
    const int p = Plexary::wrapElement(e)->getText<int>();
    try {
      setOutputPrecision(p);
    } catch (const std::invalid_argument &error) {
      // Thrown again with the element, so that the message can point at its place in the model.
      throw Plexary::DOMEvalException(error.what(), e);
    }
  }
}

void JorvakTcpServer::setOutputPrecision(int p) {
  const std::string problem = Jorvak::settingIntegerWithin("outputPrecision", p, 0, 30);
  if (!problem.empty()) throw std::invalid_argument(problem);
  outputPrecision = p;
}

void JorvakTcpServer::start() {
  asio::io_context io;
  const tcp::endpoint endpoint(asio::ip::address_v4(listenAddress), static_cast<unsigned short>(port));
  tcp::acceptor acceptor(io);
  boost::system::error_code ec;
  if (acceptor.open(endpoint.protocol(), ec)) fail("open", ec);
  // Lets a new run bind the port while connections of an earlier one still linger in TIME_WAIT.
  if (acceptor.set_option(tcp::acceptor::reuse_address(true), ec)) fail("set_option", ec);
  if (acceptor.bind(endpoint, ec)) fail("bind", ec);
  if (acceptor.listen(128, ec)) fail("listen", ec);
  listening(endpoint.address().to_string(), acceptor.local_endpoint(ec).port());

  tcp::socket connection(io);
  for (;;) {
    // accept blocks without a time limit, so it is entered once a connection is pending; until
    // then waitReadable keeps checking the exit request.
    waitReadable(acceptor.native_handle());
    if (acceptor.accept(connection, ec)) fail("accept", ec);
    const tcp::endpoint peer = connection.remote_endpoint(ec);
    if (!ec && allowed(peer.address().to_v4().to_uint())) break;
    integrator->msg(talvix::Atom::Warn) << "refused the connection of " << peerText(connection) << ": not an allowed peer"
                                        << std::endl;
    // accept needs a socket that is not open, and the loop uses the same one again.
    connection.close(ec);
  }
  if (integrator->msgAct(talvix::Atom::Info))
    integrator->msg(talvix::Atom::Info) << "serving the client " << connection.remote_endpoint(ec) << std::endl;

  // A connection that arrives while one is served is told so and closed: it is never served,
  // and waiting in the backlog it would never learn why.
  const std::string servedClient = peerText(connection);
  auto turnAway = [&] {
    tcp::socket other(io);
    // The connection may be gone by the time it is accepted; that must not disturb the served
    // client.
    if (acceptor.accept(other, ec)) return;
    const std::string who = peerText(other);
    const tcp::endpoint peer = other.remote_endpoint(ec);
    if (!ec && allowed(peer.address().to_v4().to_uint())) {
      const std::string busy = "error: the interface is busy: it serves the client " + servedClient +
                               " until its run ends; connect again then";
      // The extra byte is the terminating zero of c_str, which marks the end of a reply for the
      // client.
      asio::write(other, asio::buffer(busy.c_str(), busy.size() + 1), ec);
      integrator->msg(talvix::Atom::Warn) << "turned away the client " << who << ": the interface is busy serving "
                                          << servedClient << std::endl;
    } else
      integrator->msg(talvix::Atom::Warn) << "refused the connection of " << who << ": not an allowed peer" << std::endl;
    other.close(ec);
  };
  // Until the served client has sent something (or closed), turning away the others meanwhile.
  auto awaitRequest = [&] {
    for (;;) {
      integrator->stopOnUserExitRequest();
      pollfd p[2] = {{connection.native_handle(), POLLIN, 0}, {acceptor.native_handle(), POLLIN, 0}};
      const int n = ::poll(p, 2, 200);
      // A signal interrupts poll with EINTR; the loop then goes round and checks the exit request
      // at once.
      if (n < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
      if (n <= 0) continue;
      if (p[1].revents & POLLIN) turnAway();
      // Any event counts, not just POLLIN: a hang-up or an error must reach receive too, which
      // then reports the end of the connection.
      if (p[0].revents != 0) return;
    }
  };

  ReplyStream reply;
  reply.precision(outputPrecision);
  // One byte more for the zero that ends every request.
  std::unique_ptr<char[]> buffer(new char[maximumRequestLength + 1]);
  char *const data = buffer.get();
  // The first `have` bytes of the buffer are received but not yet handled.
  std::size_t have = 0;
  bool clientClosed = false;
  auto receive = [&](char *at, std::size_t room) -> std::size_t {
    awaitRequest();
    const long n = JorvakServer::receive(connection.native_handle(), at, room);
    if (n < 0 && errno != ECONNRESET) throw std::runtime_error(std::strerror(errno));
    clientClosed = n <= 0;
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  };

  // Requests that came before the client stopped sending are still answered, hence the second
  // condition.
  while (!clientClosed || have > 0) {
    std::size_t length = tcpRequestLength(data, have);
    while (length == 0 && !clientClosed && have < maximumRequestLength) {
      have += receive(data + have, maximumRequestLength - have);
      length = tcpRequestLength(data, have);
    }
    if (length == 0 && clientClosed) {
      if (have == 0) break;
      length = have; // what is left when the client stopped sending
    }
    // Here the buffer is full without a complete request, since a closed client was handled above.
    if (length == 0) {
      // A text payload longer than the buffer: dropped up to its closing "]".
      const char *end = nullptr;
      while (!end && !clientClosed) {
        have = receive(data, maximumRequestLength);
        end = static_cast<const char *>(std::memchr(data, ']', have));
      }
      // With 12 bytes received and the bracket at index 9, two bytes remain; they already belong
      // to the next request.
      const std::size_t rest = end ? have - static_cast<std::size_t>(end + 1 - data) : 0;
      if (rest > 0) std::memmove(data, end + 1, rest);
      have = rest;
      reply.reset();
      integrator->refuseRequest("request longer than " + std::to_string(maximumRequestLength) +
                                  " bytes, discarded up to its closing ']'",
                                reply);
    } else {
      // The byte after the request may be the first of the next one, so it is put back after the
      // call. For a request that fills the buffer it is the extra byte allocated above.
      const char kept = data[length];
      data[length] = 0;
      reply.reset();
      integrator->integratorCommunication(data, data + 1, static_cast<unsigned>(length - 1), reply);
      data[length] = kept;
      have -= length;
      if (have > 0) std::memmove(data, data + length, have);
    }
    asio::write(connection, asio::buffer(reply.data(), reply.size()), ec);
    if (ec) {
      if (!clientGone(ec)) fail("write", ec);
      integrator->msg(talvix::Atom::Warn) << "the client closed the connection before its reply was sent" << std::endl;
      // This ends in the exception below, unless the request just handled was the exit request.
      break;
    }
    if (integrator->getExitRequest()) break;
  }
  connection.close(ec);
  acceptor.close(ec);
  // Only the client's exit request finishes the run; a client that went away left its job undone.
  if (!integrator->getExitRequest())
    throw std::runtime_error("the client " + servedClient +
                             " closed the connection before it asked the run to end (_SI_exitRequest_SI_): the run did "
                             "not finish");
}

} // namespace JorvakInterface
