/*
 * Builds the engine database and schema, writes dblayer.ini beside a settings file in a temp
 * folder, and creates the window only on demand. Each step that asks the reader something ends
 * with settle(): it waits for the reader to go idle, then delivers the window's queued meta-calls,
 * so the test reads the window as drawn. onConnection runs work on the reader's thread and turns a
 * failed answer into DatabaseError; connected() and disconnect() are built on it. The control
 * helpers find widgets by object name and fail the test when one is missing.
 */
#include "support/BoardFixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/settings/SettingsPaths.h"
#include "platform/ui/Looks.h"
#include "platform/ui/RadioGroup.h"

DialogRecorder::DialogRecorder() {
  // The handler only records the box and runs whileShown, returning at once, so every box counts
  // as answered without waiting.
  Dialogs::setHandler([this](Dialogs::Kind kind, const QString& text) {
    shown.push_back({kind, text});
    if (whileShown) whileShown();
  });
}

DialogRecorder::~DialogRecorder() {
  Dialogs::setHandler({});
}

QStringList DialogRecorder::texts(Dialogs::Kind kind) const {
  QStringList out;
  for (const Shown& s : shown)
    if (s.kind == kind) out << s.text;
  return out;
}

BoardFixture::BoardFixture(Engine engine, SchemaOptions options, DbLayerMap map, EngineServers servers)
    : db(engine, servers), schema(db, std::move(options)) {
  // The temp folder is a later member than db and schema, so the database already exists when this
  // check throws.
  if (!m_settingsDir.isValid()) throw std::runtime_error("no temp folder for the settings file");
  // Written before create(), so the window finds the mapping to this database when it starts.
  db.writeDbLayerIni(map, dbLayerConfigPath(settingsPath()));
}

// Members are destroyed in reverse order, so m_board goes before dialogs and any box raised while
// the window is torn down is still recorded.
BoardFixture::~BoardFixture() = default;

QString BoardFixture::settingsPath() const {
  return m_settingsDir.filePath(QStringLiteral("Skycfg.ini"));
}

void BoardFixture::writeSettings(const QString& iniText) {
  QFile f(settingsPath());
  // Truncate keeps a shorter text from leaving the tail of an earlier file behind.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write settings");
  f.write(iniText.toUtf8());
}

QString BoardFixture::readSettings() const {
  QFile f(settingsPath());
  // A missing or unreadable file gives an empty string rather than a throw, unlike writeSettings.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

void BoardFixture::create() {
  // Calling create() again destroys the earlier window and its connection.
  m_board = std::make_unique<TFedit>(settingsPath());
}

void BoardFixture::start() {
  create();
  m_board->show();
  settle();
}

void BoardFixture::settle() {
  // board() throws before create(), so settle() needs a window.
  board().reader().waitIdle();
  // A start-up whose refresh failed closes the window once it is up, by a queued call.
  QCoreApplication::sendPostedEvents(m_board.get(), QEvent::MetaCall);
}

void BoardFixture::onConnection(const std::function<void(Database&)>& work) {
  const ReaderAnswer answer = board().reader().wait(board().reader().call(work));
  // The reader's message and the failing statement go into the exception unchanged.
  if (!answer.ok()) throw DatabaseError(answer.message, answer.statement);
}

bool BoardFixture::connected() {
  bool is = false;
  onConnection([&is](Database& connection) { is = connection.connected(); });
  return is;
}

void BoardFixture::disconnect() {
  onConnection([](Database& connection) { connection.disconnect(); });
}

TFedit& BoardFixture::board() {
  if (!m_board) throw std::logic_error("BoardFixture::start() first");
  return *m_board;
}

int BoardFixture::refresh() {
  settle();  // a tick's refresh under way would take this one's place
  board().UpdateDisplay();
  settle();
  // The result is the window's own record of this refresh, read after it has been drawn.
  return board().lastRefreshResult();
}

bool BoardFixture::closed() const {
  // A fixture with no window counts as not closed; closed means the window exists but is hidden.
  return m_board && !m_board->isVisible();
}

void BoardFixture::end() {
  m_board.reset();
}

QWidget* BoardFixture::control(const char* name) const {
  if (!m_board) throw std::logic_error("BoardFixture::start() first");
  // findChild searches all descendants by object name and returns the first match.
  auto* w = m_board->findChild<QWidget*>(QString::fromUtf8(name));
  if (!w) {
    // The failure is recorded for the report, and the throw stops a step that cannot go on without
    // the widget.
    ADD_FAILURE() << "no control " << name;
    throw std::runtime_error(std::string("no control ") + name);
  }
  return w;
}

QString BoardFixture::text(const char* name) const {
  QWidget* w = control(name);
  // Line edits, labels and buttons are tried in turn; any other widget fails the test but returns
  // an empty text so the test goes on.
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  ADD_FAILURE() << name << " has no text";
  return {};
}

bool BoardFixture::visible(const char* name) const {
  // Visibility is judged relative to the window, so a control can count as shown in a window that
  // create() made but never showed.
  return control(name)->isVisibleTo(m_board.get());
}

QColor BoardFixture::colour(const char* name) const {
  return background(control(name));
}

void BoardFixture::click(const char* name) {
  auto* button = qobject_cast<QAbstractButton*>(control(name));
  if (!button) throw std::runtime_error(std::string(name) + " is not a button");
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
}

void BoardFixture::clickItem(const char* group, int item) {
  auto* g = qobject_cast<RadioGroup*>(control(group));
  // Both a wrong group type and an index without a button end here.
  if (!g || !g->button(item)) throw std::runtime_error(std::string(group) + " has no such item");
  QTest::mouseClick(g->button(item), Qt::LeftButton);
  settle();
}
