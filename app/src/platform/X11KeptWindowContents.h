#pragma once

// Asks the X server to keep the contents of the application's windows
// (settings, tutorial, alerts) while they are mapped, so that what lies over
// them for a moment and goes (an overlay that the presenter moves across,
// another program's window) uncovers them without a repaint: without this,
// every move of an overlay over the settings window had the server tell the
// program to paint the uncovered part again, two wake-ups of the program
// and a repaint per display frame. The server keeps the pixels of each such
// window in memory of its own; a server without backing store ignores the
// request. Installed once on the application.

#include <QObject>

class X11KeptWindowContents : public QObject
{
    Q_OBJECT

  public:
    /// The filter of the application `parent` (install makes it).
    explicit X11KeptWindowContents(QObject* parent) : QObject(parent) {}

    /// Installs the application's watcher (once; later calls do nothing):
    /// each window and dialog is asked for as it is shown.
    static void install();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
