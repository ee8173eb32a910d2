#ifndef JORVAK_TESTSUPPORT_MODEL_RUN_TEST_H
#define JORVAK_TESTSUPPORT_MODEL_RUN_TEST_H

// Header only: the fixture of tests that run a runner program on model files in a fresh
// directory and read what it wrote with h5py, and the table of faulty variants of a model
// that each end the run with a located message.

#include <cctype>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/child_process.h"
#include "testsupport/run_directory_test.h"
#include "testsupport/temp_directory.h"

namespace jorvak_test {

// What every check script starts with: reading series by their column labels, visualisation
// rows by the path of their drawing and a visualisation file by XPath.
inline const std::string h5pyPrelude = R"py(
import h5py, numpy as np, subprocess
def text(x):
    return x.decode() if isinstance(x, bytes) else x
def labels(d):
    return [text(x) for x in d.attrs["Column Label"]]
def col(d, label):
    return d[:, labels(d).index(label)]
def vec(d, name):
    return np.column_stack([col(d, name + " (" + c + ")") for c in "xyz"])
def columns(d, label):
    idx = [i for i, x in enumerate(labels(d)) if x.startswith(label)]
    assert idx, (label, labels(d))
    return d[:, idx]
def drawing(g, path):
    found = []
    g.visititems(lambda n, o: found.append(o) if isinstance(o, h5py.Dataset) and n.endswith(path + "/data") else None)
    assert len(found) == 1, (path, found)
    return found[0][:]
def xpath(file, expr):
    return subprocess.run(["xmllint", "--xpath", expr, file], capture_output=True, text=True).stdout.strip()
def close(a, b, tol, what):
    assert np.allclose(a, b, rtol=0, atol=tol), (what, np.max(np.abs(np.asarray(a) - np.asarray(b))))
)py";

class ModelRunTest : public RunDirectoryTest {
 protected:
  // `runner` is the program's path; `prelude` follows h5pyPrelude in every check script.
  explicit ModelRunTest(std::string runner, std::string prelude = "")
      : runner_(std::move(runner)), prelude_(std::move(prelude)) {}

  // The runner's exit status and its merged output.
  RunResult runRunner(const std::string &file) const {
    return run(runner_, {file}, {}, ChildProcess::Errors::merge);
  }
  // Runs a model that must succeed; its output on failure.
  void runModel(const std::string &file) const {
    const RunResult r = runRunner(file);
    ASSERT_EQ(r.status, 0) << r.output;
  }
  // Runs a model that must fail with `message` located by `where` (an element path or a
  // file:line part).
  void expectLocatedFailure(const std::string &file, const std::string &message, const std::string &where) const {
    const RunResult r = runRunner(file);
    EXPECT_NE(r.status, 0) << message << ": " << r.output;
    EXPECT_NE(r.output.find(message), std::string::npos) << message << ": " << r.output;
    EXPECT_NE(r.output.find(where), std::string::npos) << message << ": " << r.output;
  }
  // Runs a model whose input the reader must refuse: exit status 1 (never a signal), `message`
  // located by `where`.
  void expectRefused(const std::string &file, const std::string &message, const std::string &where) const {
    const RunResult r = runRunner(file);
    EXPECT_TRUE(r.exited()) << "ended by signal " << r.signal << ": " << message << ": " << r.output;
    EXPECT_EQ(r.status, 1) << message << ": " << r.output;
    EXPECT_NE(r.output.find(message), std::string::npos) << message << ": " << r.output;
    EXPECT_NE(r.output.find(where), std::string::npos) << where << ": " << r.output;
  }
  void check(const std::string &script) const { python(h5pyPrelude + prelude_ + script); }
  // Copies `source` (a model file) into the run directory under its own name with each text of
  // `edits` replaced once (each must be there), runs it and gives the run; `text` gets the
  // copy's text, for the lines of its elements.
  RunResult runEdited(const std::string &source, const std::vector<std::pair<std::string, std::string>> &edits,
                      std::string &text) const {
    text = readFile(source);
    for (const auto &[from, to] : edits) {
      const auto at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    const std::string file = source.substr(source.rfind('/') + 1);
    writeFile(file, text);
    return runRunner(file);
  }

 private:
  std::string runner_;
  std::string prelude_;
};

// x written with 17 significant digits: a number put into a model reads back as x itself.
inline std::string exactText(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

// The line (1-based) of the first place of part in text; 0 when it is not there.
inline int lineOf(const std::string &text, const std::string &part) {
  const auto at = text.find(part);
  if (at == std::string::npos) return 0;
  int line = 1;
  for (size_t i = 0; i < at; ++i) line += text[i] == '\n';
  return line;
}

// A fixture model with one text replaced (the replacement must take place), which the runner
// must refuse with `message` located by `where`.
struct ModelVariant {
  const char *what;
  const char *model; // the fixture's name without ".jorvak.xml"
  std::string from, to;
  std::string message; // part of the output
  std::string where;   // element path or file:line part of the output
};

inline void PrintTo(const ModelVariant &v, std::ostream *os) { *os << v.what; }

// A test name from a case's description: every character other than a letter or digit is '_'.
inline std::string testNameOf(const std::string &what) {
  std::string name = what;
  for (char &c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Test names from the variants' descriptions.
inline std::string modelVariantName(const ::testing::TestParamInfo<ModelVariant> &info) {
  return testNameOf(info.param.what);
}

class ModelVariantTest : public ModelRunTest, public ::testing::WithParamInterface<ModelVariant> {
 protected:
  using ModelRunTest::ModelRunTest;

  // Writes the variant of `fixtureFile` (the parameter's model) under the fixture's own name
  // in the run directory, runs it and checks the located failure.
  void expectVariantFails(const std::string &fixtureFile) const {
    const ModelVariant &v = GetParam();
    const std::string file = writeVariant(fixtureFile);
    if (!file.empty()) expectLocatedFailure(file, v.message, v.where);
  }

  // The same for the parameter's model in `directory`, which must be refused with status 1.
  void expectVariantRefused(const std::string &directory) const {
    const ModelVariant &v = GetParam();
    const std::string file = writeVariant(directory + "/" + v.model + ".jorvak.xml");
    if (!file.empty()) expectRefused(file, v.message, v.where);
  }

 private:
  // The variant's file in the run directory, or empty when its text is not in the model.
  std::string writeVariant(const std::string &fixtureFile) const {
    const ModelVariant &v = GetParam();
    std::string text = readFile(fixtureFile);
    const auto at = text.find(v.from);
    EXPECT_NE(at, std::string::npos) << v.from;
    if (at == std::string::npos) return "";
    text.replace(at, v.from.size(), v.to);
    const std::string file = std::string(v.model) + ".jorvak.xml";
    writeFile(file, text);
    return file;
  }
};

} // namespace jorvak_test

#endif
