#ifndef JORVAK_INTERFACE_JORVAK_SERVER_H
#define JORVAK_INTERFACE_JORVAK_SERVER_H

// The servers of the interface integrator: they carry requests between one client and the
// integrator's integratorCommunication over TCP or UDP (Boost.Asio, used synchronously in the
// runner's thread). start blocks until the serving ends and leaves its sockets closed on every
// way out.
//
// Safe by default: a server listens on 127.0.0.1 unless listenAddress names another IPv4
// address; a listen address off the loopback network needs at least one allowedPeer. Clients
// are taken from the allowed peers only (from the loopback network when none is listed); a
// connection or datagram of any other sender is closed or dropped with a warning and no reply.
// The port is 0 to 65535; 0 lets the system choose, and every server prints
// "listening on <address>:<port>" on the info stream once it listens. Waiting (accept, receive)
// lasts at most 200 ms at a time, between which the user's exit request is checked.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "modules/interface/export.h"
#include "xmlhelper/dom.h"

namespace JorvakInterface {

class InterfaceIntegrator;

class JORVAK_INTERFACE_EXPORT JorvakServer {
 public:
  explicit JorvakServer(InterfaceIntegrator *integrator_) : integrator(integrator_) {}
  virtual ~JorvakServer();
  JorvakServer(const JorvakServer &) = delete;
  JorvakServer &operator=(const JorvakServer &) = delete;

  //! The settings every server has: port (required), listenAddress, allowedPeer (any number);
  //! each refused at its element.
  virtual void initializeUsingXML(xercesc::DOMElement *element);
  //! Serves until the serving ends. The base serves nothing.
  virtual void start() {}

  //! 0 to 65535, else std::invalid_argument.
  void setPort(long p);
  //! An IPv4 address in dotted form, else std::invalid_argument.
  void setListenAddress(const std::string &address);
  void addAllowedPeer(const std::string &address);
  //! A listen address off the loopback network without an allowed peer: std::invalid_argument.
  void checkPeerRules() const;

  //! The port listened on once start listens (the one chosen by the system for port 0), -1
  //! before; may be read from another thread.
  int getListeningPort() const { return listeningPort.load(); }

 protected:
  // Whether a sender of this IPv4 address (host order) may be served.
  bool allowed(std::uint32_t address) const;
  // Records and prints the port listened on.
  void listening(const std::string &address, int boundPort);
  // Waits until the socket has something to read, at most 200 ms at a time; between the waits
  // the user's exit request ends the serving (InterfaceIntegrator::stopOnUserExitRequest).
  void waitReadable(int socket) const;
  // A receive that blocks at most 200 ms at a time (a timeout of the socket, so that a request
  // that is there costs one call), checking the exit request between the waits as above. The
  // bytes received (0: the peer closed), or -1 with errno set. `from` (may be null) receives
  // the sender's address, `fromLength` its size.
  long receive(int socket, char *buffer, std::size_t n, void *from = nullptr, unsigned *fromLength = nullptr) const;

  InterfaceIntegrator *integrator;
  int port{0};
  std::uint32_t listenAddress{0x7f000001};
  std::vector<std::uint32_t> allowedPeers;
  std::atomic<int> listeningPort{-1};
};

//! One client over TCP: the first connection of an allowed peer is served until it closes or
//! asks to exit. Requests are framed as described at tcpRequestLength. A connection of an
//! allowed peer that arrives meanwhile gets "error: the interface is busy: ..." (and its zero
//! byte) and is closed. The run is finished only by the client's exit request: when the client
//! goes away before it, start throws (the run ends with an error).
class JORVAK_INTERFACE_EXPORT JorvakTcpServer : public JorvakServer {
 public:
  explicit JorvakTcpServer(InterfaceIntegrator *integrator_) : JorvakServer(integrator_) {}
  ~JorvakTcpServer() override;
  //! The common settings, then outputPrecision (0 to 30, default 18).
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void start() override;
  void setOutputPrecision(int p);

 private:
  int outputPrecision{18};
};

//! Datagrams: the first allowed sender is served (each request one datagram, each reply one
//! datagram to it) until it asks to exit; datagrams of other senders are dropped with a warning.
//! A reply longer than a datagram can carry is answered with an error that points to TCP.
class JorvakUdpServer : public JorvakServer {
 public:
  explicit JorvakUdpServer(InterfaceIntegrator *integrator_) : JorvakServer(integrator_) {}
  ~JorvakUdpServer() override;
  void start() override;
};

//! The size of the receive buffer of both servers: the longest request.
constexpr std::size_t maximumRequestLength = 1048576;
//! The longest UDP payload over IPv4.
constexpr std::size_t maximumDatagramLength = 65507;

//! The framing of requests on a TCP connection: how many of the `size` bytes received at `data`
//! form the first request, or 0 when it needs more bytes. A request is what one receive brings,
//! except that a text payload of the requests 36, 71, 161 and 186 that begins with "[" ends at its
//! first "]" (and takes what arrives until then), unless a byte that no vector text holds comes
//! first (the text is wrong whatever follows: the request is what has arrived), and that the
//! payload of request 41 is its 8 bytes. Bytes after a complete request begin the next one.
JORVAK_INTERFACE_EXPORT std::size_t tcpRequestLength(const char *data, std::size_t size);

} // namespace JorvakInterface

#endif
