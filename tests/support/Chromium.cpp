/*
 * Runs a headless Chromium and drives it over its DevTools WebSocket for tests that render pages.
 * The constructor starts the browser on a temp profile, polls the DevToolsActivePort file for the
 * port and path, then connects. call() sends one command with a fresh id and spins the Qt event
 * loop until received() stores the reply with that id, so commands run strictly one at a time.
 * open() makes a tab as a target with a flattened session, and later commands address it by that
 * session. Page exceptions arriving as events are gathered in m_errors.
 */
#include "support/Chromium.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <stdexcept>

namespace {

// A fixed path: the program is not looked up on PATH.
const QString kChromium = QStringLiteral("/usr/bin/chromium");

std::runtime_error failure(const QString& what) {
  return std::runtime_error("chromium: " + what.toStdString());
}

// Runs the event loop until `done` or the deadline.
template <class Done>
bool spin(Done done, std::chrono::milliseconds timeout) {
  // The condition is checked before the deadline on each pass, so one already true returns true
  // even when the time is up.
  QDeadlineTimer deadline(timeout);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // Events are processed for up to 20 ms, and the 5 ms sleep is skipped once the condition
    // holds, so a reply is acted on without delay.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!done()) QThread::msleep(5);
  }
  return true;
}

}  // namespace

Chromium::Chromium() {
  if (!m_profile.isValid()) throw failure(QStringLiteral("no temp folder for the profile"));
  // Root needs --no-sandbox; the rest keeps the browser from reaching for the network or a GPU.
  m_process.setProgram(kChromium);
  // Port 0 lets the browser pick a free port, which is why the constructor must read it back from
  // the profile.
  m_process.setArguments({
      QStringLiteral("--headless"),
      QStringLiteral("--no-sandbox"),
      QStringLiteral("--disable-gpu"),
      QStringLiteral("--disable-background-networking"),
      QStringLiteral("--disable-component-update"),
      QStringLiteral("--disable-sync"),
      QStringLiteral("--disable-extensions"),
      QStringLiteral("--disable-dev-shm-usage"),
      QStringLiteral("--no-first-run"),
      QStringLiteral("--no-default-browser-check"),
      QStringLiteral("--hide-scrollbars"),
      // Tabs behind another one keep their timers and their frames, as a page alone in its window does.
      QStringLiteral("--disable-background-timer-throttling"),
      QStringLiteral("--disable-renderer-backgrounding"),
      QStringLiteral("--disable-backgrounding-occluded-windows"),
      QStringLiteral("--force-color-profile=srgb"),
      QStringLiteral("--mute-audio"),
      QStringLiteral("--user-data-dir=") + m_profile.path(),
      QStringLiteral("--remote-debugging-address=127.0.0.1"),
      QStringLiteral("--remote-debugging-port=0"),
      QStringLiteral("about:blank"),
  });
  // It talks a lot about the D-Bus it does not have here.
  m_process.setStandardOutputFile(QProcess::nullDevice());
  m_process.setStandardErrorFile(QProcess::nullDevice());
  m_process.start();
  // Only the launch is awaited here; listening is awaited through the port file below.
  if (!m_process.waitForStarted(10000)) throw failure(QStringLiteral("cannot start ") + kChromium);

  // The browser writes its port and its own address into the profile once it listens.
  QFile active(m_profile.filePath(QStringLiteral("DevToolsActivePort")));
  // The file may be missing or half written at first, so it is reread until it has two lines
  // (port, then path) or the browser has exited.
  QStringList lines;
  spin(
      [&] {
        if (active.open(QIODevice::ReadOnly)) {
          lines = QString::fromUtf8(active.readAll()).split(u'\n', Qt::SkipEmptyParts);
          active.close();
        }
        return lines.size() >= 2 || m_process.state() == QProcess::NotRunning;
      },
      std::chrono::seconds(30));
  // The spin's own result is ignored; this check covers both the timeout and an early exit.
  if (lines.size() < 2) throw failure(QStringLiteral("no DevTools port"));

  // Connected before open() so no message that comes in during the handshake spin is lost.
  QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& m) { received(m); });
  m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(lines[0], lines[1])));
  if (!spin([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, std::chrono::seconds(15)))
    throw failure(QStringLiteral("cannot reach DevTools: ") + m_socket.errorString());
}

Chromium::~Chromium() {
  if (m_socket.state() == QAbstractSocket::ConnectedState) {
    // No call awaits this id, and m_awaited is 0 between calls, so any answer is dropped; flush
    // pushes the command out before waiting.
    m_socket.sendTextMessage(QStringLiteral(R"({"id":999999,"method":"Browser.close"})"));
    m_socket.flush();
  }
  // A browser still running after 5 s is killed, with a further 5 s to finish.
  if (!m_process.waitForFinished(5000)) {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
}

void Chromium::received(const QString& message) {
  const QJsonObject m = QJsonDocument::fromJson(message.toUtf8()).object();
  // Events carry no id, so toInt() gives 0; the nonzero guard keeps events from being stored as a
  // reply while no call is waiting.
  if (m.value(u"id").toInt() == m_awaited && m_awaited != 0) {
    m_reply = m;
  } else if (m.value(u"method").toString() == u"Runtime.exceptionThrown") {
    const QJsonObject details = m.value(u"params").toObject().value(u"exceptionDetails").toObject();
    // The exception's description is kept, or the details' text when there is none.
    m_errors << details.value(u"exception").toObject().value(u"description").toString(details.value(u"text").toString());
  }
}

QJsonObject Chromium::call(const QString& method, const QJsonObject& params, const QString& session) {
  QJsonObject command{{QStringLiteral("id"), ++m_lastId},
                      {QStringLiteral("method"), method},
                      {QStringLiteral("params"), params}};
  if (!session.isEmpty()) command.insert(QStringLiteral("sessionId"), session);
  // Set before sending, as received() only runs inside the spin below and must match this id.
  m_awaited = m_lastId;
  // Drops a reply that an earlier call left behind.
  m_reply.reset();
  m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)));
  const bool answered = spin([this] { return m_reply.has_value(); }, std::chrono::seconds(30));
  // Back to 0 so a late answer to a timed-out call matches nothing.
  m_awaited = 0;
  if (!answered) throw failure(method + QStringLiteral(": no answer"));
  // A protocol error is thrown with its error object in compact JSON.
  if (m_reply->contains(u"error"))
    throw failure(method + QStringLiteral(": ") +
                  QString::fromUtf8(QJsonDocument(m_reply->value(u"error").toObject()).toJson(QJsonDocument::Compact)));
  return m_reply->value(u"result").toObject();
}

Chromium::Tab Chromium::open(const QUrl& url, QSize size, std::optional<QColor> background) {
  Tab tab;
  // The target starts blank so the size and background below are in place before the real page
  // loads.
  tab.target = call(QStringLiteral("Target.createTarget"), {{QStringLiteral("url"), QStringLiteral("about:blank")}})
                   .value(u"targetId")
                   .toString();
  // Flatten puts the session's traffic on this same socket, tagged with sessionId, which call()
  // adds for tab commands.
  tab.session = call(QStringLiteral("Target.attachToTarget"),
                     {{QStringLiteral("targetId"), tab.target}, {QStringLiteral("flatten"), true}})
                    .value(u"sessionId")
                    .toString();
  // Enabling the runtime makes the tab report exceptions, which received() gathers.
  call(QStringLiteral("Runtime.enable"), {}, tab.session);
  call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
       {{QStringLiteral("width"), size.width()},
        {QStringLiteral("height"), size.height()},
        {QStringLiteral("deviceScaleFactor"), 1},
        {QStringLiteral("mobile"), false}},
       tab.session);
  // With no colour given the background is fully transparent; alphaF() sends alpha in the range 0
  // to 1.
  const QColor c = background.value_or(QColor(0, 0, 0, 0));
  call(QStringLiteral("Emulation.setDefaultBackgroundColorOverride"),
       {{QStringLiteral("color"), QJsonObject{{QStringLiteral("r"), c.red()},
                                              {QStringLiteral("g"), c.green()},
                                              {QStringLiteral("b"), c.blue()},
                                              {QStringLiteral("a"), c.alphaF()}}}},
       tab.session);
  call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url.toString()}}, tab.session);
  // The page counts as loaded only once its readyState is complete; a timeout throws with the URL.
  if (!waitFor(tab, QStringLiteral("document.readyState === 'complete'")))
    throw failure(QStringLiteral("the page did not load: ") + url.toString());
  return tab;
}

void Chromium::close(const Tab& tab) {
  // A browser-level command, sent without a session.
  call(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), tab.target}});
}

void Chromium::emulateZone(const Tab& tab, const QString& timeZone, const QString& locale) {
  call(QStringLiteral("Emulation.setTimezoneOverride"), {{QStringLiteral("timezoneId"), timeZone}}, tab.session);
  call(QStringLiteral("Emulation.setLocaleOverride"), {{QStringLiteral("locale"), locale}}, tab.session);
}

QJsonValue Chromium::evaluate(const Tab& tab, const QString& expression) {
  const QJsonObject result = call(QStringLiteral("Runtime.evaluate"),
                                  {{QStringLiteral("expression"), expression},
                                   {QStringLiteral("returnByValue"), true},
                                   {QStringLiteral("awaitPromise"), true}},
                                  tab.session);
  if (result.contains(u"exceptionDetails"))
    throw failure(QStringLiteral("script failed: ") + expression + QStringLiteral(" | ") +
                  QString::fromUtf8(QJsonDocument(result.value(u"exceptionDetails").toObject()).toJson()));
  // returnByValue hands the result over as JSON and awaitPromise waits for a promise to settle; a
  // result with no value gives an undefined QJsonValue.
  return result.value(u"result").toObject().value(u"value");
}

bool Chromium::waitFor(const Tab& tab, const QString& expression, std::chrono::milliseconds timeout) {
  QDeadlineTimer deadline(timeout);
  for (;;) {
    // A script that throws makes evaluate() throw, so waitFor() throws rather than returning
    // false.
    if (evaluate(tab, expression).toBool()) return true;
    if (deadline.hasExpired()) return false;
    // The never-true condition only pumps events for about 50 ms between polls.
    spin([] { return false; }, std::chrono::milliseconds(50));
  }
}

QImage Chromium::screenshot(const Tab& tab) {
  // A tab behind another may make no frame to capture until it is in front.
  call(QStringLiteral("Page.bringToFront"), {}, tab.session);
  const QJsonObject shot = call(QStringLiteral("Page.captureScreenshot"), {{QStringLiteral("format"), QStringLiteral("png")}}, tab.session);
  // The capture comes as Base64 PNG text; a failed decode gives a null image.
  return QImage::fromData(QByteArray::fromBase64(shot.value(u"data").toString().toLatin1()), "PNG");
}
