#pragma once

#include <QFont>

// Qt 4 font weights ran from 0 to 99 (Normal 50, Bold 75); Qt 6 reads raw
// numbers on a 1-1000 scale. Every weight written in the old scale goes
// through here.
namespace FontWeight {
QFont::Weight fromQt4(int qt4Weight);
// An "Arial" font of the given point size and old-scale weight.
QFont arial(qreal pointSize, int qt4Weight = 50, bool italic = false);
}
