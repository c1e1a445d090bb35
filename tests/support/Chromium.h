#pragma once

// A real Chromium (Debian's /usr/bin/chromium), headless, driven over its DevTools protocol: open a page
// at a size, run script in it, wait for a condition, take a screenshot. Each instance has a fresh
// profile in a temp folder and ends the browser with itself.
//
//   Chromium browser;
//   Chromium::Tab tab = browser.open(QUrl("http://127.0.0.1:8080/"), {1280, 800});
//   ASSERT_TRUE(browser.waitFor(tab, "document.body.dataset.state === 'live'"));
//   EXPECT_EQ(browser.evaluate(tab, "document.getElementById('eName').textContent").toString(), ...);
//   QImage shot = browser.screenshot(tab);

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebSocket>
#include <chrono>
#include <optional>

class Chromium {
 public:
  Chromium();  // throws std::runtime_error when the browser cannot be started or reached
  ~Chromium();
  Chromium(const Chromium&) = delete;
  Chromium& operator=(const Chromium&) = delete;

  struct Tab {
    QString target;
    QString session;
  };
  // A new tab at `size` CSS pixels; `background` shows where the page itself is transparent (transparent
  // in screenshots when not given).
  Tab open(const QUrl& url, QSize size, std::optional<QColor> background = {});
  void close(const Tab& tab);
  // The tab's time zone (an IANA name such as "Etc/GMT-3") and language ("ja-JP") in place of the
  // machine's, for the scripts that run from now on.
  void emulateZone(const Tab& tab, const QString& timeZone, const QString& locale);

  QJsonValue evaluate(const Tab& tab, const QString& expression);  // the value, awaited if a promise
  // Polls `expression` until it is true; false when `timeout` passes first.
  bool waitFor(const Tab& tab, const QString& expression,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(15000));
  QImage screenshot(const Tab& tab);

  QStringList errors() const { return m_errors; }  // script errors the pages threw

 private:
  QJsonObject call(const QString& method, const QJsonObject& params = {}, const QString& session = {});
  void received(const QString& message);

  QTemporaryDir m_profile;
  QProcess m_process;
  QWebSocket m_socket;
  int m_lastId = 0;
  std::optional<QJsonObject> m_reply;
  int m_awaited = 0;
  QStringList m_errors;
};
