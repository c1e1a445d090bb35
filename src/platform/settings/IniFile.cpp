#include "platform/settings/IniFile.h"

#include <QFile>
#include <QSaveFile>

// Debian builds libsimpleini with ICU; the header must be configured the same way. CSimpleIniA is the
// variant that matches names without regard to case (CSimpleIniCaseA is the case-sensitive one).
#if !defined(_WIN32) && !defined(SI_CONVERT_ICU) && !defined(SI_NO_CONVERSION)
#define SI_CONVERT_ICU
#endif
#include <SimpleIni.h>

namespace {

using Ini = CSimpleIniA;

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Reading: UTF-8 text; of duplicate entries the first is found, as the Windows profile functions do;
// values as they stand, quotes included.
void configure(Ini& ini) {
  ini.SetUnicode(true);
  ini.SetMultiKey(true);
  ini.SetMultiLine(false);
  ini.SetQuotes(false);
  // Lines without an equals sign are not kept: SimpleIni 4.19 would give such a line the value of the
  // entry above it when it reads the file.
  ini.SetAllowKeyOnly(false);
}

// One line of the file with its own line end ("\r\n", "\n" or none on the last line).
struct Line {
  QByteArray text;
  QByteArray end;
};

QList<Line> splitLines(const QByteArray& bytes) {
  QList<Line> lines;
  qsizetype start = 0;
  while (start < bytes.size()) {
    const qsizetype newline = bytes.indexOf('\n', start);
    if (newline < 0) {
      lines.append({bytes.mid(start), {}});
      break;
    }
    const bool cr = newline > start && bytes.at(newline - 1) == '\r';
    lines.append({bytes.mid(start, newline - start - (cr ? 1 : 0)), cr ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n")});
    start = newline + 1;
  }
  return lines;
}

bool isComment(const QByteArray& trimmed) {
  return trimmed.startsWith(';') || trimmed.startsWith('#');
}

// "[name]" (blanks around allowed), matched without regard to case.
bool isSectionHeader(const QByteArray& text, const QByteArray& section) {
  const QByteArray t = text.trimmed();
  return t.startsWith('[') && t.endsWith(']') &&
         QString::fromUtf8(t.mid(1, t.size() - 2)).trimmed().compare(QString::fromUtf8(section), Qt::CaseInsensitive) == 0;
}

bool opensASection(const QByteArray& text) {
  return text.trimmed().startsWith('[');
}

// The position of "=" in an entry named `name` (case-blind, blanks around the name allowed), or -1.
qsizetype entrySeparator(const QByteArray& text, const QByteArray& name) {
  const QByteArray t = text.trimmed();
  if (t.isEmpty() || isComment(t)) return -1;
  const qsizetype eq = text.indexOf('=');
  if (eq < 0) return -1;
  return QString::fromUtf8(text.left(eq).trimmed()).compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0 ? eq
                                                                                                              : -1;
}

// Reads the whole file; a missing file reads as empty. Anything else that stops the read is an error,
// since writing over a file that could not be read would lose its other sections.
QByteArray readForUpdate(const QString& path) {
  QFile file(path);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) {
    throw SettingsError(
        QStringLiteral("Cannot read the settings file %1: %2").arg(path, file.errorString()).toStdString());
  }
  return file.readAll();
}

}  // namespace

IniFile::IniFile(const QString& path) : m_path(path) {}

QString IniFile::readString(const QString& section, const QString& name, const QString& defaultValue) const {
  QFile file(m_path);
  if (!file.open(QIODevice::ReadOnly)) return defaultValue;
  const QByteArray text = file.readAll();

  Ini ini;
  configure(ini);
  if (ini.LoadData(text.constData(), static_cast<size_t>(text.size())) < 0) return defaultValue;
  const char* value = ini.GetValue(section.toUtf8().constData(), name.toUtf8().constData(), nullptr);
  return value ? QString::fromUtf8(value) : defaultValue;
}

// The file belongs to the whole suite: a write changes the one entry's line and nothing else of the file,
// byte for byte (other sections, comments, lines of any form, line ends, the signature). A value equal to
// the one the file holds leaves the file as it is, whatever bytes spell it. A missing entry is added at
// the end of its section, a missing section at the end of the file, with the file's own line ends.
void IniFile::writeString(const QString& section, const QString& name, const QString& value) {
  const QByteArray original = readForUpdate(m_path);
  QList<Line> lines = splitLines(original);
  const QByteArray sectionName = section.toUtf8();
  const QByteArray entryName = name.toUtf8();
  const QByteArray newline = original.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");

  qsizetype firstSection = -1;  // the header of the first section of that name
  qsizetype insertAfter = -1;   // in that section, the last line that is neither blank nor a comment
  bool inSection = false;
  bool inFirstSection = false;
  bool found = false;
  bool changed = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const qsizetype signature = i == 0 && lines.at(i).text.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    const QByteArray text = lines.at(i).text.mid(signature);
    if (opensASection(text)) {
      inSection = isSectionHeader(text, sectionName);
      inFirstSection = inSection && firstSection < 0;
      if (inFirstSection) firstSection = insertAfter = i;
      continue;
    }
    if (!inSection) continue;
    const QByteArray trimmed = text.trimmed();
    if (inFirstSection && !trimmed.isEmpty() && !isComment(trimmed)) insertAfter = i;
    const qsizetype eq = entrySeparator(text, entryName);
    if (eq < 0) continue;
    if (found) {
      // A later entry of the same name would never be read: the file keeps one.
      lines.removeAt(i--);
      changed = true;
    } else {
      found = true;
      if (QString::fromUtf8(text.mid(eq + 1).trimmed()) != value) {
        qsizetype start = eq + 1;  // blanks after the equals sign stay
        while (start < text.size() && (text.at(start) == ' ' || text.at(start) == '\t')) ++start;
        lines[i].text = lines.at(i).text.left(signature + start) + value.toUtf8();
        changed = true;
      }
    }
  }

  if (!found) {
    const Line entry{entryName + '=' + value.toUtf8(), newline};
    if (firstSection >= 0) {
      Line& before = lines[insertAfter];
      if (before.end.isEmpty()) {
        // The file ends on that line without a line end, and keeps ending so.
        before.end = newline;
        lines.insert(insertAfter + 1, {entry.text, {}});
      } else {
        lines.insert(insertAfter + 1, entry);
      }
    } else {
      if (!lines.isEmpty()) {
        if (lines.back().end.isEmpty()) lines.back().end = newline;
        if (!lines.back().text.trimmed().isEmpty()) lines.append({{}, newline});  // a blank line between sections
      }
      lines.append({'[' + sectionName + ']', newline});
      lines.append(entry);
    }
    changed = true;
  }
  if (!changed) return;

  QByteArray out;
  for (const Line& line : lines) out += line.text + line.end;
  QSaveFile file(m_path);
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
    throw SettingsError(
        QStringLiteral("Cannot write the settings file %1: %2").arg(m_path, file.errorString()).toStdString());
  }
}
