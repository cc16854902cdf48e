#pragma once

#include <QFont>
#include <QString>

// The fonts the windows were designed with are Windows fonts; on a machine
// without them the nearest installed one is used (Liberation Sans has
// Arial's metrics), never whatever fontconfig happens to substitute.
QFont designFont(const QString& family, double points, bool bold = false);
