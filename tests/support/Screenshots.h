#pragma once

#include <QString>

class QWidget;

// Pictures of the windows for a look by eye, taken by the disabled `*Screenshot*` tests of
// the test programs; scripts/screenshots.sh runs them all under Xvfb. The pictures (and the
// PDF files some of those tests print) go to the folder $SZAMLA_SHOT_DIR, the current
// directory otherwise.

// Where a picture or a printed file of that name goes.
QString shotPath(const QString &fileName);

// Shows the widget, lets it settle for `settleMs` and saves its picture; false when the file
// could not be written.
bool saveShot(QWidget *widget, const QString &fileName, int settleMs = 100);
