// An evaluation lent to another thread: interruptLent from the lending thread ends an endless
// one with the interpreter's interrupt error, the interpreter serves the lending thread again
// afterwards, and an interrupt asked for when nothing runs reaches no later evaluation.

#include <gtest/gtest.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "preprocessor/eval.h"

using namespace std;
using namespace Plexary;

namespace {

struct Endless {
    const char *evaluator;
    const char *code;
    const char *interrupted;
    // A loop long enough for an interrupt still pending to cut it short; its value is 100000.
    const char *counting;
};

const Endless endless[] = {
  {"python", "while True:\n  pass\nret = 1", "KeyboardInterrupt", "ret = 0\nfor i in range(100000):\n  ret += 1"},
  {"octave", "while true, end; ret = 1", "Interrupt exception", "ret = 0; for i = 1:100000, ret = ret + 1; end"},
};

// Runs `work` on a thread of its own with the interpreter lent to it; true when it ended
// within a minute (interruptLent asked every 20 ms when `interrupt`).
bool runLent(const shared_ptr<Eval> &eval, const function<void()> &work, bool interrupt) {
  atomic<bool> done{false};
  {
    shared_ptr<void> loan = eval->lendInterpreter();
    thread worker([&] {
      eval->runLent(work);
      done = true;
    });
    for (int i = 0; i < 3000 && !done; ++i) {
      this_thread::sleep_for(chrono::milliseconds(20));
      if (interrupt)
        eval->interruptLent();
    }
    if (!done)
      worker.detach();
    else
      worker.join();
  }
  return done;
}

TEST(LentEvaluation, AnInterruptEndsAnEndlessEvaluationOfTheOtherThread) {
  for (const Endless &c : endless) {
    SCOPED_TRACE(c.evaluator);
    auto eval = Eval::createEvaluator(c.evaluator);
    struct sigaction intBefore {}, termBefore {}, intAfter {}, termAfter {};
    ASSERT_EQ(sigaction(SIGINT, nullptr, &intBefore), 0);
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &termBefore), 0);
    string error;
    bool interruptedType = false;
    ASSERT_TRUE(runLent(eval, [&] {
      try {
        eval->eval(c.code);
      } catch (const EvaluationInterrupted &e) {
        interruptedType = true;
        error = e.what();
      } catch (const exception &e) {
        error = e.what();
      }
    }, true));
    EXPECT_NE(error.find(c.interrupted), string::npos) << error;
    // An interrupt is not taken for a value that cannot be evaluated.
    EXPECT_TRUE(interruptedType) << error;
    // The interpreter's recovery leaves the program's dispositions: a later SIGINT reaches no
    // handler of the interpreter (which crashed the editor after its Stop).
    ASSERT_EQ(sigaction(SIGINT, nullptr, &intAfter), 0);
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &termAfter), 0);
    EXPECT_EQ(intAfter.sa_handler, intBefore.sa_handler);
    EXPECT_EQ(termAfter.sa_handler, termBefore.sa_handler);

    // The lending thread evaluates again, and so does a lent thread.
    EXPECT_EQ(eval->cast<double>(eval->eval("2*3")), 6.0);
    double lent = 0;
    ASSERT_TRUE(runLent(eval, [&] { lent = eval->cast<double>(eval->eval("4+1")); }, false));
    EXPECT_EQ(lent, 5.0);

    // Nothing runs lent: the request is no one's, and the next evaluations are not cut short.
    eval->interruptLent();
    EXPECT_EQ(eval->cast<double>(eval->eval(c.counting)), 100000.0);
    ASSERT_TRUE(runLent(eval, [&] { lent = eval->cast<double>(eval->eval(c.counting)); }, false));
    EXPECT_EQ(lent, 100000.0);
  }
}

}
