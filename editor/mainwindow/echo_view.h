#ifndef JORVAKGUI_MAINWINDOW_ECHO_VIEW_H
#define JORVAKGUI_MAINWINDOW_ECHO_VIEW_H

// The output of the runs the editor starts and of its own in-process work, shown as one HTML
// page. Messages arrive as spans whose class names their kind (JORVAKGUI_INFO, _WARN, _DEBUG,
// _ERROR, _DEPRECATED); the tool bar hides kinds, errors are always shown, the first error is
// marked and scrolled to, and after a debug run the XML locations of errors open their file.
//
// Appending takes the buffer's lock and never redisplays (writers may be on any thread).
// updateOutput appends to the shown document only what arrived since the last call, filtered
// in one pass: the complete part (up to the last point outside every span) for good, the
// unfinished rest provisionally until the next call replaces it. A change of the hidden kinds
// renders the whole buffer once.
//
// A long run's output is kept as a bounded tail: once the buffer holds more than maxKept
// characters, the oldest parts shown go from the buffer and the document together (down to
// three quarters of the bound), and the first line says that earlier output was dropped.

#include "editor/core/export.h"
#include <functional>
#include <vector>
#include <QMainWindow>
#include <QMutex>
#include <QString>

class QAction;
class QTextBrowser;
class QUrl;

namespace JorvakGUI {

class JORVAKGUI_EXPORT EchoView : public QMainWindow {
  public:
    explicit EchoView(QWidget *parent = nullptr);

    //! The bound of the buffer, in characters: about the last 10 MB of output.
    static constexpr int defaultMaxKept = 10 << 20;
    //! The first line once earlier output was dropped.
    static const QString droppedNotice;

    //! Appends to the buffer (no redisplay). Output that piles up without updateOutput is
    //! bounded too (at twice maxKept: the next update then renders the kept tail anew).
    void addOutputText(const QString &text);
    void setMaxKept(int characters) { maxKept = characters; }
    //! Empties the buffer and the shown document.
    void clearOutput();
    //! Shows the buffer: with `moveToErrorOrEnd` the first error (else the end) comes into
    //! view, otherwise the scroll position stays.
    void updateOutput(bool moveToErrorOrEnd);
    //! updateOutput for much output at once (an evaluation's): parts of about sliceChars,
    //! for about sliceMs each turn of the event loop, the window answering between them; an
    //! updateOutput meanwhile shows the rest at once.
    void updateOutputInSlices(bool moveToErrorOrEnd);
    static constexpr int sliceChars = 16384, sliceMs = 30;
    //! The enable-debug toggle changed: on enables and checks the debug filter and asks for a
    //! new preview (`onDebugEnabled`), off hides debug messages at once.
    void updateDebug();
    void setDebugMode(bool mode) { debugMode = mode; }
    bool getDebugMode() const { return debugMode; }
    bool getEnableDebug() const;
    //! An XML location link: opens its file at the line after a debug run, else explains how.
    void linkClicked(const QUrl &link);
    QSize sizeHint() const override;

    //! Called when debug messages are switched on (the window runs a new preview).
    void setOnDebugEnabled(std::function<void()> f) { onDebugEnabled = std::move(f); }

    //! The document updateOutput builds from `text` with these kinds hidden (their opening
    //! tags), in one pass; public for the tests.
    static QString document(const QString &text, const QStringList &hidden);
    //! The buffer as it stands.
    QString getOutputText();
    QTextBrowser *getBrowser() const { return outputView; }
    QAction *getToggle(int i) const { return toggles[i]; }

  private:
    //! Renders the buffer anew (after a clear or a change of the hidden kinds).
    void resetShown(const QStringList &hidden);
    //! Moves `complete` past every character of the buffer that can no longer change how it
    //! is shown; state kept between calls, so each character is looked at once.
    void scanComplete(const QString &text);
    //! The scan of text from `from` (at span depth `depth`) up to n: returns where it got,
    //! `complete` moved to the last point after which nothing earlier can change.
    static int scanSpans(const QString &text, int from, int n, int &depth, int &complete);
    //! Drops the oldest parts shown, from the buffer and the document, once the buffer holds
    //! more than maxKept characters.
    void dropOldParts();
    //! With the lock held: cuts the buffer to its last `keep` characters at a line start
    //! behind the notice; everything is rendered anew at the next update.
    void cutBuffer(int keep);

    QTextBrowser *outputView;
    QString outText;
    QMutex outTextMutex;
    // showSSE, showWarn, showInfo, showDepr, enableDebug, showDebug
    QAction *toggles[6];
    bool debugMode = false;
    // What the document shows: the buffer up to `shownEnd` for good, the rest from document
    // position `tailStart` on (replaced at each update), with these kinds hidden.
    QStringList shownHidden;
    bool shownValid = false;
    int shownEnd = 0;
    int tailStart = 0;
    bool anchorShown = false;
    // The complete-part scanner: buffer position reached, span depth there, the last position
    // after which nothing earlier can change.
    int scanPos = 0;
    int scanDepth = 0;
    int complete = 0;
    // The parts shown for good, in order: where each ends in the buffer and in the document.
    struct Part {
        int bufferEnd, documentEnd;
    };
    std::vector<Part> parts;
    int maxKept = defaultMaxKept;
    // The most of the complete part one updateOutput shows (0: all), and whether the next
    // slice of updateOutputInSlices is queued.
    int partLimit = 0;
    bool sliceQueued = false;
    std::function<void()> onDebugEnabled;
};

}

#endif
