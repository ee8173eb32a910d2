/*
 * Serves one UDP client until an exit is requested. start opens and binds the socket, reports
 * where it listens, then loops: receive a datagram, check its sender, pass the request to the
 * integrator and send one datagram back. The first allowed sender becomes the client and stays it
 * until the loop ends; datagrams of others are logged and dropped. Errors in opening, binding,
 * receiving and sending leave start as a std::runtime_error.
 */
#include <cerrno>
#include <memory>

#include <netinet/in.h>
#include <stdexcept>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include "modules/interface/interface_integrator.h"
#include "modules/interface/jorvak_server.h"

namespace asio = boost::asio;
using asio::ip::udp;

namespace JorvakInterface {

namespace {

[[noreturn]] void fail(const char *step, const boost::system::error_code &ec) {
  throw std::runtime_error(std::string(step) + ": " + ec.message());
}

std::string text(const udp::endpoint &e) { return e.address().to_string() + ":" + std::to_string(e.port()); }

} // namespace

JorvakUdpServer::~JorvakUdpServer() = default;

void JorvakUdpServer::start() {
  asio::io_context io;
  const udp::endpoint endpoint(asio::ip::address_v4(listenAddress), static_cast<unsigned short>(port));
  udp::socket socket(io);
  boost::system::error_code ec;
  if (socket.open(endpoint.protocol(), ec)) fail("open", ec);
  if (socket.bind(endpoint, ec)) fail("bind", ec);
  // The port is read back from the socket, so that a configured port 0 is announced as the one the
  // system picked.
  listening(endpoint.address().to_string(), socket.local_endpoint(ec).port());

  ReplyStream reply;
  // One byte more than the longest request, for the 0 written behind a datagram of full length.
  std::unique_ptr<char[]> buffer(new char[maximumRequestLength + 1]);
  char *const data = buffer.get();
  udp::endpoint client, sender;
  bool serving = false;
  for (;;) {
    sockaddr_in from{};
    unsigned fromLength = sizeof from;
    const long received = receive(socket.native_handle(), data, maximumRequestLength, &from, &fromLength);
    if (received < 0) fail("receive_from", boost::system::error_code(errno, boost::system::system_category()));
    const std::size_t n = static_cast<std::size_t>(received);
    sender = udp::endpoint(asio::ip::address_v4(ntohl(from.sin_addr.s_addr)), ntohs(from.sin_port));
    if (!allowed(sender.address().to_v4().to_uint())) {
      integrator->msg(talvix::Atom::Warn) << "dropped a datagram of " << text(sender) << ": not an allowed peer"
                                          << std::endl;
      continue;
    }
    if (!serving) {
      client = sender;
      serving = true;
      if (integrator->msgAct(talvix::Atom::Info))
        integrator->msg(talvix::Atom::Info) << "serving the client " << text(client) << std::endl;
    } else if (sender != client) {
      integrator->msg(talvix::Atom::Warn) << "dropped a datagram of " << text(sender) << ": serving " << text(client)
                                          << " only" << std::endl;
      continue;
    }
    // An empty datagram is the request 0 without payload.
    data[n] = 0;
    if (n == 0) data[1] = 0;
    reply.reset();
    // The first byte is the request, the rest its payload: 5 received bytes leave a payload of 4.
    integrator->integratorCommunication(data, data + 1, n > 0 ? static_cast<unsigned>(n - 1) : 0, reply);
    if (reply.size() > maximumDatagramLength) {
      const std::size_t size = reply.size();
      // The refusal replaces the long reply, so the client still gets an answer.
      reply.reset();
      integrator->refuseRequest("a reply of " + std::to_string(size) + " bytes is longer than a datagram carries (" +
                                  std::to_string(maximumDatagramLength) + "): use the TCP server for replies this long",
                                reply);
    }
    socket.send_to(asio::buffer(reply.data(), reply.size()), client, 0, ec);
    if (ec) fail("send_to", ec);
    // Tested after sending, so the client still gets the reply to the request that ended the run.
    if (integrator->getExitRequest()) break;
  }
  socket.close(ec);
}

} // namespace JorvakInterface
