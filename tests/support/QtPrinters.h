#pragma once

#include <QString>
#include <ostream>

// Failures print Qt's strings as text rather than as their bytes.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
