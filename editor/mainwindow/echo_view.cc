/*
 * Collects output text in a buffer and shows it in a text browser, rendering only what is new.
 * addOutputText appends under outTextMutex; updateOutput finds the last point outside every span,
 * appends the finished part to the document and rewrites the unfinished tail behind it. The scan
 * positions and shownValid share the buffer's lock, while parts, tailStart and anchorShown
 * describe the document and are used without it. Once the buffer is cut or the hidden kinds
 * change, the document is rebuilt. updateOutputInSlices does this work in timed pieces, returning
 * to the event loop in between.
 */
#include "editor/mainwindow/echo_view.h"
#include "editor/core/utils.h"
#include "editor/trees/conversions.h"
#include "editor/widgets/small_dialogs.h"
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPalette>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>
#include <vector>

namespace JorvakGUI {

namespace {

const QString pageFrame = "\n"
                          "<!DOCTYPE html>\n"
                          "<html>\n"
                          "  <head>\n"
                          "    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
                          "    <title>Jorvak Echo View</title>\n"
                          "    <style>\n"
                          "      body                 { color:            @bodyfgcolor@; }\n"
                          "      .JORVAKGUI_ERROR      { background-color: @errorbgcolor@; }\n"
                          "      .PLEXARY_MSG      { font-weight:      bold; }\n"
                          "      .PLEXARY_SSE      { background-color: @ssebgcolor@; }\n"
                          "      .JORVAKGUI_WARN       { background-color: @warnbgcolor@; }\n"
                          "      .JORVAKGUI_DEPRECATED { background-color: @deprbgcolor@; }\n"
                          "      .JORVAKGUI_DEBUG      { background-color: @debugbgcolor@; }\n"
                          "    </style>\n"
                          "  </head>\n"
                          "  <body>\n"
                          "    <pre>\n";
const QString pageEnd = "\n    </pre>\n  </body>\n</html>\n";
const QString errorOpening = "<span class=\"JORVAKGUI_ERROR\">";
const QString firstErrorAnchor = "<a name=\"JORVAKGUI_FIRSTERROR\"/>";

// The page frame with its colours, taken from the palette once per process.
const QString &filledFrame() {
  // Filled on the first call and not at program start, because the palette comes from the
  // application object.
  static const QString frame = [] {
    const QPalette palette = QApplication::palette();
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor red("red"), yellow("yellow"), blue("blue");
    const QColor orange = mixColors(red, yellow, 0.5);
    QString f = pageFrame;
    f.replace("@bodyfgcolor@", text.name());
    f.replace("@errorbgcolor@", mixColors(red, base, 0.3).name());
    f.replace("@ssebgcolor@", mixColors(red, base, 0.1).name());
    f.replace("@warnbgcolor@", mixColors(yellow, base, 0.3).name());
    f.replace("@debugbgcolor@", mixColors(blue, base, 0.3).name());
    f.replace("@deprbgcolor@", mixColors(orange, base, 0.3).name());
    return f;
  }();
  return frame;
}

// The text without each span that opens with one of `hidden`, up to and including the first
// "</span>" after its opening; one pass over the text. A span whose end has not arrived yet
// is hidden to the end of the text.
QString withoutSpans(const QString &text, const QStringList &hidden) {
  // The entries of `hidden` must not be empty, since an empty string is found at every position.
  static const QString closing = "</span>";
  if (hidden.isEmpty())
    return text;
  QString out;
  out.reserve(text.size());
  // next[k] is the next place where hidden[k] opens at or after `pos`, or -1 when there is none
  // left.
  std::vector<int> next(hidden.size());
  for (int k = 0; k < hidden.size(); ++k)
    next[k] = text.indexOf(hidden[k]);
  int pos = 0;
  while (pos < text.size()) {
    int start = -1;
    for (int n : next)
      if (n >= 0 && (start < 0 || n < start))
        start = n;
    if (start < 0)
      break;
    out.append(QStringView(text).mid(pos, start - pos));
    // With "<W>" hidden, "a<W>b</span>c" opens at 1 and closes at 5, so `pos` jumps to 12 and "ac"
    // remains.
    const int end = text.indexOf(closing, start);
    pos = end < 0 ? text.size() : end + closing.size();
    // Only openings that lay inside the removed stretch are searched again, and from `pos` on, so
    // the text is not rescanned from its start.
    for (int k = 0; k < hidden.size(); ++k)
      if (next[k] >= 0 && next[k] < pos)
        next[k] = text.indexOf(hidden[k], pos);
  }
  if (pos < text.size())
    out.append(QStringView(text).mid(pos));
  return out;
}

// The rules of the page's style sheet: the document applies them to every part appended.
const QString &styleRules() {
  static const QString rules = [] {
    const QString &f = filledFrame();
    // 7 is the length of "<style>", so the cut starts right behind the tag.
    const int from = f.indexOf("<style>") + 7;
    return f.mid(from, f.indexOf("</style>") - from);
  }();
  return rules;
}

// Appends `part` with the kinds `hidden` left out at the cursor; with `claimAnchor` the first
// error in it gets the anchor. Returns whether it did.
bool insertPart(QTextCursor &cursor, const QString &part, const QStringList &hidden, bool claimAnchor) {
  if (part.isEmpty())
    return false;
  // Filtering comes first, so the anchor cannot land in a span that is then left out.
  QString body = withoutSpans(part, hidden);
  bool anchored = false;
  if (claimAnchor) {
    const int error = body.indexOf(errorOpening);
    if (error >= 0) {
      body.insert(error, firstErrorAnchor);
      anchored = true;
    }
  }
  // The parser drops the line break right after <pre> and one that ends the text: give it one
  // of each to drop.
  if (body.endsWith('\n'))
    body += '\n';
  if (!body.isEmpty())
    cursor.insertHtml("<pre>\n" + body + "</pre>");
  return anchored;
}

// Columns: button label, icon, tool tip and the opening tag that is hidden while the button is
// off. The enum below indexes the rows, so both keep the same order. The enableDebug row has no
// tag and is left out when updateOutput gathers the hidden ones.
const char *const toggleTable[6][4] = {
  {"S", "error.svg", "<p>Show/hide subsequent errors message</p>", "<span class=\"PLEXARY_ERROROUTPUT PLEXARY_SSE\">"},
  {"W", "warn.svg", "<p>Show/hide warning messages</p>", "<span class=\"JORVAKGUI_WARN\">"},
  {"I", "info.svg", "<p>Show/hide info messages</p>", "<span class=\"JORVAKGUI_INFO\">"},
  {"D", "deprecated.svg", "<p>Show/hide messages about deprecated features.</p>", "<span class=\"JORVAKGUI_DEPRECATED\">"},
  {"D", "debugBlueEnable.svg", "<p>Enable debug messages. This may decrease the performance.</p>", ""},
  {"D", "debugBlue.svg", "<p>Show/hide debug messages</p>", "<span class=\"JORVAKGUI_DEBUG\">"},
};
enum { showSSE, showWarn, showInfo, showDepr, enableDebug, showDebug };

}

EchoView::EchoView(QWidget *parent) : QMainWindow(parent) {
  // A QMainWindow is a top-level window by default; clearing the flags lets it sit inside its
  // parent.
  setWindowFlags(Qt::WindowFlags());
  outputView = new QTextBrowser(this);
  // Clicks must reach linkClicked instead of making the browser load the target itself.
  outputView->setOpenLinks(false);
  connect(outputView, &QTextBrowser::anchorClicked, this, &EchoView::linkClicked);
  setCentralWidget(outputView);
  const QSize icon = iconSize();
  setIconSize(QSize(std::lround(icon.width() * 0.5), std::lround(icon.height() * 0.5)));
  auto *toolBar = new QToolBar(this);
  addToolBar(Qt::RightToolBarArea, toolBar);
  for (int i = 0; i < 6; ++i) {
    auto *a = new QAction(Utils::editorIcon(toggleTable[i][1]), toggleTable[i][0], this);
    a->setToolTip(toggleTable[i][2]);
    a->setCheckable(true);
    a->setChecked(i != enableDebug && i != showDebug);
    // The connections use triggered, which only a user's action emits, so the setChecked calls
    // here and in updateDebug start no update.
    if (i == enableDebug)
      connect(a, &QAction::triggered, this, &EchoView::updateDebug);
    else
      connect(a, &QAction::triggered, this, [this] { updateOutput(false); });
    toolBar->addAction(a);
    toggles[i] = a;
  }
  toggles[showDebug]->setEnabled(false);
  setMinimumHeight(80);
  // Appending must not keep what it replaced.
  outputView->document()->setUndoRedoEnabled(false);
}

const QString EchoView::droppedNotice = "Earlier output was dropped: the echo view keeps the last 10 MB.\n";

// Bounds the buffer even if no update runs: beyond twice maxKept it is cut back to about three
// quarters of it. With a maxKept of 1000, passing 2000 leaves at most the last 750 characters,
// plus the notice.
void EchoView::addOutputText(const QString &text) {
  QMutexLocker lock(&outTextMutex);
  outText += text;
  if (outText.size() > 2 * maxKept)
    cutBuffer(maxKept / 4 * 3);
}

// The caller holds outTextMutex. The cut moves forward to the next line start, so less than `keep`
// may remain; without a later line break it falls exactly at `keep` characters from the end.
void EchoView::cutBuffer(int keep) {
  int cut = outText.size() - keep;
  const int line = outText.indexOf('\n', cut);
  if (line >= 0)
    cut = line + 1;
  outText.remove(0, cut);
  outText.prepend(droppedNotice);
  // The old positions point into removed text, so scanning starts over, and the cleared shownValid
  // makes the next updateOutput rebuild the document.
  scanPos = scanDepth = complete = shownEnd = 0;
  shownValid = false;
}

void EchoView::clearOutput() {
  {
    QMutexLocker lock(&outTextMutex);
    outText.clear();
    scanPos = scanDepth = complete = shownEnd = 0;
    shownValid = false;
  }
  parts.clear();
  outputView->clear();
}

QString EchoView::getOutputText() {
  QMutexLocker lock(&outTextMutex);
  return outText;
}

QString EchoView::document(const QString &text, const QStringList &hidden) {
  QString body = withoutSpans(text, hidden);
  const int error = body.indexOf(errorOpening);
  if (error >= 0)
    body.insert(error, firstErrorAnchor);
  return filledFrame() + body + pageEnd;
}

// Goes on from where the last scan stopped, so text that was already scanned is not read again.
// Called with outTextMutex held.
void EchoView::scanComplete(const QString &text) { scanPos = scanSpans(text, scanPos, text.size(), scanDepth, complete); }

// Moves `complete` to the last point up to which the text can be shown for good: behind a line
// break or a closing tag outside every span, or before an outermost opening. In
// "ab\ncd<span>x</span>" it goes to 3, then 5, then 19. Returns where the next scan resumes; text
// with neither break nor span, such as "abc", stays unfinished.
int EchoView::scanSpans(const QString &text, int from, int n, int &scanDepth, int &complete) {
  static const QString opening = "<span", closing = "</span";
  int i = from;
  while (i < n) {
    const QChar c = text[i];
    if (c == '\n') {
      if (scanDepth == 0)
        complete = i + 1;
      ++i;
      continue;
    }
    // A '<' that starts no tag is text (it shows as written).
    if (c != '<' || i + 1 >= n || !(text[i + 1].isLetter() || text[i + 1] == '/')) {
      if (c == '<' && i + 1 >= n)
        break; // what follows decides
      ++i;
      continue;
    }
    // The search may run past `n`: a tag that starts before the limit is read whole.
    const int end = text.indexOf('>', i);
    if (end < 0)
      break; // the tag has not fully arrived
    const QStringView tag = QStringView(text).mid(i, end + 1 - i);
    if (tag.startsWith(closing)) {
      // A closing tag without an opening must not push the depth below zero, or later text would
      // never count as outside.
      if (scanDepth > 0)
        --scanDepth;
      if (scanDepth == 0)
        complete = end + 1;
    } else if (tag.startsWith(opening) && (tag[5] == ' ' || tag[5] == '>')) {
      if (scanDepth == 0)
        complete = i;
      ++scanDepth;
    }
    i = end + 1;
  }
  return i;
}

void EchoView::resetShown(const QStringList &hidden) {
  outputView->clear();
  QTextDocument *doc = outputView->document();
  // The style sheet affects only HTML inserted after it is set, so it comes before the first part.
  doc->setDefaultStyleSheet(styleRules());
  outputView->setHtml("<pre></pre>");
  shownHidden = hidden;
  tailStart = 0;
  anchorShown = false;
  parts.clear();
}

// Shortens buffer and document together, so that old output goes without rendering the rest again.
// Each part records where it ends in both, which turns a cut in one into the matching cut in the
// other.
void EchoView::dropOldParts() {
  int documentEnd = 0, drop = 0, bufferShift = 0;
  {
    QMutexLocker lock(&outTextMutex);
    if (!shownValid || outText.size() <= maxKept)
      return;
    // Whole parts go, so that what stays in the document is what the buffer's rest shows.
    const int target = outText.size() - maxKept / 4 * 3;
    while (drop < static_cast<int>(parts.size()) && parts[drop].bufferEnd < target)
      ++drop;
    if (drop == static_cast<int>(parts.size())) {
      // One part bigger than the bound: the buffer is cut and shown anew.
      cutBuffer(maxKept / 4 * 3);
      return;
    }
    // `drop` is the last part to go. With maxKept 1000, 1100 characters and parts ending at 200,
    // 400 and 1100, the target is 350, so the parts up to 400 leave and the last one then ends at
    // 700 plus the notice's length.
    const int partEnd = parts[drop].bufferEnd;
    documentEnd = parts[drop].documentEnd;
    outText.remove(0, partEnd);
    outText.prepend(droppedNotice);
    bufferShift = droppedNotice.size() - partEnd;
    scanPos += bufferShift;
    complete += bufferShift;
    shownEnd += bufferShift;
  }
  QTextCursor cursor(outputView->document());
  cursor.beginEditBlock();
  cursor.setPosition(documentEnd, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  cursor.setPosition(0);
  cursor.insertText(droppedNotice, QTextCharFormat());
  const int noticeEnd = cursor.position();
  cursor.endEditBlock();
  const int documentShift = noticeEnd - documentEnd;
  parts.erase(parts.begin(), parts.begin() + drop + 1);
  for (Part &p : parts) {
    p.bufferEnd += bufferShift;
    p.documentEnd += documentShift;
  }
  // The notice becomes a part of its own, so the offsets stay complete and the next drop removes
  // it with the oldest output.
  parts.insert(parts.begin(), Part{static_cast<int>(droppedNotice.size()), noticeEnd});
  tailStart += documentShift;
}

void EchoView::updateOutput(bool moveToErrorOrEnd) {
  // Taken before the document changes, since removing and inserting text can move the scroll bar.
  const int scroll = outputView->verticalScrollBar()->value();
  QStringList hidden;
  for (int i : {showSSE, showWarn, showInfo, showDebug, showDepr})
    if (!toggles[i]->isChecked())
      hidden << toggleTable[i][3];
  bool reset;
  int partEnd;
  QString part, tail;
  {
    QMutexLocker lock(&outTextMutex);
    // A changed set of hidden kinds also affects text already shown, so everything is rendered
    // again from position 0.
    reset = !shownValid || hidden != shownHidden;
    if (reset) {
      shownEnd = 0;
      shownValid = true;
    }
    scanComplete(outText);
    int end = complete;
    if (partLimit > 0 && complete - shownEnd > partLimit) {
      // Up to the last point outside every span within the limit (a longer line whole).
      int depth = 0, within = shownEnd;
      // Depth 0 is the right start because shownEnd always lies outside every span. If no such
      // point lies within the limit, `end` stays at `complete`.
      scanSpans(outText, shownEnd, shownEnd + partLimit, depth, within);
      if (within > shownEnd)
        end = within;
    }
    part = outText.mid(shownEnd, end - shownEnd);
    // The unfinished rest waits until the complete part is shown.
    tail = end == complete ? outText.mid(complete) : QString();
    shownEnd = partEnd = end;
  }
  if (reset)
    resetShown(hidden);
  QTextCursor cursor(outputView->document());
  cursor.beginEditBlock();
  // The old tail is removed each time: it may have grown, or its span may have closed and now
  // belong to `part`.
  cursor.setPosition(tailStart);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  if (insertPart(cursor, part, hidden, !anchorShown))
    anchorShown = true;
  cursor.movePosition(QTextCursor::End);
  tailStart = cursor.position();
  if (!part.isEmpty())
    parts.push_back({partEnd, tailStart});
  // The tail's anchor is not recorded in anchorShown, because the tail and its anchor are deleted
  // by the next update.
  const bool tailAnchor = insertPart(cursor, tail, hidden, !anchorShown);
  cursor.endEditBlock();
  dropOldParts();
  bool cut;
  {
    QMutexLocker lock(&outTextMutex);
    // shownValid may have been cleared by dropOldParts or by an addOutputText call during the
    // rendering.
    cut = !shownValid;
  }
  if (cut) {
    // The buffer was cut: the kept tail is rendered anew (once: it is within the bound now).
    updateOutput(moveToErrorOrEnd);
    return;
  }
  if (!moveToErrorOrEnd)
    outputView->verticalScrollBar()->setValue(scroll);
  else if (anchorShown || tailAnchor)
    outputView->scrollToAnchor("JORVAKGUI_FIRSTERROR");
  else
    outputView->verticalScrollBar()->setValue(outputView->verticalScrollBar()->maximum());
}

void EchoView::updateOutputInSlices(bool moveToErrorOrEnd) {
  QElapsedTimer slice;
  slice.start();
  partLimit = sliceChars;
  bool more = true;
  while (more && slice.elapsed() < sliceMs) {
    updateOutput(false);
    QMutexLocker lock(&outTextMutex);
    // After a cut the loop ends as well, and the full update at the end rebuilds the document.
    more = shownValid && shownEnd < complete;
  }
  // Back to no limit, so that direct calls of updateOutput show everything at once.
  partLimit = 0;
  if (more) {
    // One pending continuation is enough, however often output arrives. The timer is bound to this
    // view and does not fire once the view is gone.
    if (!sliceQueued) {
      sliceQueued = true;
      QTimer::singleShot(0, this, [this, moveToErrorOrEnd] {
        sliceQueued = false;
        updateOutputInSlices(moveToErrorOrEnd);
      });
    }
    return;
  }
  // The last part: the tail, the scroll to the first error or the end.
  updateOutput(moveToErrorOrEnd);
}

bool EchoView::getEnableDebug() const { return toggles[enableDebug]->isChecked(); }

// Switching debug on also shows its messages and calls onDebugEnabled, if set; switching it off
// hides what is already there, which needs the update.
void EchoView::updateDebug() {
  if (toggles[enableDebug]->isChecked()) {
    toggles[showDebug]->setEnabled(true);
    toggles[showDebug]->setChecked(true);
    if (onDebugEnabled)
      onDebugEnabled();
  } else {
    toggles[showDebug]->setEnabled(false);
    toggles[showDebug]->setChecked(false);
    updateOutput(false);
  }
}

void EchoView::linkClicked(const QUrl &link) {
  if (!debugMode) {
    QMessageBox::information(this, "Debug information",
                             "For more debug information press \"Debug model\" and click this link again.");
    return;
  }
  QFile file(link.path(QUrl::FullyDecoded));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return;
  const QString text = QTextStream(&file).readAll();
  SourceCodeDialog dialog(text, true, this);
  bool ok = false;
  int line = QUrlQuery(link).queryItemValue("line").toInt(&ok);
  // The link counts lines from 1 and the dialog from 0: line=12 highlights 11, and a missing or
  // invalid number highlights the first line.
  dialog.highlightLine(ok && line > 0 ? line - 1 : 0);
  dialog.exec();
}

// The height follows the icon size halved in the constructor: icons 12 high give 120.
QSize EchoView::sizeHint() const { return QSize(QWidget::sizeHint().width(), 10 * iconSize().height()); }

}
