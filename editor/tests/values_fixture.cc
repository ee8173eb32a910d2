/*
 * Prepares evaluators and elements for widget tests and makes written XML comparable. Both
 * `written` and `expected` pass through the same canonical form, so a test compares two strings
 * that differ only in content. Modal windows are answered from a timer, which must be started
 * before the call that opens one.
 */
#include "editor/tests/values_fixture.h"
#include "preprocessor/eval.h"
#include <cstdlib>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QMessageBox>
#include <xercesc/dom/DOMDocument.hpp>

namespace jorvakgui_test {

void ValuesTest::useEvaluator(const std::string &name) {
  // The name is set before the update, and the evaluator is fetched after it, so the parameters go
  // to the new evaluator.
  window.evaluatorName = name;
  window.updateParameters(nullptr);
  auto eval = window.getEvaluator();
  eval->addParam("n", eval->create<double>(3));
  eval->addParam("a", eval->create<double>(2));
}

xercesc::DOMElement *ValuesTest::property(const std::string &content, const std::string &name,
                                          const std::string &attributes) {
  return root("<" + name + xmlns() + " " + attributes + ">" + content + "</" + name + ">");
}

namespace {
// C14N with the prefixes rewritten, so that a default namespace and a prefix compare equal.
std::string canon(const std::string &text) {
  jorvak_test::TestDirectory tmp("jorvakgui-c14n-", jorvak_test::TestDirectory::Home::keep);
  const std::string in = tmp / "in.xml", out = tmp / "out.xml", script = tmp / "c14n.py";
  jorvak_test::writeFile(in, text);
  // `strip_text` drops blanks around text, so indentation and surrounding line breaks do not count
  // in a comparison.
  jorvak_test::writeFile(script, "import sys, xml.etree.ElementTree as E\n"
                                 "sys.stdout.write(E.canonicalize(from_file=sys.argv[1], strip_text=True, "
                                 "rewrite_prefixes=True))\n");
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + in + "' > '" + out + "'";
  if (std::system(cmd.c_str()) != 0)
    return "canonicalization failed: " + text;
  return jorvak_test::readFile(out);
}
}

std::string ValuesTest::written(const std::function<void(xercesc::DOMElement *)> &write) {
  xercesc::DOMElement *p = root("<p" + xmlns() + "/>");
  write(p);
  return canon(serialize(p));
}

std::string ValuesTest::expected(const std::string &content, const std::string &attributes) {
  return canon("<p" + xmlns() + " " + attributes + ">" + content + "</p>");
}

void ValuesTest::whenModal(std::function<void(QWidget *)> inspect) {
  auto *timer = new QTimer;
  timer->setInterval(10);
  // A modal dialog runs its own event loop, in which this timer keeps firing every 10 ms until a
  // modal widget is found.
  QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
    QWidget *w = QApplication::activeModalWidget();
    if (!w)
      return;
    // Stopped before the inspection, which may itself process events and would otherwise be
    // entered again.
    timer->stop();
    timer->deleteLater();
    inspect(w);
    if (!w->isVisible())
      return;  // closed by the inspection
    if (auto *box = qobject_cast<QMessageBox *>(w))
      box->done(QMessageBox::Ok);
    else if (auto *dialog = qobject_cast<QDialog *>(w))
      dialog->reject();
  });
  timer->start();
}

}
