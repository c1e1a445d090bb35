#pragma once

// Captures what the program logs while it lives, instead of printing it:
//
//   LogCapture log;
//   ... the code under test ...
//   EXPECT_TRUE(log.contains("jumpboard.refresh", QtWarningMsg, u"SELECT HON"_s));

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>
#include <vector>

class LogCapture {
 public:
  struct Message {
    QtMsgType type;
    QString category;
    QString text;
  };

  LogCapture() {
    s_current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
  }
  ~LogCapture() {
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Messages of the board's own categories ("jumpboard.*"); Qt's own are not the board's to answer for.
  std::vector<Message> messages;

  bool contains(const char* category, QtMsgType type, const QString& part) const {
    for (const Message& m : messages)
      if (m.category == QLatin1String(category) && m.type == type && m.text.contains(part)) return true;
    return false;
  }

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QString category = QString::fromUtf8(context.category ? context.category : "");
    if (s_current && category.startsWith(QLatin1String("jumpboard."))) s_current->messages.push_back({type, category, text});
  }

  static inline LogCapture* s_current = nullptr;
  QtMessageHandler m_previous = nullptr;
};
