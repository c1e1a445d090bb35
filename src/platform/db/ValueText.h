#pragma once

#include <QSqlField>
#include <QString>
#include <QVariant>

// The one place that turns a value read from any engine into the text the board shows: NULL -> "",
// numbers exactly as the database prints them (NUMERIC(6,1) 125.0 -> "125.0", an integer -> "3").
QString valueText(const QVariant& value, const QSqlField& field);

// The two rules behind it, for readers that hand values over without a QVariant:
// a decimal as its driver prints it ("125", "125.5"), shown with exactly `scale` fraction digits;
QString decimalText(const QString& driverText, int scale);
// a floating-point value as SQLite prints a REAL ("125.0", "1.0e+20").
QString realText(double value);
