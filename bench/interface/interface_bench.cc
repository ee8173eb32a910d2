// BM_RawDerivativeRoundTrip: one request 86 (the state derivative of two states as raw bytes,
// a reply of 17 bytes) to the interface integrator serving in a thread of this process, from a
// client on a loopback TCP connection; /1 with the communication log on.
// BM_EchoRoundTrip: the same client against a plain Boost.Asio echo that answers each byte
// with 17 bytes: the transport alone. The difference of the two is the integrator's share.
//
// BM_TextReply: the reply of request 141 (outputs gathered, 10000 values written as text with
// 18 digits) against BM_SnprintfLoop, which only writes the same values with "%.18e".
//
// BM_EulerOverTcp: explicit Euler with step 1e-3 over 1 s (1000 steps: raw time, state as
// text, plot, raw derivative), the client in this thread, against BM_EulerInProcess, the
// kernel's explicit Euler on the same system; counter us_per_step.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "kernel/integrators/explicit_euler_integrator.h"
#include "modules/control/signal.h"
#include "modules/interface/interface_integrator.h"
#include "modules/interface/jorvak_server.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/temp_directory.h"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// A mass of 1 on a spring of 4 as states of their own: x' = (x1, -4 x0), x(0) = (1, 0).
std::unique_ptr<jorvak_test::EventSystem> oscillator(int inputs = 0) {
  talvix::SqrMat A(2);
  A(0, 1) = 1;
  A(1, 0) = -4;
  auto s = std::make_unique<jorvak_test::EventSystem>("Oscillator");
  s->addLink(new jorvak_test::LinearStates("X", A, talvix::Vec({1, 0})));
  if (inputs > 0) {
    auto *wide = new JorvakControl::ExternSignalSource("Wide");
    wide->setSourceSize(inputs);
    s->addLink(wide);
  }
  s->initialize();
  return s;
}

// A thread that blocks the program's signals and keeps its error for the benchmark.
class Worker {
 public:
  template <class F>
  explicit Worker(F &&body) {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    thread = std::thread([this, body = std::forward<F>(body)]() mutable {
      try {
        body();
      } catch (const std::exception &e) {
        error = e.what();
      } catch (...) {
        error = "unknown error";
      }
    });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  ~Worker() {
    if (thread.joinable()) thread.join();
  }
  std::string join() {
    thread.join();
    return error;
  }

 private:
  std::thread thread;
  std::string error;
};

// The interface integrator on `system`, serving one TCP client in a worker thread.
struct Served {
  explicit Served(jorvak_test::EventSystem &system) {
    integrator.setSystem(&system);
    auto server = std::make_unique<JorvakInterface::JorvakTcpServer>(&integrator);
    tcp = server.get();
    integrator.setServer(std::move(server));
    integrator.setInputSignalNames({"/ExternSignalSource[Wide]"});
    integrator.setOutputSignalNames({"/Signal[Wide]"});
    integrator.setMessageStreamActive(talvix::Atom::Info, false);
    integrator.setMessageStreamActive(talvix::Atom::Warn, false);
    worker = std::make_unique<Worker>([this] { integrator.integrate(); });
    for (int i = 0; tcp->getListeningPort() < 0; ++i) {
      if (i == 5000) throw std::runtime_error("the interface server does not listen");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  int port() const { return tcp->getListeningPort(); }
  JorvakInterface::InterfaceIntegrator integrator;
  JorvakInterface::JorvakTcpServer *tcp;
  std::unique_ptr<Worker> worker;
};

// A blocking client: requests and replies (text up to the zero byte, raw of a known length).
class Client {
 public:
  explicit Client(int port) : socket(io) {
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)));
    socket.set_option(tcp::no_delay(true));
  }
  void send(const void *data, std::size_t n) { asio::write(socket, asio::buffer(data, n)); }
  void send(unsigned char code, const std::string &payload = "") {
    std::string r(1, static_cast<char>(code));
    send((r + payload).data(), payload.size() + 1);
  }
  // Reads a reply of exactly n bytes.
  const char *raw(std::size_t n) {
    asio::read(socket, asio::buffer(buffer, n));
    return buffer;
  }
  // Reads a text reply up to its zero byte.
  std::string text() {
    std::string r;
    for (char c = 1; c != 0;) {
      asio::read(socket, asio::buffer(&c, 1));
      if (c) r += c;
    }
    return r;
  }

 private:
  asio::io_context io;
  tcp::socket socket;
  char buffer[1 << 16];
};

void BM_RawDerivativeRoundTrip(benchmark::State &state) {
  jorvak_test::WorkingDirectory in("jorvak-bench-interface-");
  auto system = oscillator();
  Served served(*system);
  Client client(served.port());
  if (state.range(0) == 0) {
    client.send(181);
    client.raw(1);
  }
  const unsigned char request = 86;
  for (auto _ : state) {
    client.send(&request, 1);
    benchmark::DoNotOptimize(client.raw(17));
  }
  client.send(131);
  client.raw(1);
  const std::string error = served.worker->join();
  if (!error.empty()) state.SkipWithError(error.c_str());
  state.SetLabel(state.range(0) ? "log on" : "log off");
}
BENCHMARK(BM_RawDerivativeRoundTrip)->Arg(0)->Arg(1)->UseRealTime();

void BM_EchoRoundTrip(benchmark::State &state) {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  const int port = acceptor.local_endpoint().port();
  Worker echo([&] {
    tcp::socket s(io);
    acceptor.accept(s);
    char request[1 << 16];
    const char reply[17] = {};
    boost::system::error_code ec;
    for (;;) {
      s.read_some(asio::buffer(request), ec);
      if (ec) return;
      asio::write(s, asio::buffer(reply, sizeof reply), ec);
      if (ec) return;
    }
  });
  {
    Client client(port);
    const unsigned char request = 86;
    for (auto _ : state) {
      client.send(&request, 1);
      benchmark::DoNotOptimize(client.raw(17));
    }
  }
}
BENCHMARK(BM_EchoRoundTrip)->UseRealTime();

constexpr int wide = 10000;

std::vector<double> values() {
  std::vector<double> v(wide);
  for (int i = 0; i < wide; ++i) v[i] = (i % 2 ? -1 : 1) * (i + 1) / 7.0 * 1e-5;
  return v;
}

void BM_TextReply(benchmark::State &state) {
  jorvak_test::WorkingDirectory in("jorvak-bench-interface-");
  auto system = oscillator(wide);
  JorvakInterface::InterfaceIntegrator integrator;
  integrator.setSystem(system.get());
  integrator.setMessageStreamActive(talvix::Atom::Info, false);
  integrator.setInputSignalNames({"/ExternSignalSource[Wide]"});
  integrator.setOutputSignalNames({"/Signal[Wide]"});
  integrator.resolveInputOutputNames();
  JorvakInterface::ReplyStream reply;
  std::string set = "\xa1[";
  for (double v : values()) {
    char b[32];
    std::snprintf(b, sizeof b, "%.17g;", v);
    set += b;
  }
  set.back() = ']';
  set.push_back('\0');
  char off[2] = {'\xb5', 0}, get[2] = {'\x8d', 0};
  integrator.integratorCommunication(off, off + 1, 0, reply);
  reply.reset();
  integrator.integratorCommunication(set.data(), set.data() + 1, static_cast<unsigned>(set.size() - 2), reply);
  for (auto _ : state) {
    reply.reset();
    integrator.integratorCommunication(get, get + 1, 0, reply);
    benchmark::DoNotOptimize(reply.data());
  }
  state.counters["bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_TextReply);

void BM_SnprintfLoop(benchmark::State &state) {
  const std::vector<double> v = values();
  std::vector<char> out(static_cast<std::size_t>(wide) * 32);
  for (auto _ : state) {
    char *p = out.data();
    *p++ = '[';
    for (int i = 0; i < wide; ++i) {
      if (i) *p++ = ';';
      p += std::snprintf(p, 32, "%.18e", v[i]);
    }
    *p++ = ']';
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_SnprintfLoop);

constexpr int steps = 1000;

void BM_EulerOverTcp(benchmark::State &state) {
  jorvak_test::WorkingDirectory in("jorvak-bench-interface-");
  for (auto _ : state) {
    auto system = oscillator();
    Served served(*system);
    Client client(served.port());
    client.send(181);
    client.raw(1);
    double z[2] = {1, 0}, t = 0;
    const double dt = 1e-3;
    char text[80];
    while (1.0 > t) {
      unsigned char setTime[9] = {41};
      std::memcpy(setTime + 1, &t, 8);
      client.send(setTime, 9);
      client.raw(1);
      std::snprintf(text, sizeof text, "[%.17g;%.17g]", z[0], z[1]);
      client.send(71, text);
      client.raw(1);
      client.send(121);
      client.raw(1);
      client.send(86);
      double zd[2];
      std::memcpy(zd, client.raw(17), 16);
      for (int i = 0; i < 2; ++i) z[i] += dt * zd[i];
      t = t + dt;
    }
    client.send(131);
    client.raw(1);
    const std::string error = served.worker->join();
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["us_per_step"] =
    benchmark::Counter(steps / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EulerOverTcp)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EulerInProcess(benchmark::State &state) {
  for (auto _ : state) {
    auto system = oscillator();
    Jorvak::ExplicitEulerIntegrator euler;
    euler.setSystem(system.get());
    euler.setEndTime(1);
    euler.setPlotStepSize(1e-3);
    euler.setStepSize(1e-3);
    euler.setMessageStreamActive(talvix::Atom::Status, false);
    euler.integrate();
    benchmark::DoNotOptimize(system->getState().begin());
  }
  state.counters["us_per_step"] =
    benchmark::Counter(steps / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EulerInProcess)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
