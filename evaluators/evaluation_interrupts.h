#ifndef EVALUATORS_EVALUATION_INTERRUPTS_H
#define EVALUATORS_EVALUATION_INTERRUPTS_H

// SIGINT and SIGTERM while an embedded interpreter evaluates model code. The interpreters'
// own handlers are not used (Octave's, called outside its main loop, crashed the process);
// instead, for the time of one evaluation, a handler asks the interpreter to interrupt
// itself, so the evaluation ends with the interpreter's interrupt error and the program ends
// or goes on as its error handling says, never by a crash or a signal. The program's own
// handler, if it installed one, runs as well, so it still learns of the signal; a signal the
// program ignores stays ignored. Between evaluations the program's dispositions hold.
//
// interrupt() runs in a signal context: it may only do what is async-signal-safe there.
// Nested evaluations of one interpreter install the handler once.

#include <csignal>

namespace Plexary {

template <void (*interrupt)()>
class EvaluationInterrupts {
  public:
    EvaluationInterrupts() {
      if (state().depth++ > 0)
        return;
      for (int i = 0; i < count; ++i) {
        struct sigaction &before = state().previous[i];
        state().installed[i] = false;
        if (sigaction(signals[i], nullptr, &before) != 0)
          continue;
        if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN)
          continue;
        struct sigaction mine {};
        mine.sa_sigaction = &handler;
        mine.sa_flags = SA_SIGINFO;
        sigemptyset(&mine.sa_mask);
        state().installed[i] = sigaction(signals[i], &mine, nullptr) == 0;
      }
    }
    ~EvaluationInterrupts() {
      if (--state().depth > 0)
        return;
      for (int i = 0; i < count; ++i)
        if (state().installed[i])
          sigaction(signals[i], &state().previous[i], nullptr);
    }
    EvaluationInterrupts(const EvaluationInterrupts &) = delete;
    EvaluationInterrupts &operator=(const EvaluationInterrupts &) = delete;

  private:
    static constexpr int count = 2;
    static constexpr int signals[count] = {SIGINT, SIGTERM};
    struct State {
        int depth = 0;
        bool installed[count] = {false, false};
        struct sigaction previous[count];
    };
    static State &state() {
      static State s;
      return s;
    }
    static void handler(int sig, siginfo_t *info, void *context) {
      interrupt();
      for (int i = 0; i < count; ++i) {
        const struct sigaction &before = state().previous[i];
        if (signals[i] != sig)
          continue;
        if (before.sa_flags & SA_SIGINFO)
          before.sa_sigaction(sig, info, context);
        else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN)
          before.sa_handler(sig);
      }
    }
};

}

#endif
