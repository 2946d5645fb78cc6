#pragma once

// The first screen of a result grid: the time from a start the benchmark marks to the end of the
// grid's first paint that shows rows (its footer is painted after its cells), while the rest of
// the result may still be loading.

#include "kit/DataGrid.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

class FirstScreenClock : public QObject {
public:
    explicit FirstScreenClock(DataGrid* grid)
        : QObject(grid)
        , grid(grid) {
        grid->viewport()->installEventFilter(this);
        grid->Footer()->installEventFilter(this);
    }
    void Start() {
        rowsPainting = false;
        shownMs = -1;
        timer.start();
    }
    // Milliseconds from Start to the first screen of rows painted; -1 when none was.
    double ShownMs() const { return shownMs; }
    // The rows the grid had at that paint.
    int RowsShown() const { return rowsShown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && timer.isValid() && shownMs < 0) {
            if (watched == grid->viewport() && grid->model()->rowCount() > 0) {
                rowsPainting = true;
                rowsShown = grid->model()->rowCount();
            } else if (watched == grid->Footer() && rowsPainting) {
                shownMs = timer.nsecsElapsed() / 1e6;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    DataGrid* grid;
    QElapsedTimer timer;
    bool rowsPainting = false;
    double shownMs = -1;
    int rowsShown = 0;
};
