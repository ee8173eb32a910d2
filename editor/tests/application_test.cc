// The editor's application ends on an exception in words and with status 1: one that escapes
// an event handler ends the event loops, one that ends the process elsewhere (a thread's)
// exits it; neither aborts.
#include "editor/mainwindow/editor_application.h"
#include "editor/core/main_window_interface.h"
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QTimer>

namespace {

using JorvakGUI::EditorApplication;

// One way to fail: raise throws, and said is the message expected for it, without the line end.
struct Failure {
    const char *what;
    std::function<void()> raise;
    std::string said;
};

// One exception for each wording: bad_alloc, which is itself a std::exception but has its own
// text, an ordinary std::exception, whose what() is quoted, and an int, which has no text to
// quote.
const Failure failures[] = {
  {"out of memory", [] { throw std::bad_alloc(); },
   "Out of memory while opening /p/bodies.jvkx: more memory could not be had (the machine's memory or the process's "
   "limit, ulimit -v, is reached)."},
  {"a standard exception", [] { throw std::runtime_error("the widget broke"); },
   "The editor failed while opening /p/bodies.jvkx: the widget broke"},
  {"another exception", [] { throw 7; }, "The editor failed while opening /p/bodies.jvkx: an unknown exception."},
};

// Qt takes argc by reference and needs it and argv as long as the application lives, so they are
// not locals.
int argc = 1;
char name[] = "jorvakgui";
char *argv[] = {name, nullptr};

TEST(EditorApplication, AnExceptionFromAnEventHandlerEndsTheLoopWithStatus1AndSaysWhatTheEditorDid) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  for (const Failure &f : failures) {
    SCOPED_TRACE(f.what);
    // Set anew in each round, because the failure is expected to clear it and a leftover false
    // would satisfy the check below.
    JorvakGUI::MainWindowInterface::exitOK = true;
    EditorApplication app(argc, argv);
    EditorApplication::setDoing("opening /p/bodies.jvkx");
    bool after = false;
    // Fires once exec() runs the loop, so the exception leaves an event handler and not the test
    // body.
    QTimer::singleShot(0, &app, f.raise);
    // The loop ends by the failure, not by this later timer.
    QTimer::singleShot(5000, &app, [&after] {
      after = true;
      QCoreApplication::exit(0);
    });
    testing::internal::CaptureStderr();
    const int status = EditorApplication::exec();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(after);
    EXPECT_FALSE(JorvakGUI::MainWindowInterface::exitOK);
    EXPECT_EQ(said, f.said + "\n");
  }
}

TEST(EditorApplicationDeathTest, AnExceptionThatEndsAThreadExitsWithStatus1InWords) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Runs the death test in a freshly executed process instead of a bare fork, which is unreliable
  // once threads exist.
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  for (const Failure &f : failures) {
    SCOPED_TRACE(f.what);
    // An exception that leaves a thread's function calls std::terminate, so join() does not return
    // and the exit status has to come from the application's handling. The message is matched as a
    // part of the output, since other lines may surround it.
    EXPECT_EXIT(
      {
        EditorApplication app(argc, argv);
        EditorApplication::setDoing("opening /p/bodies.jvkx");
        std::thread(f.raise).join();
      },
      testing::ExitedWithCode(1), testing::HasSubstr(f.said));
  }
}

}
