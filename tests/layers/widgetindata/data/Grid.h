#pragma once
// Deliberate widget and gui includes in data/: the layer check must refuse both, and
// pass the Qt Core and standard ones.
#include <QObject>
#include <QTableView>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <vector>
