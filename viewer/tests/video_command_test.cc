// The video command: the template's words and placeholders, and its run as argument vectors
// in the frames' directory, without a shell.
#include "viewer/window/video_command.h"
#include <cstdlib>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include "testsupport/temp_directory.h"
#include "viewer/tests/message_capture.h"

namespace {

using GlimraGUI::runVideoCommands;
using GlimraGUI::videoCommands;

// The unquoted %O is filled with a path that holds a blank and still comes out as one word, so
// blanks in a path split nothing. 2048 * 1024 appears as 2097152 and the rate 25 as 25.0.
TEST(VideoCommand, WordsQuotesAndPlaceholders) {
  struct Case {
    const char *templ;
    std::vector<QStringList> expected;
  };
  // A placeholder inside a word keeps the text around it (x=%Fy gives x=25.0y), an && with nothing
  // on one side adds no empty command, and a quote left open takes the rest of the line.
  const Case cases[] = {
    {"enc -r %F -b %B %O && enc2 'two words' \"%O\"",
     {{"enc", "-r", "25.0", "-b", "2097152", "/v/a b.webm"}, {"enc2", "two words", "/v/a b.webm"}}},
    {"  enc   x=%Fy  ", {{"enc", "x=25.0y"}}},
    {"&& enc &&", {{"enc"}}},
    {"enc 'unterminated quote", {{"enc", "unterminated quote"}}},
    {"", {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(videoCommands(c.templ, "/v/a b.webm", 2048LL * 1024, 25), c.expected) << c.templ;
}

class VideoRun : public testing::Test {
  protected:
    void SetUp() override {
      for (int i = 0; i < 16; ++i)
        jorvak_test::writeFile(frames / QString("glimra_%1.png").arg(i, 6, 10, QChar('0')).toStdString(), "png");
      // The value is a path prefix, not a file: the tests read the encoder's records from enc.args
      // and enc.files in this directory.
      setenv("FAKE_ENCODER_LOG", (log / "enc").c_str(), 1);
    }
    // The environment belongs to the whole process, so what one test sets must not reach the next.
    void TearDown() override {
      unsetenv("FAKE_ENCODER_LOG");
      unsetenv("FAKE_ENCODER_STATUS");
    }
    // One entry per line that is not empty; a file that cannot be opened fails the test and gives
    // an empty list.
    static QStringList lines(const std::string &file) {
      QFile f(QString::fromStdString(file));
      EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
      return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    jorvak_test::TestDirectory frames{"glimra-frames-", jorvak_test::TestDirectory::Home::keep};
    jorvak_test::TestDirectory log{"glimra-encoder-", jorvak_test::TestDirectory::Home::keep};
};

// A file name that a shell would run as a command stays one inert argument.
TEST_F(VideoRun, EncoderGetsTheFramesAndTheOutputAsOneArgument) {
  const QString output = QString::fromStdString(log / "a b;$(touch X).webm");
  const QString cwd = QDir::currentPath();
  auto commands = videoCommands(QString("%1 -framerate %F -i glimra_%06d.png %O").arg(FAKE_ENCODER), output, 1024, 25);
  ASSERT_TRUE(runVideoCommands(commands, QString::fromStdString(frames.path())));
  QStringList args = lines(log / "enc.args");
  EXPECT_EQ(args, QStringList({"-framerate", "25.0", "-i", "glimra_%06d.png", output}));
  QStringList files = lines(log / "enc.files");
  // Fatal, because front() and back() below need a list that is not empty.
  ASSERT_EQ(files.size(), 16);
  EXPECT_EQ(files.front(), "glimra_000000.png");
  EXPECT_EQ(files.back(), "glimra_000015.png");
  // A shell running the name would create X in its working directory, so the frames', the log's
  // and the test's own directory are each checked.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(frames / "X")));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(log / "X")));
  EXPECT_FALSE(QFile::exists(cwd + "/X"));
  EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST_F(VideoRun, FailingOrMissingEncoderStopsTheChain) {
  setenv("FAKE_ENCODER_STATUS", "1", 1);
  auto commands = videoCommands(QString("%1 first && %1 second").arg(FAKE_ENCODER), "out.webm", 1, 1);
  EXPECT_FALSE(runVideoCommands(commands, QString::fromStdString(frames.path())));
  EXPECT_EQ(lines(log / "enc.args"), QStringList({"first"})); // the second never ran

  glimra_test::MessageCapture warn(talvix::Atom::Warn);
  EXPECT_FALSE(runVideoCommands({{"/nonexistent/encoder", "x"}}, QString::fromStdString(frames.path())));
  // rfind from position 0 matches at the start only, which leaves the reason after the colon open.
  EXPECT_EQ(warn.text().rfind("Could not start '/nonexistent/encoder': ", 0), 0u) << warn.text();
}

}
