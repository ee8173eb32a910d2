/*
 * Edits a file reference as a path with a box that tells whether it is absolute, and loads the
 * file's contents through the evaluator on request. The path text is what gets saved, and the box
 * decides how it is resolved. The project directory and the evaluator are fetched from the main
 * window at each use, so nothing of the project is cached here.
 */
#include "editor/widgets/values/from_file_widget.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/project.h"
#include "editor/trees/conversions.h"
#include "editor/widgets/xml_text.h"
#include "preprocessor/eval.h"
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace xercesc;

namespace JorvakGUI {

FromFileWidget::FromFileWidget() {
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  relativeFilePath = new QLineEdit;
  layout->addWidget(relativeFilePath);
  auto *browse = new QPushButton("Browse");
  layout->addWidget(browse);
  connect(browse, &QPushButton::clicked, this, &FromFileWidget::selectFile);
  layout->addWidget(new QLabel("Absolute"));
  path = new QCheckBox;
  layout->addWidget(path);
  connect(path, &QCheckBox::stateChanged, this, &FromFileWidget::changePath);
}

QString FromFileWidget::getValue() const { return relativeFilePath->text(); }

// When the box flips, its signal runs changePath() on the text just set: an absolute path stays as
// it is, and a relative one comes back relative to the same directory.
void FromFileWidget::setFile(const QString &str) {
  relativeFilePath->setText(str);
  path->setChecked(!QDir::isRelativePath(str));
}

// With the project in /work/demo, checking turns data/x.asc into /work/demo/data/x.asc, and
// unchecking turns it back.
void FromFileWidget::changePath(int state) {
  const QDir dir = mw->getProjectDir();
  const QString text = relativeFilePath->text();
  relativeFilePath->setText(state ? dir.absoluteFilePath(text) : dir.relativeFilePath(text));
}

QString FromFileWidget::fileName() const {
  const QString text = relativeFilePath->text();
  return path->isChecked() ? text : mw->getProjectDir().absoluteFilePath(text);
}

void FromFileWidget::selectFile() {
  const QString file =
    QFileDialog::getOpenFileName(this, "Open ASCII files", fileName(), "ASCII files (*.asc);;All files (*.*)");
  // A cancelled dialog gives an empty name.
  if (file.isEmpty())
    return;
  const QDir dir = mw->getProjectDir();
  // The path keeps the form the box shows. Where no relative path exists, as for a file on another
  // Windows drive, it stays absolute and setFile() checks the box.
  setFile(path->isChecked() ? dir.absoluteFilePath(file) : dir.relativeFilePath(file));
}

QStringMatrix FromFileWidget::getEvalMat() const {
  // The shared pointer keeps the evaluator alive for the whole load.
  const std::shared_ptr<Plexary::Eval> eval = mw->getEvaluator();
  Project *project = mw->getProject();
  const std::string file = fileName().toStdString();
  const DOMElement *at = project ? project->getXMLElement() : nullptr;
  std::string loaded;
  // The file name is model code, and the load may take long: Stop ends it.
  mw->evaluateForWidget([&] {
    Plexary::Value name = eval->stringToValue(file, at, false);
    loaded = eval->cast<Plexary::CodeString>(eval->callFunction("load", {name}));
  });
  return strToMat(removeWhiteSpace(QString::fromStdString(loaded)));
}

// Only the first child element is examined; if it is missing or has another name, the path and box
// stay unchanged.
DOMElement *FromFileWidget::initializeUsingXML(DOMElement *element) {
  DOMElement *e = element->getFirstElementChild();
  if (!e || Plexary::wrapElement(e)->getTagName() != PLEXARY % "fromFile")
    return nullptr;
  setFile(attribute(e, "href"));
  return e;
}

DOMElement *FromFileWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(PLEXARY % "fromFile");
  // Saves the text as shown, not the resolved fileName(), so a relative path stays relative in the
  // XML.
  setXMLAttribute(e, "href", relativeFilePath->text());
  parent->appendChild(e);
  return nullptr;
}

}
