#include "app/TFedit.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "connection/Profiles.h"
#include "platform/settings/SettingsPaths.h"
#include "platform/ui/Looks.h"
#include "platform/ui/RadioGroup.h"
#include "ui_FmDisp.h"

TFedit::TFedit(const QString& settingsPath, const QString& dbLayerPath, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::Fedit>()), m_settingsPath(settingsPath) {
  // The stored layout: controls, the connection's InterBase local profile, the timer (off).
  m_ui->setupUi(this);
  applyPixelFonts(this);
  // Captions size themselves to their text: with a stand-in for the board's font a caption may be
  // wider than its stored width, and must not be cut off.
  for (QLabel* label : findChildren<QLabel*>()) {
    if (label->sizeHint().width() > label->width()) label->resize(label->sizeHint().width(), label->height());
  }
  // The stored layout's connection: the InterBase local profile, not connected.
  m_dbLayerPath = dbLayerPath.isEmpty() ? dbLayerConfigPath(settingsPath) : dbLayerPath;
  m_reader.select(m_dbLayerPath, Profiles::kInterbaseAlias, Profiles::interbase(), /*connect=*/false);

  // The controls the board names, found once by their object names.
  for (std::size_t i = 0; i < kControlCount; ++i) {
    m_controls[i] = findChild<QWidget*>(QLatin1String(controlName(controlAt(i))));
    Q_ASSERT_X(m_controls[i], "TFedit", controlName(controlAt(i)));
    m_drawnShades[i] = m_board.shade(controlAt(i));
  }

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(2000);

  // Handlers are wired after the layout is applied, so loading it runs none of them.
  connect(Timer1, &QTimer::timeout, this, &TFedit::Timer1Timer);
  connect(&m_reader, &BoardReader::boardChanged, this, &TFedit::boardRead);
  connect(&m_reader, &BoardReader::answered, this, &TFedit::readerAnswered);
  connect(m_ui->Button4, &QPushButton::clicked, this, &TFedit::Button4Click);
  connect(m_ui->CuteButton1, &QPushButton::clicked, this, &TFedit::CuteButton1Click);
  m_ui->RGdb->setOnClick([this] { RGdbClick(); });
  m_ui->RGdbi->setOnClick([this] { RGdbiClick(); });

  FormCreate();
}

TFedit::~TFedit() {
  Timer1->stop();
  // Closes the connection on its thread, or leaves it there when the database client hangs.
  m_reader.stop(BoardReader::kStopWithin);
}
